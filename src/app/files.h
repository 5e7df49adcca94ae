#pragma once
// The program's files: private copies of the user's photos, their decoding
// into Pixels with a small cache, the export folder, and the hand-over of
// finished files (STL or 3MF) to a place the user picks.
//
// Everything lives in the data folder "Vitrelle" inside the user's documents
// folder, in the sub-folders "fotos" (photo copies) and "exportados" (the
// files of the latest export). A design names its photos by bare file name;
// the path is rebuilt from "fotos" each time, and a name that is not a bare
// file name (a path, "..", a separator) names no photo at all, so a tampered
// state can never reach a file outside "fotos".
//
// Everything here is called on the interface thread. Only decoding runs
// elsewhere (loadPixelsLater); the file choosers are asynchronous. The
// export's steps are put together in app/export_path.h.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/job_runner.h"
#include "core/photo/image_tools.h"

class QIODevice;

namespace vt {

class Tr;

// Longest side of a photo decoded for editing and preview, and for export.
inline constexpr int kEditSide = 640;
inline constexpr int kExportSide = 2048;

// Pictures whose header claims more pixels than this are refused before any
// decoding (a 1 MB PNG can claim 60000 × 60000). 128 Mi pixels takes the
// 108-megapixel photos of current phones.
inline constexpr qint64 kMaxPhotoPixels = qint64(128) * 1024 * 1024;
// Most memory, in MiB, one decode may allocate for its picture: the largest
// accepted picture at four bytes per pixel. Formats that cannot shrink while
// decoding (PNG, BMP, GIF) decode at full size first; a 16-bit PNG needs eight
// bytes per pixel and is refused sooner.
inline constexpr int kDecodeMemoryMiB = 512;

// Chosen files larger than this are refused before they are copied, since
// decodePixels would refuse the picture anyway: it accepts at most
// kDecodeMemoryMiB of decoded picture (kMaxPhotoPixels at four bytes), and a
// file of the five formats holds no more bytes of picture than that: the
// uncompressed ones (BMP, a PNG stored without compression) byte for byte,
// JPEG and WebP fewer even at their highest quality. On top come framing (a
// PNG's filter byte per row, one more per eight at worst for a one-pixel-wide
// 16-bit picture; a BMP's row padding), headers and metadata: a quarter more
// than the decoded limit leaves room for all of it.
inline constexpr qint64 kMaxPhotoFileBytes = qint64(kDecodeMemoryMiB) * 1024 * 1024 * 5 / 4;

// The decoded-photo cache holds at most this many pictures.
inline constexpr std::size_t kPixelCacheSize = 7;

// The size a w × h upright picture is decoded to for `maxSide`: unchanged when
// both sides fit (never enlarged); else the longer side becomes maxSide and the
// shorter one keeps the aspect ratio, cut down (⌊maxSide·h/w⌋) for a picture
// at least as wide as high and rounded half up (round(maxSide·w/h)) for a
// taller one, and never below 1. 4000 × 3000 -> 640 × 480, 3000 × 2000 ->
// 640 × 426, 2000 × 3000 -> 427 × 640. maxSide must be positive.
QSize decodeSize(QSize upright, int maxSide);

// Decodes a JPEG, PNG, WebP, BMP or GIF (the first frame) picture, whatever its
// file name says, upright as its EXIF orientation asks, shrunk while decoding
// to decodeSize. Pixels are straight (not premultiplied) RGBA. The format is
// told by the first bytes and only these five are decoded: a picture in any
// other format (SVG, which can pull in other files, TIFF, TGA …) gives none.
// None too for an empty, unreadable, truncated-in-its-header or oversized
// picture (kMaxPhotoPixels, and kDecodeMemoryMiB counting both the picture
// decoded at full size and the copy shrinking it makes); a picture cut short
// inside its image data may come back with the missing part filled in by the
// codec.
std::optional<Pixels> decodePixels(const QByteArray& bytes, int maxSide);
std::optional<Pixels> decodePixels(QIODevice& device, int maxSide);

// The format decodePixels reads from these first bytes ("jpeg", "png", "webp",
// "bmp", "gif"), empty for any other.
QByteArray photoFormat(const QByteArray& head);

// Most memory, in bytes, decoding a `stored` picture whose codec gives
// `decoded` pixels takes to reach `target`: the full-size picture and, when it
// must be shrunk afterwards, the copy the shrinking works on. JPEG and WebP
// shrink while decoding and count only the target.
qint64 decodeBytes(const QByteArray& format, QSize stored, QImage::Format decoded, QSize target);

// Opens `path` (in the platform's encoding, as the program was given it) for
// reading without ever blocking: anything but a regular file — a pipe, a
// device, a folder — is refused at once. Returns the reason, none on success.
std::optional<QString> openRegularFile(QFile& file, const std::filesystem::path& path);

// Why a file that opened gives no picture; messages say it after the file's path.
inline constexpr char kNotAPicture[] = "not a JPEG, PNG, WebP, BMP or GIF picture that can be read";

// Reads a whole regular file of at most `maxBytes` bytes, opened as
// openRegularFile does. Returns the bytes or the reason ("larger than N MB").
struct ReadFile {
    QByteArray bytes;
    std::optional<QString> error;
};
ReadFile readRegularFile(const std::filesystem::path& path, qint64 maxBytes);

// Writes `picture` as a PNG file at `path` (platform encoding) the way STL
// files are written: into a temporary file beside it that replaces the name
// only once complete, so a failure leaves the old file and no partial one.
// Returns "path: reason" on failure.
std::optional<std::string> writePngFile(const QImage& picture, const std::filesystem::path& path);

// True for a non-empty file name without path: no "/" or "\", not "." or "..".
bool isBareFileName(const QString& name);

// The photo copy's name for a chosen file: "foto_" + tag + ".png" when the
// chosen name ends in ".png" (any case), else "foto_" + tag + ".jpg" whatever
// the real format (decoding looks at the content). Separators in the tag
// become "_".
QString photoNameFor(const QString& chosenPath, const QString& tag);

// Copies the regular file `from` (opened as openRegularFile does: a pipe or a
// device is refused at once) to `to` through a temporary file beside `to`
// that then replaces it (see StagedFile), so a failing copy leaves an existing
// `to` as it was and no part behind. Copying a file onto itself leaves it
// intact. Returns "path: reason" with the operating system's own reason ("No
// space left on device"), none on success.
std::optional<QString> copyFileReplacing(const QString& from, const QString& to);

// A file chooser's filter: its label and the extensions it shows, without dot.
struct FileFilter {
    QString label;
    QStringList extensions;
};

// A chooser's answer: the chosen path, or none when the user cancelled.
using ChosenPath = std::function<void(std::optional<QString>)>;

// The platform's file choosers. Each asks the user without blocking and calls
// `answer` once, later or at once, on the interface thread, unless
// `receiver` (optional, living on that thread) is gone by then: the answer
// of a screen that has closed meanwhile is dropped here, as the jobs' and
// the dialogs' are.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // An existing file to open.
    void openFile(const FileFilter& filter, QObject* receiver, ChosenPath answer);
    // A path to save to, offering `suggestedName`. Like every platform's
    // save dialog, it asks itself before answering a path that exists.
    void saveFile(const FileFilter& filter, const QString& suggestedName, QObject* receiver, ChosenPath answer);
    // An existing folder.
    void chooseFolder(QObject* receiver, ChosenPath answer);
    // Whether the files at `existing` (full paths, at least one) may be
    // replaced: the question a save dialog asks about its own answer, for the
    // files the chooser did not ask about. `answer` gets true to replace them.
    void confirmReplace(const QStringList& existing, QObject* receiver, std::function<void(bool)> answer);

protected:
    // The choosers themselves, answering once whatever became of the receiver.
    virtual void askOpenFile(const FileFilter& filter, ChosenPath answer) = 0;
    virtual void askSaveFile(const FileFilter& filter, const QString& suggestedName, ChosenPath answer) = 0;
    virtual void askFolder(ChosenPath answer) = 0;
    // The question itself. Choosers that cannot ask keep every file.
    virtual void askReplace(const QStringList& existing, std::function<void(bool)> answer);
};

