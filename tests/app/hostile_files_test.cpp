// Files an attacker or an accident puts where a photo, a parameter file or a
// picture to write is expected: pipes, devices, huge files, other image
// formats, names that are not UTF-8, links at the output's name.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QObject>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/export_report.h"
#include "app/files.h"
#include "core/mesh/mesh.h"
#include "core/formats/stl.h"
#include "l10n/strings.h"
#include "app/test_env.h"
#include "support/as_a_user.h"
#include "support/temp_dir.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

fs::path freshPath()
{
    return fs::path(test::freshDir().toStdString());
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

void writeBytes(const fs::path& path, const QByteArray& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `work` with the process's file-size limit lowered to `bytes`: a write
// past it fails part way (EFBIG, the signal ignored), as on a full disk.
template <typename Work>
void underFileSizeLimit(rlim_t bytes, Work work)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    work();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
}

// Runs `work` on a worker and waits at most ten seconds. A call that blocks
// opening the pipe at `pipe` is released by opening the pipe's other end, and
// the test fails instead of hanging the suite.
template <typename Work>
auto withoutHanging(const fs::path& pipe, Work work)
{
    auto pending = std::async(std::launch::async, work);
    if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "blocked on " << pipe;
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        pending.wait();
        if (writer >= 0)
            ::close(writer);
    }
    return pending.get();
}

// ---- opening regular files only --------------------------------------------

struct OpenCase {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
    std::optional<std::string> reason; // none: opens
};

TEST(OpenRegularFile, RefusesAtOnceWhatIsNotARegularFile)
{
    const OpenCase cases[] = {
        {"regular file", [](const fs::path& d) { writeBytes(d / "a.png", "abc"); return d / "a.png"; }, std::nullopt},
        {"link to a regular file",
         [](const fs::path& d) {
             writeBytes(d / "b.png", "abc");
             fs::create_symlink(d / "b.png", d / "link.png");
             return d / "link.png";
         },
         std::nullopt},
        {"name that is not UTF-8",
         [](const fs::path& d) {
             const fs::path p = d / std::string("ph\xff\xfeoto.png");
             writeBytes(p, "abc");
             return p;
         },
         std::nullopt},
        {"pipe", [](const fs::path& d) { ::mkfifo((d / "pipe.png").c_str(), 0644); return d / "pipe.png"; },
         "not a regular file"},
        {"device", [](const fs::path&) { return fs::path("/dev/zero"); }, "not a regular file"},
        {"folder", [](const fs::path& d) { fs::create_directory(d / "dir.png"); return d / "dir.png"; },
         "Is a directory"},
        {"missing", [](const fs::path& d) { return d / "missing.png"; }, "No such file or directory"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = c.make(freshPath());
        const auto [error, bytes] = withoutHanging(path, [&] {
            QFile file;
            const auto error = openRegularFile(file, path);
            return std::pair{error, error ? QByteArray() : file.readAll()};
        });
        if (c.reason) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->toStdString(), *c.reason);
        } else {
            ASSERT_FALSE(error) << error->toStdString();
            EXPECT_EQ(bytes, QByteArray("abc"));
        }
    }
}

TEST(ReadRegularFile, ReadsUpToTheLimitAndRefusesMore)
{
    const fs::path dir = freshPath();
    constexpr qint64 limit = 1000;
    writeBytes(dir / "at_limit.json", QByteArray(limit, ' '));
    writeBytes(dir / "past_limit.json", QByteArray(limit + 1, ' '));
    // A file that claims nothing in its size and never ends.
    const ReadFile endless = readRegularFile("/dev/zero", limit);
    ASSERT_TRUE(endless.error);
    EXPECT_EQ(endless.error->toStdString(), "not a regular file");

    const ReadFile atLimit = readRegularFile(dir / "at_limit.json", limit);
    ASSERT_FALSE(atLimit.error) << atLimit.error->toStdString();
    EXPECT_EQ(atLimit.bytes.size(), limit);

    const ReadFile past = readRegularFile(dir / "past_limit.json", 1024 * 1024);
    EXPECT_FALSE(past.error);
    const ReadFile tooBig = readRegularFile(dir / "past_limit.json", limit);
    ASSERT_TRUE(tooBig.error);
    EXPECT_TRUE(tooBig.bytes.isEmpty());
    writeBytes(dir / "big.json", QByteArray(3 * 1024 * 1024 + 1, '\0'));
    EXPECT_EQ(readRegularFile(dir / "big.json", 3 * 1024 * 1024).error->toStdString(), "larger than 3 MB");
}

