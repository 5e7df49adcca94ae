/*
 * Keeps the app's data folder: photos copied in and decoded, a cache of decoded pictures, the
 * export folder, and the hand-over of exported files to a place the user chooses. Files are opened
 * for reading through openRegularFile, and pictures are decoded through decodePixels. decodePixels
 * admits only a few formats, told by content, and checks size and memory before decoding. Decoded
 * pictures reach the interface-thread cache either directly (loadPhoto, or loadPhotoLater's
 * answer) or from addPhoto's worker through FreshPictures, which cachedPicture drains. Dialog
 * answers are dropped once their receiver is gone.
 */
#include "app/files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QStandardPaths>

#include <cassert>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

#include "core/formats/staged_file.h"
#include "core/formats/system_error.h"
#include "l10n/strings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {
namespace {

const QString kDataFolderName = QStringLiteral("Vitrelle");
const QString kPhotoFolder = QStringLiteral("fotos");
const QString kExportFolder = QStringLiteral("exportados");
const QString kStlSuffix = QStringLiteral(".stl");
const QString k3mfSuffix = QStringLiteral(".3mf");

// Copies are streamed through one buffer of this size.
constexpr qint64 kCopyChunk = 1 << 20;

QString joined(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

bool endsWithStl(const QString& path)
{
    return path.endsWith(kStlSuffix, Qt::CaseInsensitive);
}

bool endsWith3mf(const QString& path)
{
    return path.endsWith(k3mfSuffix, Qt::CaseInsensitive);
}

// What an export wrote: STL files, or a 3MF package.
bool isExportFile(const QString& name)
{
    return endsWithStl(name) || endsWith3mf(name);
}

// The suffix a single written file keeps when it is handed over.
const QString& exportSuffix(const QString& writtenName)
{
    // Any name not ending in .3mf, in any letter case, keeps the STL suffix.
    return endsWith3mf(writtenName) ? k3mfSuffix : kStlSuffix;
}

// Converts to 8-bit RGBA, then copies each row into one packed buffer of width × 4 bytes per row,
// so a 3 × 2 picture gives 24 bytes. A null or empty picture gives no pixels.
std::optional<Pixels> toPixels(const QImage& decoded)
{
    const QImage image = decoded.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const int w = image.width();
    const int h = image.height();
    const std::size_t rowBytes = std::size_t(w) * 4;
    Pixels::Bytes rgba(rowBytes * std::size_t(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(rgba.data() + rowBytes * std::size_t(y), image.constScanLine(y), rowBytes);
    return Pixels(w, h, std::move(rgba));
}

// Bytes per pixel of the copy Qt's smooth shrinking makes of a picture of
// this format before it works: none for the formats it works on directly,
// eight for the 16-bit ones, four for every other.
qint64 shrinkCopyBytesPerPixel(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64_Premultiplied:
        return 0;
    case QImage::Format_RGBA64:
    case QImage::Format_Grayscale16:
        return 8;
    default:
        return 4;
    }
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(systemErrorText(error));
}

std::filesystem::path localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Whole megabytes, rounded down: a limit of 25 × 1024 × 1024 reads "larger than 25 MB".
QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("larger than %1 MB").arg(maxBytes / (1024 * 1024));
}

// Copies the open `source` (named `from` in errors) to `to` as copyFileReplacing says.
std::optional<QString> copyOpenFile(QFile& source, const QString& from, const QString& to)
{
    // The target goes through a StagedFile: it is written in chunks, and commit comes only at the
    // very end.
    StagedFile target(localPath(to));
    if (auto error = target.open())
        return QString::fromLocal8Bit(*error);
    QByteArray chunk;
    for (;;) {
        // An empty chunk ends the loop both at end of file and on a read error; the two cases are
        // told apart after the loop.
        chunk = source.read(kCopyChunk);
        if (chunk.isEmpty())
            break;
        if (auto error = target.write(chunk.constData(), std::size_t(chunk.size())))
            return QString::fromLocal8Bit(*error);
    }
    // A read error returns before commit, so the target is never committed from a partial read.
    if (source.error() != QFileDevice::NoError)
        return from + QStringLiteral(": ") + source.errorString();
    if (auto error = target.commit())
        return QString::fromLocal8Bit(*error);
    return std::nullopt;
}

QString notAPicture(const QString& path)
{
    return path + QStringLiteral(": ") + QLatin1String(kNotAPicture);
}

// A decoding thread's work: the picture at `path`, or why there is none (it
// cannot be opened without blocking, or not decoded).
LoadedPhoto decodeFileSaying(const QString& path, int maxSide)
{
    QFile file;
    if (auto error = openRegularFile(file, localPath(path)))
        return {std::nullopt, path + QStringLiteral(": ") + *error};
    // A file that opens but is not an admitted format, or that fails the size or memory checks,
    // gets the same not-a-picture reason.
    std::optional<Pixels> pixels = decodePixels(file, maxSide);
    if (!pixels)
        return {std::nullopt, notAPicture(path)};
    return {std::move(pixels), {}};
}

// The same without the reason.
std::optional<Pixels> decodeFile(const QString& path, int maxSide)
{
    // An empty path gives no pixels without trying to open anything.
    if (path.isEmpty())
        return std::nullopt;
    return decodeFileSaying(path, maxSide).pixels;
}

// `answer`, dropped once `receiver` is gone; as it is without a receiver.
ChosenPath guarded(QObject* receiver, ChosenPath answer)
{
    // Without a receiver there is nothing to outlive, so the answer is passed on unwrapped.
    if (!receiver)
        return answer;
    // The QPointer turns null when the receiver is destroyed, and the answer is then skipped
    // without being called.
    return [receiver = QPointer<QObject>(receiver), answer = std::move(answer)](std::optional<QString> chosen) {
        if (receiver)
            answer(std::move(chosen));
    };
}

} // namespace

void FileDialogs::openFile(const FileFilter& filter, QObject* receiver, ChosenPath answer)
{
    askOpenFile(filter, guarded(receiver, std::move(answer)));
}

void FileDialogs::saveFile(const FileFilter& filter, const QString& suggestedName, QObject* receiver, ChosenPath answer)
{
    askSaveFile(filter, suggestedName, guarded(receiver, std::move(answer)));
}

void FileDialogs::chooseFolder(QObject* receiver, ChosenPath answer)
{
    askFolder(guarded(receiver, std::move(answer)));
}

void FileDialogs::confirmReplace(const QStringList& existing, QObject* receiver, std::function<void(bool)> answer)
{
    // The same guard as guarded(), written out here because this answer takes a bool rather than a
    // chosen path.
    if (!receiver) {
        askReplace(existing, std::move(answer));
        return;
    }
    askReplace(existing, [receiver = QPointer<QObject>(receiver), answer = std::move(answer)](bool replace) {
        if (receiver)
            answer(replace);
    });
}

// Answers at once, before returning, that the existing files are not replaced.
void FileDialogs::askReplace(const QStringList&, std::function<void(bool)> answer)
{
    answer(false);
}

// Names the format from the leading bytes alone; the WebP case needs 12 bytes to reach its second
// marker. Anything unmatched gives an empty name, which decodePixels treats as not a picture.
QByteArray photoFormat(const QByteArray& head)
{
    if (head.startsWith("\xFF\xD8"))
        return "jpeg";
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    return {};
}

// Estimates the memory a decode needs. JPEG and WebP are counted at four bytes per target pixel.
// Other formats are counted at the stored picture's depth, at least one byte per pixel, plus the
// shrink copy when the size changes. Example: a 4000 × 3000 PNG read as Format_ARGB32 to a smaller
// target costs 12 000 000 × 4 = 48 000 000 bytes, plus 12 000 000 × 4 for the copy, 96 000 000
// bytes in all.
qint64 decodeBytes(const QByteArray& format, QSize stored, QImage::Format decoded, QSize target)
{
    const qint64 targetPixels = qint64(target.width()) * target.height();
    if (format == "jpeg" || format == "webp")
        return targetPixels * 4;
    const qint64 pixels = qint64(stored.width()) * stored.height();
    // An unknown decoded format is counted as 32 bits per pixel.
    const int depth = decoded == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decoded).bitsPerPixel();
    qint64 bytes = pixels * std::max(depth, 8) / 8;
    if (stored != target)
        bytes += pixels * (decoded == QImage::Format_Invalid ? 4 : shrinkCopyBytesPerPixel(decoded));
    return bytes;
}