// How an operation the user may cancel ended: a value; none and no error when
// the user cancelled; none and an error text when it failed.
struct FileAnswer {
    std::optional<QString> value;
    QString error;
};

// A photo loaded for a design: its picture, or why there is none.
struct LoadedPhoto {
    std::optional<Pixels> pixels;
    QString error;
};

// One written file: its full path and its file name.
struct DeliveredFile {
    QString path;
    QString file;
};

class Files {
public:
    // `documentsFolder` holds the data folder; the platform's documents folder
    // by default (tests pass a temporary one).
    explicit Files(QString documentsFolder = platformDocumentsFolder());
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    // The user's documents folder ($HOME/Documents or its XDG equivalent).
    static QString platformDocumentsFolder();

    // Documents folder + "/Vitrelle".
    QString dataFolder() const { return dataFolder_; }
    // The data folder's sub-folder `name` (a bare name), created with its
    // parents if missing. Returns the path even when it cannot be created:
    // whatever is then written there fails and says why.
    QString dir(const QString& name) const;
    // Creates that sub-folder with its parents if missing; returns why it
    // could not be ("path: Permission denied"), none when it exists.
    std::optional<QString> makeDir(const QString& name) const;
    // The "fotos" folder's path; nothing is created.
    QString photoFolder() const;
    // The full path of photo `name` in "fotos"; empty for a name that is not a
    // bare file name. Nothing is created: reading a photo leaves the folders
    // as they are.
    QString imagePath(const QString& name) const;
    // The photo's file, to show it as a picture (thumbnails, crop screen).
    QFileInfo photoFile(const QString& name) const;