// ---- photos: formats by content ---------------------------------------------

// A tiny picture in any other format must not decode, even named ".jpg": SVG
// can pull other files into the model, the others are needless attack surface.
TEST(DecodePixels, OnlyTheChoosersFormatsAreDecoded)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*=false"));
    const fs::path dir = freshPath();
    QImage dark(50, 50, QImage::Format_RGB32);
    dark.fill(QColor(30, 30, 30));
    const fs::path secret = dir / "secret.png";
    writeBytes(secret, encoded(dark, "PNG"));
    QImage grey(40, 30, QImage::Format_RGB32);
    grey.fill(QColor(100, 100, 100));
    const QByteArray svg = QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                      "<image href=\"")
        + QByteArray::fromStdString(secret.string()) + "\" width=\"100\" height=\"100\"/></svg>";
    QByteArray wbmp("\x00\x00\x28\x1e", 4);
    wbmp += QByteArray(5 * 30, char(0xAA));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"svg naming a local file", svg},
        {"tiff", encoded(grey, "TIFF")},
        {"wbmp", wbmp},
        {"icns", encoded(grey, "ICNS")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is a picture Qt would read if asked by any plugin.
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader any(&buffer);
        any.setDecideFormatFromContent(true);
        EXPECT_FALSE(any.read().isNull()) << "fixture not readable: " << any.errorString().toStdString();
        EXPECT_FALSE(decodePixels(c.bytes, kEditSide).has_value());
        EXPECT_TRUE(photoFormat(c.bytes.left(16)).isEmpty());
    }
}

TEST(PhotoFormat, ToldByTheFirstBytes)
{
    const struct {
        QByteArray head;
        QByteArray format;
    } cases[] = {
        {QByteArray("\xFF\xD8\xFF\xE0", 4), "jpeg"},
        {QByteArray("\x89PNG\r\n\x1A\n", 8), "png"},
        {QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), "webp"},
        {QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16), ""},
        {"BM6\x00", "bmp"},
        {"GIF89a", "gif"},
        {"GIF87a", "gif"},
        {"GIF90a", ""},
        {"<svg", ""},
        {"<?xml", ""},
        {QByteArray("II*\x00", 4), ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(photoFormat(c.head), c.format) << c.head.toHex().toStdString();
}

// ---- photos: memory ---------------------------------------------------------