std::optional<QString> openRegularFile(QFile& file, const std::filesystem::path& path)
{
    // Opening a pipe for reading waits for a writer; O_NONBLOCK returns at once,
    // and fstat then tells a regular file from the rest.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno is read straight after the failed call, before any other call can change it.
    if (fd < 0)
        return systemError(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // errno is saved before close, which could overwrite it.
        const int error = errno;
        ::close(fd);
        // A failed fstat leaves info zeroed, so a zero mode picks the system's reason. A directory
        // reports EISDIR, and pipes, devices and the like get the plain text.
        return S_ISDIR(info.st_mode) ? systemError(EISDIR)
            : info.st_mode != 0     ? QStringLiteral("not a regular file")
                                    : systemError(error);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With O_NONBLOCK cleared just above, reads through the QFile block as they do for any file.
    // On success the QFile owns and closes the descriptor; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return std::nullopt;
}

ReadFile readRegularFile(const std::filesystem::path& path, qint64 maxBytes)
{
    QFile file;
    if (auto error = openRegularFile(file, path))
        return {{}, error};
    // One byte more than allowed tells a file at the limit from a larger one,
    // whatever its size claims.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    // Example: with maxBytes 1000, up to 1001 bytes are read; 1000 bytes pass, and 1001 bytes are
    // too large.
    if (bytes.size() > maxBytes)
        return {{}, tooLarge(maxBytes)};
    return {std::move(bytes), std::nullopt};
}

std::optional<std::string> writePngFile(const QImage& picture, const std::filesystem::path& path)
{
    StagedFile staged(path);
    if (auto error = staged.open())
        return error;
    QFile file;
    // DontCloseHandle leaves the descriptor owned by the StagedFile, which still has to commit it.
    if (!file.open(staged.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return path.string() + ": " + file.errorString().toStdString();
    QImageWriter writer(&file, "png");
    // The flush pushes the QFile's buffered bytes to the descriptor, so a write failure is seen
    // before commit.
    const bool written = writer.write(picture) && file.flush();
    if (!written) {
        // The writer's own text names the codec's complaint; a failed write
        // below it leaves the device's.
        const std::string reason = file.error() != QFileDevice::NoError ? file.errorString().toStdString()
                                                                         : writer.errorString().toStdString();
        return path.string() + ": " + reason;
    }
    // Closed before commit, so the QFile no longer uses the staged descriptor.
    file.close();
    return staged.commit();
}

QSize decodeSize(QSize upright, int maxSide)
{
    assert(maxSide > 0);
    const qint64 w = upright.width();
    const qint64 h = upright.height();
    // An empty or invalid size, or a non-positive maxSide when asserts are off, comes back
    // unchanged.
    if (w <= 0 || h <= 0 || maxSide <= 0)
        return upright;
    // Integer arithmetic gives the exact floor and rounding where w / h in
    // floating point could land a hair below a whole number (4000 × 3000).
    if (w >= h && w > maxSide)
        return {maxSide, int(std::max<qint64>(1, maxSide * h / w))};
    // Taller pictures round to the nearest whole number rather than down: 3000 × 4000 with maxSide
    // 2048 gives a width of (2·2048·3000 + 4000) / 8000 = 1536. A landscape 4000 × 3000 becomes
    // 2048 × 1536 by the branch above. Neither side goes below 1.
    if (h > w && h > maxSide)
        return {int(std::max<qint64>(1, (2 * maxSide * w + h) / (2 * h))), maxSide};
    // A picture whose longer side is within maxSide keeps its size, since nothing is enlarged.
    return upright;
}

std::optional<Pixels> decodePixels(QIODevice& device, int maxSide)
{
    // Only the chooser's formats, told by content: Qt would otherwise try every
    // plugin it has, SVG among them, which reads files an image names.
    const QByteArray format = photoFormat(device.peek(16));
    // Unrecognised content returns before any reader is made.
    if (format.isEmpty())
        return std::nullopt;
    QImageReader reader(&device, format);
    // With auto-detection off, the reader stays on the format just found.
    reader.setAutoDetectImageFormat(false);
    // Auto-transform applies the file's stored orientation, so the result comes out upright.
    reader.setAutoTransform(true);
    // Qt's reader also refuses, by itself, any single allocation above kDecodeMemoryMiB.
    reader.setAllocationLimit(kDecodeMemoryMiB);

    // The header's size, in the picture's stored orientation.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    // The product is taken in 64 bits, so very large header sizes cannot overflow the pixel count.
    if (qint64(stored.width()) * stored.height() > kMaxPhotoPixels)
        return std::nullopt;

    // The size rule speaks of the upright picture; the codec shrinks the
    // stored one before turning it.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? stored.transposed() : stored;
    const QSize target = decodeSize(upright, maxSide);
    if (target != upright)
        reader.setScaledSize(turned ? target.transposed() : target);
    // The estimate uses the target in stored orientation, as the reader produces it before
    // turning.
    if (decodeBytes(format, stored, reader.imageFormat(), turned ? target.transposed() : target)
        > qint64(kDecodeMemoryMiB) * 1024 * 1024)
        return std::nullopt;

    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    // A codec that did not honour the scaled size is brought to the target here. Aspect is ignored
    // because the target already keeps it.
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return toPixels(image);
}

// Wraps the bytes in a read-only buffer, so data in memory goes through the same checks as a file.
std::optional<Pixels> decodePixels(const QByteArray& bytes, int maxSide)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodePixels(buffer, maxSide);
}

// A name that stays inside any folder it is joined to: it has no separator of either kind and no
// NUL, and it is not one of the two dot names.
bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QChar(0));
}