    // The chooser's filter for photos: the text of "photos_filter" ("Photos")
    // with photoExtensions.
    static FileFilter photoFilter(const Tr& tr);
    // jpg, jpeg, png, webp, bmp, gif.
    static QStringList photoExtensions();
    // Adds the photo the user chose (with photoFilter): copies `chosenPath` into "fotos" as
    // photoNameFor(chosenPath, tag), replacing a file of that name, and
    // answers the new name. Refused before anything is copied: anything but
    // a regular file, and a file larger than kMaxPhotoFileBytes. A copy that
    // does not decode is removed at once and refused, so a failed pick never
    // leaves a file behind. The picture decoded for kEditSide on the way is
    // handed to the cache, so the first load of the new photo decodes
    // nothing. Safe on any thread; once it has begun to read the chosen file
    // it touches nothing of this object but what it shares, so a copy stuck
    // reading may outlive it.
    FileAnswer addPhoto(const QString& chosenPath, const QString& tag) const;

    // Photo `name` decoded for `maxSide`, from the cache when it holds the pair
    // (name, maxSide). None for an empty name and for a missing, unreadable or
    // refused picture, which is not cached. When the cache is full, storing a
    // new picture empties it first.
    std::optional<Pixels> loadPixels(const QString& name, int maxSide);
    // The same with the reason when there is no picture ("path: reason").
    LoadedPhoto loadPhoto(const QString& name, int maxSide);
    // The same without blocking: a cached picture is answered on the next pass
    // of the event loop, any other is decoded on this object's own two
    // decoding threads (never the build jobs') and stored on arrival. `done` runs on
    // `receiver`'s thread unless the receiver is gone.
    void loadPixelsLater(const QString& name, int maxSide, QObject* receiver,
                         std::function<void(std::optional<Pixels>)> done);
    // The same, saying why a photo gives no picture ("path: No such file or
    // directory", "path: not a … picture that can be read").
    void loadPhotoLater(const QString& name, int maxSide, QObject* receiver, std::function<void(LoadedPhoto)> done);
    // Any picture file at `path` (platform encoding aside, as a QString)
    // decoded for `maxSide` on the same decoding threads, never cached: for a
    // picture shown once at a size nothing else uses (the crop screen's).
    // `done` runs on `receiver`'s thread unless the receiver is gone; none for
    // a file that cannot be read or decoded.
    void decodeFileLater(const QString& path, int maxSide, QObject* receiver,
                         std::function<void(std::optional<Pixels>)> done);
    // Pictures in the cache.
    std::size_t cachedPictures() const { return cache_.size(); }

    // Deletes photo `name` if it exists; every failure is ignored.
    void deletePhoto(const QString& name) const;

    // The "exportados" folder, emptied of the files of earlier exports:
    // every direct entry that is a file whose name ends in ".stl" or ".3mf"
    // (any case) is deleted; folders and other files stay. Cleaning stops
    // silently at the first failure.
    QString exportDir() const;

    // The save dialog's filter for a written file: "3MF" (3mf) for a name
    // ending in ".3mf" (any case), else "STL" (stl).
    static FileFilter exportFilter(const QString& writtenName);
    // Asks where `count` written files go: one through the save dialog
    // (exportFilter of `firstName`, offering `firstName`), two or more into
    // a chosen folder. Answers none when there is no file or the user
    // cancelled; dropped when `receiver` is gone.
    static void chooseDestination(FileDialogs& dialogs, qsizetype count, const QString& firstName, QObject* receiver,
                                  ChosenPath answer);
    // Where deliverTo puts the written files for the `chosen` place, in
    // order: one file at the chosen path with its own suffix (".3mf" or else
    // ".stl") added unless the path ends in it (any case), several in the
    // chosen folder under their own names.
    static QStringList deliveryPaths(const QList<DeliveredFile>& files, const QString& chosen);
    // The existing files deliverTo would replace that the chooser has not
    // asked about: every one for several files; for one, its path only when
    // the suffix had to be added ("plain" where "plain.3mf" exists).
    static QStringList filesReplaced(const QList<DeliveredFile>& files, const QString& chosen);
    // Copies the written files to their deliveryPaths, in order. Existing
    // files are replaced. Answers the path or folder, none when there is no
    // file, or the first failing copy's error (files copied before it stay).
    // Safe on any thread.
    static FileAnswer deliverTo(const QList<DeliveredFile>& files, const QString& chosen);

private:
    using CacheKey = std::pair<QString, int>;
    class FreshPictures;
    void store(const CacheKey& key, const Pixels& pixels);
    // The cached picture for `key`, taking one addPhoto decoded into the cache first.
    const Pixels* cachedPicture(const CacheKey& key);

    QString dataFolder_;
    std::map<CacheKey, Pixels> cache_;
    // Pictures addPhoto decoded on a worker, waiting for the cache.
    std::shared_ptr<FreshPictures> fresh_;
    // Decoding threads of their own, apart from the build jobs'.
    JobRunner decoder_;
};

} // namespace vt