void appendBigEndian(QByteArray& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// The zlib stream of `count` zero bytes, written by hand so that a picture of
// hundreds of megapixels costs the test a few MB: one fixed-Huffman block of a
// literal zero, then copies of 258 bytes from one back, then the rest as literals.
QByteArray zeroStream(std::uint64_t count)
{
    QByteArray out("\x78\x01", 2);
    std::uint32_t bits = 0;
    int used = 0;
    auto put = [&](std::uint32_t value, int n) { // least significant bit first
        for (int i = 0; i < n; ++i) {
            bits |= ((value >> i) & 1u) << used;
            if (++used == 8) {
                out.append(char(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    auto code = [&](std::uint32_t value, int n) { // Huffman codes: most significant bit first
        for (int i = n - 1; i >= 0; --i)
            put((value >> i) & 1u, 1);
    };
    put(1, 1); // last block
    put(1, 2); // fixed Huffman codes
    code(0x30, 8); // literal 0
    std::uint64_t left = count - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block
    if (used > 0)
        out.append(char(bits));
    appendBigEndian(out, std::uint32_t((count % 65521) << 16 | 1)); // Adler-32 of zeros
    return out;
}

// A black w × h PNG of 16-bit grey: a few hundred KB on disk.
QByteArray blackGrey16Png(std::uint32_t w, std::uint32_t h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char* type, const QByteArray& data) {
        appendBigEndian(png, std::uint32_t(data.size()));
        const QByteArray typed = QByteArray(type) + data;
        png += typed;
        appendBigEndian(png, test::crc32(std::string_view(typed.constData(), std::size_t(typed.size()))));
    };
    QByteArray header;
    appendBigEndian(header, w);
    appendBigEndian(header, h);
    header += QByteArray("\x10\x00\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", zeroStream(std::uint64_t(h) * (1 + 2 * std::uint64_t(w))));
    chunk("IEND", {});
    return png;
}

// Under the pixel limit, but shrinking it works on an eight-byte copy of every
// pixel: 268 MB decoded plus 1.07 GB copied, far past the one-decode limit.
TEST(DecodePixels, MemoryLimitCountsTheCopyShrinkingMakes)
{
    const QByteArray huge = blackGrey16Png(11585, 11585);
    ASSERT_LT(qint64(11585) * 11585, kMaxPhotoPixels);
    EXPECT_FALSE(decodePixels(huge, kExportSide).has_value());

    // A smaller one of the same kind still decodes, shrunk, and black.
    const std::optional<Pixels> small = decodePixels(blackGrey16Png(3000, 2000), kEditSide);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->w(), 640);
    EXPECT_EQ(small->h(), 426);
    EXPECT_EQ(small->lumAt(320, 200), 0.0);
}

TEST(DecodeBytes, CountsTheFullPictureAndTheShrinkingCopy)
{
    const QSize big(10000, 10000);
    const QSize small(2048, 2048);
    const qint64 pixels = qint64(10000) * 10000;
    const struct {
        const char* name;
        QByteArray format;
        QImage::Format decoded;
        QSize target;
        qint64 bytes;
    } cases[] = {
        {"16-bit grey shrunk", "png", QImage::Format_Grayscale16, small, pixels * (2 + 8)},
        {"16-bit grey at full size", "png", QImage::Format_Grayscale16, big, pixels * 2},
        {"8-bit grey shrunk", "png", QImage::Format_Grayscale8, small, pixels * (1 + 4)},
        {"RGB shrunk in place", "png", QImage::Format_RGB32, small, pixels * 4},
        {"RGBA shrunk after premultiplying", "png", QImage::Format_ARGB32, small, pixels * (4 + 4)},
        {"16-bit RGB shrunk in place", "png", QImage::Format_RGBX64, small, pixels * 8},
        {"palette BMP shrunk", "bmp", QImage::Format_Indexed8, small, pixels * (1 + 4)},
        {"JPEG shrinks while decoding", "jpeg", QImage::Format_RGB32, small, qint64(2048) * 2048 * 4},
        {"WebP shrinks while decoding", "webp", QImage::Format_ARGB32, small, qint64(2048) * 2048 * 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBytes(c.format, big, c.decoded, c.target), c.bytes) << c.name;
}

// ---- photos from the data folder ----------------------------------------------

TEST(FilesHostile, PipeAmongThePhotosIsNoPhotoAndDoesNotBlock)
{
    const QString documents = test::freshDir();
    Files files(documents);
    const QString photos = files.dir(QStringLiteral("fotos"));
    const fs::path pipe = fs::path(photos.toStdString()) / "foto_1.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    EXPECT_FALSE(withoutHanging(pipe, [&] { return files.loadPixels(QStringLiteral("foto_1.jpg"), kEditSide); }));

    std::optional<std::optional<Pixels>> later;
    QObject receiver;
    files.loadPixelsLater(QStringLiteral("foto_1.jpg"), kEditSide, &receiver,
                          [&](std::optional<Pixels> pixels) { later = std::move(pixels); });
    const bool answered = test::waitUntil([&] { return later.has_value(); });
    if (!answered) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); // release the decoder
        test::waitUntil([&] { return later.has_value(); });
        if (writer >= 0)
            ::close(writer);
    }
    ASSERT_TRUE(answered) << "the decoding thread blocked on the pipe";
    EXPECT_FALSE(*later);
}

// ---- photos chosen by the user -------------------------------------------------

QString qpath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

// A pipe chosen as a photo would block the copy in open() for ever, and with
// it the exit that waits for the copy: it is refused at once and nothing is
// left in "fotos".
TEST(FilesHostile, PipeChosenAsAPhotoIsRefusedAtOnce)
{
    const fs::path dir = freshPath();
    const fs::path pipe = dir / "photo.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    Files files(QString::fromStdString((dir / "documents").string()));
    const FileAnswer answer = withoutHanging(pipe, [&] { return files.addPhoto(qpath(pipe), QStringLiteral("t")); });
    EXPECT_FALSE(answer.value);
    EXPECT_EQ(answer.error.toStdString(), pipe.string() + ": not a regular file");
    EXPECT_TRUE(test::namesIn(files.dir(QStringLiteral("fotos")).toStdString()).empty());
    // The hand-over's copies refuse a pipe the same way.
    const auto copied = withoutHanging(pipe, [&] { return copyFileReplacing(qpath(pipe), qpath(dir / "copy.stl")); });
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->toStdString(), pipe.string() + ": not a regular file");
}

// A chosen file that is no photo the decoder takes leaves nothing behind in
// "fotos", however often it is chosen: too large to be one, it is refused
// before a byte is copied; not a picture, its copy is removed at once.
TEST(FilesHostile, FailedPhotosLeaveNothingInThePhotoFolder)
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.*=false"));
    const fs::path dir = freshPath();
    const auto sparse = [&](const char* name, qint64 size) {
        const fs::path path = dir / name;
        std::ofstream{path};
        fs::resize_file(path, std::uintmax_t(size));
        return path;
    };
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 150));
    const QByteArray png = encoded(picture, "PNG");
    writeBytes(dir / "notes.jpg", "these are notes, not a photo");
    writeBytes(dir / "cut.png", png.left(40));
    const fs::path huge = sparse("huge.jpg", qint64(1) << 30);
    const fs::path past = sparse("past.jpg", kMaxPhotoFileBytes + 1);
    const std::string notAPicture = ": not a JPEG, PNG, WebP, BMP or GIF picture that can be read";
    const std::string tooLarge = ": larger than 640 MB";
    const struct {
        fs::path chosen;
        std::string reason;
    } cases[] = {
        {dir / "notes.jpg", notAPicture},
        {dir / "cut.png", notAPicture},
        {huge, tooLarge},
        {past, tooLarge},
    };
    Files files(QString::fromStdString((dir / "documents").string()));
    const fs::path photos = files.dir(QStringLiteral("fotos")).toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.filename().string());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const FileAnswer answer = files.addPhoto(qpath(c.chosen), QStringLiteral("t%1").arg(attempt));
            EXPECT_FALSE(answer.value);
            EXPECT_EQ(answer.error.toStdString(), c.chosen.string() + c.reason);
            EXPECT_EQ(test::namesIn(photos), std::vector<std::string>{});
        }
    }
    // What the editor shows.
    const FileAnswer answer = files.addPhoto(qpath(huge), QStringLiteral("t"));
    EXPECT_EQ(failureMessage(Tr("en"), "photo_failed", answer.error.toStdString()),
              "The photo could not be opened. (" + huge.string() + ": larger than 640 MB)");

    // A real photo still goes in, and its first load decodes nothing more:
    // the picture checked on the way is handed to the cache.
    writeBytes(dir / "real.png", png);
    const FileAnswer real = files.addPhoto(qpath(dir / "real.png"), QStringLiteral("ok"));
    ASSERT_EQ(real.value, QStringLiteral("foto_ok.png")) << real.error.toStdString();
    EXPECT_EQ(test::namesIn(photos), std::vector<std::string>{"foto_ok.png"});
    fs::remove(photos / "foto_ok.png");
    const std::optional<Pixels> loaded = files.loadPixels(*real.value, kEditSide);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w(), 40);
    EXPECT_EQ(files.cachedPictures(), 1u);
}