// Example: tag "d7_42" with chosen "/a/b.PNG" gives "foto_d7_42.png", while a WebP or GIF gets
// ".jpg"; decodePixels goes by content, so the suffix does not change decoding. Separators in the
// tag become underscores, so none reaches the name.
QString photoNameFor(const QString& chosenPath, const QString& tag)
{
    QString safeTag = tag;
    safeTag.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const bool png = chosenPath.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    return QStringLiteral("foto_") + safeTag + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

std::optional<QString> copyFileReplacing(const QString& from, const QString& to)
{
    QFile source;
    // The source is opened like the other reads here, so a pipe or a directory fails at once
    // instead of holding up the copy.
    if (auto error = openRegularFile(source, localPath(from)))
        return from + QStringLiteral(": ") + *error;
    return copyOpenFile(source, from, to);
}

// Pictures decoded by addPhoto on a worker thread, waiting for the cache on
// the interface thread; shared with the copies still running.
class Files::FreshPictures {
public:
    void put(const CacheKey& key, const Pixels& pixels)
    {
        // put is called from a copy's worker while take runs on the interface thread, and the
        // mutex covers both.
        const std::lock_guard lock(mutex_);
        // Picks whose photo is never loaded must not pile up.
        if (pictures_.size() >= kPixelCacheSize)
            pictures_.clear();
        // A later picture under the same key replaces the earlier one.
        pictures_.insert_or_assign(key, pixels);
    }

    std::optional<Pixels> take(const CacheKey& key)
    {
        const std::lock_guard lock(mutex_);
        // extract removes the entry, so each picture is handed over once and from then on lives in
        // the cache.
        auto node = pictures_.extract(key);
        return node ? std::optional<Pixels>(std::move(node.mapped())) : std::nullopt;
    }

private:
    std::mutex mutex_;
    std::map<CacheKey, Pixels> pictures_;
};

// The data folder is a fixed name inside the given documents folder.
Files::Files(QString documentsFolder)
    : dataFolder_(joined(documentsFolder, kDataFolderName)), fresh_(std::make_shared<FreshPictures>()), decoder_(2)
{
}

// An empty documents location falls back to the home folder.
QString Files::platformDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

// The path comes back whether or not makeDir could create the folder.
QString Files::dir(const QString& name) const
{
    assert(isBareFileName(name));
    makeDir(name);
    return joined(dataFolder_, name);
}

std::optional<QString> Files::makeDir(const QString& name) const
{
    assert(isBareFileName(name));
    const QString path = joined(dataFolder_, name);
    // std::filesystem keeps the system's reason, which QDir::mkpath drops.
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(localPath(path), error);
    if (error)
        return path + QStringLiteral(": ") + QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

QString Files::photoFolder() const
{
    return joined(dataFolder_, kPhotoFolder);
}

// A non-bare name gives an empty path, which photoFile and deletePhoto take as no file.
QString Files::imagePath(const QString& name) const
{
    if (!isBareFileName(name))
        return {};
    return joined(photoFolder(), name);
}

QFileInfo Files::photoFile(const QString& name) const
{
    const QString path = imagePath(name);
    return path.isEmpty() ? QFileInfo() : QFileInfo(path);
}

FileFilter Files::photoFilter(const Tr& tr)
{
    return {QString::fromStdString(tr("photos_filter")), photoExtensions()};
}

QStringList Files::photoExtensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
            QStringLiteral("bmp"), QStringLiteral("gif")};
}

FileAnswer Files::addPhoto(const QString& chosenPath, const QString& tag) const
{
    const QString name = photoNameFor(chosenPath, tag);
    const QString path = imagePath(name);
    // A local copy of the shared pointer; the worker reaches the map only through it.
    const std::shared_ptr<FreshPictures> fresh = fresh_;
    // The folder is made first, and if that fails nothing is opened.
    if (auto error = makeDir(kPhotoFolder))
        return {std::nullopt, *error};
    // From here on, only what is local or shared: the reading may block.
    QFile source;
    if (auto error = openRegularFile(source, localPath(chosenPath)))
        return {std::nullopt, chosenPath + QStringLiteral(": ") + *error};
    // This checks the size reported at open; the copy itself then reads until the end.
    if (source.size() > kMaxPhotoFileBytes)
        return {std::nullopt, chosenPath + QStringLiteral(": ") + tooLarge(kMaxPhotoFileBytes)};
    if (auto error = copyOpenFile(source, chosenPath, path))
        return {std::nullopt, *error};
    source.close();
    // The copy itself is decoded, so what is kept is what was checked.
    std::optional<Pixels> pixels = decodeFile(path, kEditSide);
    if (!pixels) {
        QFile::remove(path);
        return {std::nullopt, notAPicture(chosenPath)};
    }
    // Kept for the first later load with this name and kEditSide. That load takes it through
    // cachedPicture instead of decoding the copy again.
    fresh->put({name, kEditSide}, *pixels);
    return {name, {}};
}