// A documents folder the user cannot write into: the data folder cannot be
// made, and that is what the photo and the export report, not the missing
// folder it leads to.
TEST(FilesHostile, ReadOnlyDocumentsFolderIsReportedAsSuch)
{
    const fs::path dir = freshPath();
    const fs::path documents = dir / "documents";
    fs::create_directory(documents);
    writeBytes(dir / "real.png", [] {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        return encoded(picture, "PNG");
    }());
    Files files(qpath(documents));
    Mesh box;
    box.box(0, 0, 0, 1, 1, 1);
    fs::permissions(documents, fs::perms::owner_read | fs::perms::owner_exec);
    FileAnswer photo;
    std::optional<std::string> written;
    {
        const test::WithoutFolderOverride asAUser;
        if (::faccessat(AT_FDCWD, documents.c_str(), W_OK, AT_EACCESS) == 0) {
            fs::permissions(documents, fs::perms::owner_all);
            GTEST_SKIP() << "a read-only folder cannot be made here";
        }
        photo = files.addPhoto(qpath(dir / "real.png"), QStringLiteral("t"));
        written = writeStl(box, (files.exportDir() + QStringLiteral("/Lamp.stl")).toStdString());
    }
    fs::permissions(documents, fs::perms::owner_all);
    EXPECT_FALSE(photo.value);
    EXPECT_EQ(photo.error.toStdString(), (documents / "Vitrelle" / "fotos").string() + ": Permission denied");
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (documents / "Vitrelle" / "exportados" / "Lamp.stl").string() + ": Permission denied");
}

// A copy that runs out of room says so in the system's words, never in the
// words of the library that gave up ("Writing canceled by application").
TEST(FilesHostile, CopyThatRunsOutOfRoomSaysWhy)
{
    const fs::path dir = freshPath();
    writeBytes(dir / "part.stl", QByteArray(300000, 'x'));
    writeBytes(dir / "old.stl", "old");
    // A full disk.
    const auto full = copyFileReplacing(qpath(dir / "part.stl"), QStringLiteral("/dev/full"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->toStdString(), "/dev/full: No space left on device");
    // A file-size limit stops the copy part way, as a full disk would.
    std::optional<QString> limited;
    underFileSizeLimit(20000, [&] { limited = copyFileReplacing(qpath(dir / "part.stl"), qpath(dir / "old.stl")); });
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->toStdString(), (dir / "old.stl").string() + ": File too large");
    EXPECT_EQ(readText(dir / "old.stl"), "old");
    EXPECT_EQ(test::namesIn(dir), (std::vector<std::string>{"old.stl", "part.stl"}));
}

TEST(FilesHostile, ReadingPhotosCreatesNoFolder)
{
    const QString documents = test::freshDir();
    Files files(documents);
    EXPECT_FALSE(files.imagePath(QStringLiteral("foto_1.jpg")).isEmpty());
    EXPECT_FALSE(files.loadPixels(QStringLiteral("foto_1.jpg"), kEditSide));
    EXPECT_FALSE(files.photoFile(QStringLiteral("foto_1.jpg")).exists());
    EXPECT_TRUE(QDir(documents).isEmpty()) << "a read-only use of the library wrote into the documents folder";
}

// ---- pictures written -----------------------------------------------------------

QImage noise(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    std::uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = state | 0xFF000000u;
        }
    }
    return image;
}

TEST(WritePngFile, WritesThePictureAndReplacesALinkWithoutFollowingIt)
{
    const fs::path dir = freshPath();
    writeBytes(dir / "elsewhere.txt", "keep me");
    fs::create_symlink(dir / "elsewhere.txt", dir / "view.png");
    const QImage picture = noise(30, 20);
    const auto error = writePngFile(picture, dir / "view.png");
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(fs::symlink_status(dir / "view.png").type(), fs::file_type::regular);
    EXPECT_EQ(readText(dir / "elsewhere.txt"), "keep me");
    EXPECT_EQ(QImage(QString::fromStdString((dir / "view.png").string())).convertToFormat(QImage::Format_RGBA8888),
              picture);
    // The same bytes Qt's own save gives.
    EXPECT_EQ(readText(dir / "view.png"), encoded(picture, "PNG").toStdString());
    EXPECT_EQ(test::namesIn(dir), (std::vector<std::string>{"elsewhere.txt", "view.png"}));
}

// A file-size limit stops the write part way, like a full disk.
TEST(WritePngFile, FailingWriteKeepsTheOldPictureAndLeavesNoPart)
{
    const fs::path dir = freshPath();
    const QByteArray old = encoded(noise(8, 8), "PNG");
    writeBytes(dir / "view.png", old);
    std::optional<std::string> error;
    underFileSizeLimit(20000, [&] { error = writePngFile(noise(300, 300), dir / "view.png"); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->find((dir / "view.png").string()), std::string::npos) << *error;
    EXPECT_EQ(readText(dir / "view.png"), old.toStdString());
    EXPECT_EQ(test::namesIn(dir), std::vector<std::string>{"view.png"});
}

} // namespace
} // namespace vt