// The returned pointer stays valid only until the next store, which may clear the whole cache.
const Pixels* Files::cachedPicture(const CacheKey& key)
{
    if (auto hit = cache_.find(key); hit != cache_.end())
        return &hit->second;
    // A picture left by addPhoto moves into the cache on first use.
    if (std::optional<Pixels> fresh = fresh_->take(key)) {
        store(key, *fresh);
        return &cache_.at(key);
    }
    return nullptr;
}

std::optional<Pixels> Files::loadPixels(const QString& name, int maxSide)
{
    return loadPhoto(name, maxSide).pixels;
}

LoadedPhoto Files::loadPhoto(const QString& name, int maxSide)
{
    // An empty name gives neither pixels nor an error.
    if (name.isEmpty())
        return {};
    if (!isBareFileName(name))
        return {std::nullopt, name + QStringLiteral(": not a plain file name")};
    const CacheKey key{name, maxSide};
    if (const Pixels* hit = cachedPicture(key))
        return {*hit, {}};
    // On a miss, the picture is decoded on the calling thread.
    LoadedPhoto loaded = decodeFileSaying(imagePath(name), maxSide);
    if (loaded.pixels)
        store(key, *loaded.pixels);
    return loaded;
}

void Files::loadPixelsLater(const QString& name, int maxSide, QObject* receiver,
                            std::function<void(std::optional<Pixels>)> done)
{
    loadPhotoLater(name, maxSide, receiver, [done = std::move(done)](LoadedPhoto loaded) {
        done(std::move(loaded.pixels));
    });
}

void Files::loadPhotoLater(const QString& name, int maxSide, QObject* receiver, std::function<void(LoadedPhoto)> done)
{
    const CacheKey key{name, maxSide};
    std::optional<Pixels> cached;
    QString path;
    // A cache hit is copied now, on the calling thread, so the worker never touches cache_.
    if (const Pixels* hit = isBareFileName(name) ? cachedPicture(key) : nullptr)
        cached.emplace(*hit);
    else if (isBareFileName(name))
        path = imagePath(name);
    // A cached or impossible answer still comes through the runner, so that
    // every answer arrives the same way: later, on the receiver's thread.
    decoder_.run(path, [cached, name, maxSide](const QString& path) -> LoadedPhoto {
        if (cached)
            return {cached, {}};
        // An empty or non-bare name leaves path empty and ends here with this error text.
        if (path.isEmpty())
            return {std::nullopt, name + QStringLiteral(": not a plain file name")};
        return decodeFileSaying(path, maxSide);
    }, receiver, [this, key, fromCache = cached.has_value(), done = std::move(done)](JobOutcome<LoadedPhoto> outcome) {
        // A failed job becomes a LoadedPhoto carrying the job's error text.
        LoadedPhoto loaded = outcome.ok() ? std::move(*outcome.result) : LoadedPhoto{std::nullopt, outcome.error};
        // Stored only when it was freshly decoded, not taken from the cache, and not cached
        // meanwhile by another load of the same key.
        if (loaded.pixels && !fromCache && !cache_.contains(key))
            store(key, *loaded.pixels);
        done(std::move(loaded));
    });
}

// Takes any path, not only library names, and uses no cache; a failure of any kind gives no
// pixels.
void Files::decodeFileLater(const QString& path, int maxSide, QObject* receiver,
                            std::function<void(std::optional<Pixels>)> done)
{
    decoder_.run(path, [maxSide](const QString& path) { return decodeFile(path, maxSide); }, receiver,
                 [done = std::move(done)](JobOutcome<std::optional<Pixels>> outcome) {
                     done(outcome.ok() ? std::move(*outcome.result) : std::nullopt);
                 });
}

// When the cache is full, everything is dropped, not just the oldest entry.
void Files::store(const CacheKey& key, const Pixels& pixels)
{
    if (cache_.size() >= kPixelCacheSize)
        cache_.clear();
    cache_.insert_or_assign(key, pixels);
}

void Files::deletePhoto(const QString& name) const
{
    const QString path = imagePath(name);
    // Only names inside the photo folder are removed, and a failed removal is not reported.
    if (!path.isEmpty())
        QFile::remove(path);
}

// Clears earlier STL and 3MF files out of the export folder before returning its path, and leaves
// other files alone. The first file that cannot be removed stops the clearing, and the path is
// returned anyway.
QString Files::exportDir() const
{
    const QString path = dir(kExportFolder);
    // Hidden and system entries are listed too, so an earlier export file with such attributes is
    // still found.
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || !isExportFile(entry.fileName()))
            continue;
        if (!QFile::remove(entry.filePath()))
            break;
    }
    return path;
}

// Example: "plate.3mf" gives the label "3MF" and the extension "3mf"; any other name gives "STL"
// and "stl".
FileFilter Files::exportFilter(const QString& writtenName)
{
    const QString extension = exportSuffix(writtenName).mid(1);
    return {extension.toUpper(), {extension}};
}

// With no files, the answer comes at once with nothing chosen. One file opens a save dialog that
// suggests its name, and several open a folder chooser.
void Files::chooseDestination(FileDialogs& dialogs, qsizetype count, const QString& firstName, QObject* receiver,
                              ChosenPath answer)
{
    if (count == 0)
        answer(std::nullopt);
    else if (count == 1)
        dialogs.saveFile(exportFilter(firstName), firstName, receiver, std::move(answer));
    else
        dialogs.chooseFolder(receiver, std::move(answer));
}

// Paths come in the order of `files`, which deliverTo relies on. For one file, the chosen path
// gets the suffix added unless it already ends with it in any letter case, so "/out/a" becomes
// "/out/a.stl" for an STL and "/out/a.STL" stays as it is. For several, each file's name is placed
// inside the chosen folder.
QStringList Files::deliveryPaths(const QList<DeliveredFile>& files, const QString& chosen)
{
    QStringList paths;
    if (files.size() == 1) {
        const QString& suffix = exportSuffix(files.front().file);
        paths << (chosen.endsWith(suffix, Qt::CaseInsensitive) ? chosen : chosen + suffix);
        return paths;
    }
    for (const DeliveredFile& file : files)
        paths << joined(chosen, file.file);
    return paths;
}

QStringList Files::filesReplaced(const QList<DeliveredFile>& files, const QString& chosen)
{
    QStringList replaced;
    for (const QString& path : deliveryPaths(files, chosen)) {
        // The save dialog has asked about the very path it answered.
        if (files.size() == 1 && path == chosen)
            continue;
        // A path with an added suffix was never shown in the dialog, so whether it exists is
        // checked here.
        if (QFileInfo::exists(path))
            replaced << path;
    }
    return replaced;
}

FileAnswer Files::deliverTo(const QList<DeliveredFile>& files, const QString& chosen)
{
    // Nothing to deliver gives no path and no error.
    if (files.isEmpty())
        return {};
    const QStringList paths = deliveryPaths(files, chosen);
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Copying stops at the first failure, and files already copied stay where they are.
        if (auto error = copyFileReplacing(files[i].path, paths[i]))
            return {std::nullopt, *error};
    }
    // One file answers with its own path; several answer with the chosen folder.
    return {files.size() == 1 ? paths.front() : chosen, {}};
}

} // namespace vt
