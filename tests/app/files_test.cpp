/*
 * Checks the app's file layer from raw bytes up to finished exports. It decodes pictures into
 * straight RGBA pixels under a side limit, keeps the data folders under a documents folder, copies
 * chosen photos in under generated names and caches decoded photos. It also cleans the export
 * folder and hands export files to a place the user chooses. Test pictures are built in memory,
 * including hand-made PNG, GIF and EXIF JPEG bytes and deliberately broken files. FilesTest gives
 * every test a fresh documents folder and a Files bound to it. DeliverTest adds a FakeDialogs that
 * answers at once, so the chooser-then-copy sequence runs synchronously inside one call.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <optional>
#include <string>
#include <vector>

#include "app/files.h"
#include "app/test_env.h"
#include "core/mesh/mesh.h"
#include "core/formats/stl.h"
#include "l10n/strings.h"
#include "support/temp_dir.h"

namespace vt {
namespace {

// ---- pictures made by the tests -------------------------------------------

const QColor kRed(220, 20, 20);
const QColor kBlue(20, 20, 220);

// Left half red, right half blue.
QImage halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kBlue);
    // Blue fill first, then the first w / 2 columns of each row turn red; for an odd w the extra
    // middle column stays blue.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row, row + w / 2, kRed.rgb());
    }
    return image;
}

// A failed save is reported as a test failure, but the caller goes on with whatever bytes were
// written.
QByteArray encoded(const QImage& image, const char* format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

// An ASSERT in a void helper only returns from the helper, so a failed write is reported while the
// calling test continues.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A missing or unreadable file reads as an empty array, which differs from any expected content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the low `bytes` bytes of value, most significant first: 0x1234 with 2 gives 0x12 then
// 0x34.
void appendBigEndian(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Least significant byte first: 300 gives 0x2C then 0x01.
void appendLittle16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// A PNG whose header claims w × h pixels of 8-bit RGBA, followed by a scrap
// of image data: small on disk, huge if anyone believed it.
QByteArray pngClaiming(std::uint32_t w, std::uint32_t h)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Each chunk is its data length (type excluded), then type and data, then a test::crc32
    // checksum over type and data together, so the chunk checksums are consistent.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        appendBigEndian(png, std::uint32_t(data.size()), 4);
        const QByteArray typed = QByteArray(type) + data;
        png += typed;
        appendBigEndian(png, test::crc32(std::string_view(typed.constData(), std::size_t(typed.size()))), 4);
    };
    QByteArray header;
    // Width and height lead the header, 4 bytes each, big-endian; 60000 × 60000 at 4 bytes a pixel
    // would be about 13.4 GiB.
    appendBigEndian(header, w, 4);
    appendBigEndian(header, h, 4);
    header += QByteArray("\x08\x06\x00\x00\x00", 5);
    chunk("IHDR", header);
    chunk("IDAT", QByteArray("\x78\x9c\x63\x60\x00\x00", 6));
    chunk("IEND", {});
    return png;
}

// A GIF89a of w × h frames over a four-colour palette (red, blue, green, white),
// each frame a list of palette indices. The image data is LZW with a clear
// code before every pixel, which every decoder reads and no table grows.
QByteArray gifOf(int w, int h, const std::vector<std::vector<std::uint8_t>>& frames)
{
    QByteArray gif("GIF89a");
    appendLittle16(gif, w);
    appendLittle16(gif, h);
    gif += QByteArray("\xF1\x00\x00", 3);
    gif += QByteArray("\xDC\x14\x14" "\x14\x14\xDC" "\x14\xDC\x14" "\xFF\xFF\xFF", 12);
    // Every frame covers the whole canvas from (0, 0) at w × h, and its pixels come from that
    // frame's index list in row order.
    for (const auto& frame : frames) {
        gif += QByteArray("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);
        gif += char(0x2C);
        appendLittle16(gif, 0);
        appendLittle16(gif, 0);
        appendLittle16(gif, w);
        appendLittle16(gif, h);
        gif += char(0);
        gif += char(2); // minimum code size: clear = 4, end = 5, codes of 3 bits
        QByteArray data;
        std::uint32_t bits = 0;
        int count = 0;
        // Packs 3-bit codes least significant bit first and writes whole bytes as they fill. Clear
        // (4) then index 0 leaves bits at 4 with 6 pending. The next clear adds 4 << 6, making
        // 0x104 with 9 pending, so 0x04 is written and 1 bit carries over.
        const auto code = [&](std::uint32_t c) {
            bits |= c << count;
            count += 3;
            while (count >= 8) {
                data += char(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        // A clear before each index stops the code table from growing, so the width stays at 3
        // bits and each pixel costs 6 bits.
        for (std::uint8_t index : frame) {
            code(4);
            code(index);
        }
        code(5);
        // Leftover bits are padded with zeros into one last byte.
        if (count > 0)
            data += char(bits & 0xFF);
        // Splits the data into sub-blocks of at most 255 bytes, each preceded by its length; a
        // zero length follows the last one.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif += char(block.size());
            gif += block;
        }
        gif += char(0);
    }
    gif += char(0x3B);
    return gif;
}

// A JPEG with an EXIF orientation (1 upright, 6 turned a quarter clockwise to
// show): an APP1 segment inserted after the start-of-image marker.
QByteArray withOrientation(const QByteArray& jpeg, int orientation)
{
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01" "\x01\x12" "\x00\x03" "\x00\x00\x00\x01", 10);
    // The orientation fills the first two of the four value bytes: 6 becomes 0x00060000, written
    // as 00 06 00 00.
    appendBigEndian(tiff, std::uint32_t(orientation) << 16, 4);
    tiff += QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    // The length counts its own two bytes plus the payload: 6 bytes of prefix plus 26 of TIFF make
    // 32, written as 34.
    appendBigEndian(segment, std::uint32_t(payload.size() + 2), 2);
    segment += payload;
    // The segment goes right after the first two bytes, ahead of every segment the encoder wrote.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Hostile input makes the codecs complain on the console (Qt's log and
// libpng's own writes to stderr); those complaints are expected here and would
// only bury real failures, which Google Test prints to stdout.
class QuietCodecs {
public:
    // Keeps a duplicate of the real stderr so that the destructor can put it back.
    QuietCodecs() : savedStderr_(::dup(STDERR_FILENO))
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        // Flushes before redirecting, so text already buffered reaches the real stderr and not
        // /dev/null.
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY);
        // If /dev/null cannot be opened, stderr stays as it is and only Qt's log is filtered.
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietCodecs()
    {
        // Flushes what was written while silenced before stderr is restored, so it cannot surface
        // afterwards.
        std::fflush(stderr);
        if (savedStderr_ >= 0) {
            ::dup2(savedStderr_, STDERR_FILENO);
            ::close(savedStderr_);
        }
        // Empty rules drop the filter that the constructor installed.
        QLoggingCategory::setFilterRules(QString());
    }
    // Not copyable: a copy would restore and close the same saved descriptor a second time.
    QuietCodecs(const QuietCodecs&) = delete;
    QuietCodecs& operator=(const QuietCodecs&) = delete;

private:
    // -1 when dup failed, and then the destructor restores nothing.
    int savedStderr_;
};

struct Rgba {
    int r, g, b, a;
};

Rgba pixelAt(const Pixels& pixels, int x, int y)
{
    // Row-major RGBA indexed in size_t, so large pictures cannot overflow int: (290, 100) in a
    // 300-wide picture starts at byte 4 × 30290 = 121160.
    const auto p = pixels.rgba().subspan(4 * (std::size_t(x) + std::size_t(pixels.w()) * std::size_t(y)), 4);
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult near(Rgba got, QColor want, int tolerance = 40)
{
    // Each colour channel may differ by up to tolerance, but alpha must be exactly 255, so any
    // transparency fails.
    if (std::abs(got.r - want.red()) <= tolerance && std::abs(got.g - want.green()) <= tolerance
        && std::abs(got.b - want.blue()) <= tolerance && got.a == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a
                                         << "), want about (" << want.red() << ", " << want.green() << ", "
                                         << want.blue() << ", 255)";
}

::testing::AssertionResult wellFormed(const std::optional<Pixels>& pixels, int w, int h)
{
    // Checks presence, then the reported size, then that the buffer holds exactly w × h × 4 bytes,
    // so a short buffer with the right dimensions still fails.
    if (!pixels)
        return ::testing::AssertionFailure() << "no picture";
    if (pixels->w() != w || pixels->h() != h)
        return ::testing::AssertionFailure() << pixels->w() << " x " << pixels->h() << ", want " << w << " x " << h;
    if (pixels->rgba().size() != std::size_t(w) * std::size_t(h) * 4)
        return ::testing::AssertionFailure() << pixels->rgba().size() << " bytes for " << w << " x " << h;
    return ::testing::AssertionSuccess();
}

// ---- the decode size rule ---------------------------------------------------

TEST(DecodeSize, LongerSideShrinksToMaxSide)
{
    // Traces of the rule: for 3000 × 2000 at 640 the height is 426.67, cut to 426, while for 2000
    // × 3000 the width 426.67 is rounded to 427. For 6000 × 4000 at 2048 both ways give 1365.33,
    // which is 1365. 10000 × 1 would scale to 0.064 rows but keeps 1.
    const struct {
        QSize picture;
        int maxSide;
        QSize expected;
    } cases[] = {
        {{4000, 3000}, 640, {640, 480}},
        {{3000, 4000}, 640, {480, 640}},
        {{500, 300}, 640, {500, 300}},   // never enlarged
        {{3000, 2000}, 640, {640, 426}}, // wide: the shorter side is cut down
        {{2000, 3000}, 640, {427, 640}}, // tall: the shorter side is rounded
        {{4000, 3000}, 2048, {2048, 1536}},
        {{6000, 4000}, 2048, {2048, 1365}},
        {{4000, 6000}, 2048, {1365, 2048}},
        {{640, 640}, 640, {640, 640}},
        {{641, 641}, 640, {640, 640}},
        {{10000, 1}, 640, {640, 1}},  // a sliver keeps one row
        {{1, 10000}, 640, {1, 640}},
        {{3, 1000}, 640, {2, 640}},   // 1.92 rounds to 2
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decodeSize(c.picture, c.maxSide), c.expected)
            << c.picture.width() << " x " << c.picture.height() << " for " << c.maxSide;
    }
}

// ---- decoding real pictures -------------------------------------------------

struct FormatCase {
    const char* name;
    QByteArray bytes; // a 300 × 200 picture, left half red, right half blue
    // Largest per-channel error allowed at the full-size samples: 0 for lossless formats, 20 for
    // WebP at quality 100 and 40 for JPEG.
    int tolerance;
};

std::vector<FormatCase> formatCases()
{
    // One GIF frame of palette indices in row order: 0 (red) for the left 150 columns and 1 (blue)
    // for the rest, matching halves(300, 200).
    std::vector<std::vector<std::uint8_t>> gifFrame(1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            gifFrame[0].push_back(x < 150 ? 0 : 1);
    const QImage image = halves(300, 200);
    return {
        {"jpeg", encoded(image, "JPEG"), 40},
        {"png", encoded(image, "PNG"), 0},
        {"webp", encoded(image, "WEBP", 100), 20},
        {"bmp", encoded(image, "BMP"), 0},
        {"gif", gifOf(300, 200, gifFrame), 0},
    };
}

class DecodeFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DecodeFormat, DecodesScaledAndFull)
{
    const FormatCase& c = GetParam();
    // As in the size rule, a picture smaller than the side is never enlarged, so 300 × 200 comes
    // back unchanged.
    const std::optional<Pixels> full = decodePixels(c.bytes, kEditSide);
    ASSERT_TRUE(wellFormed(full, 300, 200));
    // The samples sit 10 pixels inside the outer edges, far from the red-blue seam at x = 150, so
    // only codec error can move them.
    EXPECT_TRUE(near(pixelAt(*full, 10, 100), kRed, c.tolerance));
    EXPECT_TRUE(near(pixelAt(*full, 290, 100), kBlue, c.tolerance));

    // The same size rule as for 3000 × 2000 at 640, ten times smaller.
    const std::optional<Pixels> small = decodePixels(c.bytes, 64);
    ASSERT_TRUE(wellFormed(small, 64, 42));
    // Scaling blends neighbours, so the tolerance is at least 40 even for lossless formats. x = 2
    // and x = 61 stay clear of the seam near x = 32 (150 × 64 / 300).
    EXPECT_TRUE(near(pixelAt(*small, 2, 20), kRed, std::max(c.tolerance, 40)));
    EXPECT_TRUE(near(pixelAt(*small, 61, 20), kBlue, std::max(c.tolerance, 40)));
}

// Names each instance after its format, for example
// Formats/DecodeFormat.DecodesScaledAndFull/jpeg.
INSTANTIATE_TEST_SUITE_P(Formats, DecodeFormat, ::testing::ValuesIn(formatCases()),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(DecodePixels, PhoneSizedJpegShrinksToEditAndExportSizes)
{
    // 4000 × 3000 shrinks to 640 × 480 for editing and to 2048 × 1536 for export, the same limits
    // traced in the DecodeSize table.
    const QByteArray jpeg = encoded(halves(4000, 3000), "JPEG", 80);
    EXPECT_TRUE(wellFormed(decodePixels(jpeg, kEditSide), 640, 480));
    EXPECT_TRUE(wellFormed(decodePixels(jpeg, kExportSide), 2048, 1536));
}

TEST(DecodePixels, TallPictureRoundsItsWidth)
{
    const QByteArray png = encoded(halves(200, 300), "PNG");
    // 200 × 300 at 64: the width 200 × 64 / 300 = 42.67 rounds up to 43.
    EXPECT_TRUE(wellFormed(decodePixels(png, 64), 43, 64));
}

// The brightness rule composites over white; premultiplied bytes would darken a
// half-transparent pixel a second time.
TEST(DecodePixels, AlphaIsStraightNotPremultiplied)
{
    // Three pixels: half transparent, opaque and fully transparent. The first must keep its
    // colour, where premultiplying would turn its 200 into about 100.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(200, 100, 50, 128));
    image.setPixel(1, 0, qRgba(10, 200, 30, 255));
    image.setPixel(2, 0, qRgba(0, 0, 0, 0));
    const std::optional<Pixels> pixels = decodePixels(encoded(image, "PNG"), kEditSide);
    ASSERT_TRUE(wellFormed(pixels, 3, 1));
    const Rgba half = pixelAt(*pixels, 0, 0);
    EXPECT_EQ(std::vector<int>({half.r, half.g, half.b, half.a}), std::vector<int>({200, 100, 50, 128}));
    const Rgba opaque = pixelAt(*pixels, 1, 0);
    EXPECT_EQ(std::vector<int>({opaque.r, opaque.g, opaque.b, opaque.a}), std::vector<int>({10, 200, 30, 255}));
    EXPECT_EQ(pixelAt(*pixels, 2, 0).a, 0);
    // A fully transparent pixel composited over white has brightness 1.0, whatever colour it
    // stores.
    EXPECT_DOUBLE_EQ(pixels->lumAt(2, 0), 1.0);
}

TEST(DecodePixels, PhoneOrientationTurnsThePictureUpright)
{
    // Stored 40 × 20, red left, blue right; orientation 6 shows it turned a
    // quarter clockwise: 20 × 40 with red on top.
    const QByteArray jpeg = withOrientation(encoded(halves(40, 20), "JPEG"), 6);
    const std::optional<Pixels> pixels = decodePixels(jpeg, kEditSide);
    ASSERT_TRUE(wellFormed(pixels, 20, 40));
    // y = 3 and y = 36 lie in the top and bottom halves of the 40-row upright picture, away from
    // the seam at row 20.
    EXPECT_TRUE(near(pixelAt(*pixels, 10, 3), kRed));
    EXPECT_TRUE(near(pixelAt(*pixels, 10, 36), kBlue));

    // The size rule applies to the upright picture: stored 300 × 200 shows as
    // 200 × 300, so its width is rounded (43), not cut down (42).
    const QByteArray big = withOrientation(encoded(halves(300, 200), "JPEG"), 6);
    EXPECT_TRUE(wellFormed(decodePixels(big, 64), 43, 64));

    // Orientation 1 changes nothing.
    EXPECT_TRUE(wellFormed(decodePixels(withOrientation(encoded(halves(40, 20), "JPEG"), 1), kEditSide), 40, 20));
}

TEST(DecodePixels, AnimatedGifGivesItsFirstFrame)
{
    constexpr int w = 6, h = 4;
    // 80 frames: the first all index 0 (red), the last all 2, the rest all 1. Only the first may
    // show, so both corners must be exactly red.
    std::vector<std::vector<std::uint8_t>> frames(80, std::vector<std::uint8_t>(w * h, 1));
    frames.front().assign(w * h, 0);
    frames.back().assign(w * h, 2);
    const std::optional<Pixels> pixels = decodePixels(gifOf(w, h, frames), kEditSide);
    ASSERT_TRUE(wellFormed(pixels, w, h));
    EXPECT_TRUE(near(pixelAt(*pixels, 0, 0), kRed, 0));
    EXPECT_TRUE(near(pixelAt(*pixels, w - 1, h - 1), kRed, 0));
}

TEST(DecodePixels, HostileInputGivesNothing)
{
    // Silences the codecs' complaints for this test's scope only.
    const QuietCodecs quiet;
    const QByteArray jpeg = encoded(halves(40, 30), "JPEG");
    const QByteArray png = encoded(halves(40, 30), "PNG");
    // Every case must decode to nothing. The cases are empty or non-picture bytes, PNG headers
    // claiming huge or zero sizes, and files cut inside or right after their headers.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"zero bytes", {}},
        {"text", "This is not a photo.\n"},
        {"PNG header claiming 60000 x 60000", pngClaiming(60000, 60000)},
        {"PNG header claiming 20000 x 20000", pngClaiming(20000, 20000)},
        {"PNG header claiming 0 x 10", pngClaiming(0, 10)},
        {"JPEG cut inside its header", jpeg.left(40)},
        {"JPEG start-of-image marker only", jpeg.left(2)},
        {"PNG signature only", png.left(8)},
        {"PNG cut inside its header", png.left(20)},
        {"random bytes", QByteArray(4096, '\x5A')},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodePixels(c.bytes, kEditSide).has_value()) << c.name;
}

// Every prefix of a valid file either decodes to a whole picture of the right
// size or to nothing; never to a short buffer, never a crash.
TEST(DecodePixels, EveryTruncationIsWholeOrNothing)
{
    const QuietCodecs quiet;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"jpeg", encoded(halves(24, 16), "JPEG")},
        {"png", encoded(halves(24, 16), "PNG")},
        {"gif", gifOf(4, 2, {std::vector<std::uint8_t>(8, 0), std::vector<std::uint8_t>(8, 1)})},
    };
    for (const auto& c : cases) {
        // Tries every length from 0 up to one byte short of the whole file.
        for (qsizetype length = 0; length < c.bytes.size(); ++length) {
            const std::optional<Pixels> pixels = decodePixels(c.bytes.left(length), kEditSide);
            if (pixels) {
                // A returned picture is checked against its own size, with 1 in place of a
                // non-positive side, so a picture with a zero side fails and any complete buffer
                // passes.
                EXPECT_TRUE(wellFormed(pixels, pixels->w() > 0 ? pixels->w() : 1, pixels->h() > 0 ? pixels->h() : 1))
                    << c.name << " cut to " << length << " bytes";
            }
        }
    }
}

// ---- the data folder --------------------------------------------------------

class FilesTest : public ::testing::Test {
protected:
    // documents_ is declared before files_, so it is set first and the Files object is bound to
    // the fresh folder.
    FilesTest() : documents_(test::freshDir()), files_(documents_) {}

    // dir creates the folder as well as returning its path, so photos() is also how tests make
    // sure "fotos" exists.
    QString photos() const { return files_.dir(QStringLiteral("fotos")); }
    // A plain path that creates nothing, so tests can check whether exportDir made the folder.
    QString exports() const { return documents_ + QStringLiteral("/Vitrelle/exportados"); }

    // Writes a picture into "fotos" under `name`.
    void addPhotoFile(const QString& name, const QByteArray& bytes)
    {
        // Called for its side effect: the folder must exist before the write.
        photos();
        writeFile(files_.imagePath(name), bytes);
    }

    QStringList entries(const QString& folder) const
    {
        // Sorted by name, hidden files included and . and .. left out, so comparisons see every
        // leftover file.
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    QString documents_;
    Files files_;
};

TEST_F(FilesTest, FoldersLiveInVitrelleInsideTheDocumentsFolder)
{
    // The data folder stays a bare path until dir is asked for a subfolder, which creates it.
    EXPECT_EQ(files_.dataFolder(), documents_ + QStringLiteral("/Vitrelle"));
    EXPECT_FALSE(QFileInfo::exists(files_.dataFolder()));
    EXPECT_EQ(files_.dir(QStringLiteral("fotos")), documents_ + QStringLiteral("/Vitrelle/fotos"));
    EXPECT_TRUE(QFileInfo(documents_ + QStringLiteral("/Vitrelle/fotos")).isDir());
    EXPECT_EQ(files_.imagePath(QStringLiteral("foto_1.jpg")), documents_ + QStringLiteral("/Vitrelle/fotos/foto_1.jpg"));
    EXPECT_EQ(files_.photoFile(QStringLiteral("foto_1.jpg")).filePath(), files_.imagePath(QStringLiteral("foto_1.jpg")));
}

TEST_F(FilesTest, DefaultIsThePlatformsDocumentsFolder)
{
    const Files platform;
    // With no folder given, Files uses the platform's documents folder, which the test setup
    // places under test::testHome().
    EXPECT_TRUE(platform.dataFolder().startsWith(test::testHome())) << platform.dataFolder().toStdString();
    EXPECT_TRUE(platform.dataFolder().endsWith(QStringLiteral("/Vitrelle")));
}

// A design's photo names come from the stored state: a path in one must never
// reach a file outside "fotos".
TEST_F(FilesTest, NamesThatAreNotBareFileNamesNameNoPhoto)
{
    photos();
    const QString outside = documents_ + QStringLiteral("/Vitrelle/secret.png");
    writeFile(outside, encoded(halves(4, 4), "PNG"));
    // Each name is a path or otherwise not a bare file name, including the absolute path of a real
    // file outside fotos and the empty name. Every lookup must refuse it, and deleting must leave
    // that file in place.
    for (const QString& name : {QStringLiteral("../secret.png"), QStringLiteral(".."), QStringLiteral("."),
                                QStringLiteral("a/b.png"), QStringLiteral("..\\secret.png"), outside, QString()}) {
        EXPECT_TRUE(files_.imagePath(name).isEmpty()) << name.toStdString();
        EXPECT_FALSE(files_.loadPixels(name, kEditSide).has_value()) << name.toStdString();
        files_.deletePhoto(name);
        EXPECT_TRUE(QFileInfo::exists(outside)) << name.toStdString();
    }
    // Refused names are never decoded, so nothing reaches the cache.
    EXPECT_EQ(files_.cachedPictures(), 0u);
}

TEST_F(FilesTest, DeletePhotoRemovesOnlyThatPhotoAndIgnoresFailures)
{
    addPhotoFile(QStringLiteral("foto_a.jpg"), "a");
    addPhotoFile(QStringLiteral("foto_b.jpg"), "b");
    files_.deletePhoto(QStringLiteral("foto_a.jpg"));
    // A name with no file and the empty name must both do nothing and raise nothing.
    files_.deletePhoto(QStringLiteral("foto_missing.jpg"));
    files_.deletePhoto(QString());
    EXPECT_EQ(entries(photos()), QStringList{QStringLiteral("foto_b.jpg")});
}

// ---- choosers answered by the test ------------------------------------------

class FakeDialogs : public FileDialogs {
public:
    // nullopt acts as a cancelled chooser; the same answer is given to each question.
    std::optional<QString> answer;
    // Counts the choosers shown, so a test can prove that none was.
    int opened = 0;
    FileFilter filter;
    QString suggestedName;
    QString asked; // "open", "save" or "folder"

    void askOpenFile(const FileFilter& f, ChosenPath done) override { ask(QStringLiteral("open"), f, {}, done); }
    void askSaveFile(const FileFilter& f, const QString& suggested, ChosenPath done) override
    {
        ask(QStringLiteral("save"), f, suggested, done);
    }
    void askFolder(ChosenPath done) override { ask(QStringLiteral("folder"), {}, {}, done); }

private:
    // Records what was asked, then answers inside the call, so chooseDestination finishes before
    // it returns.
    void ask(const QString& kind, const FileFilter& f, const QString& suggested, const ChosenPath& done)
    {
        ++opened;
        asked = kind;
        filter = f;
        suggestedName = suggested;
        done(answer);
    }
};

TEST_F(FilesTest, PickedPhotoIsCopiedUnderItsNewName)
{
    const QString source = test::freshDir();
    const QImage image = halves(30, 20);
    // The expected names are foto_ plus the tag plus an extension: PNG input keeps .png, and JPEG,
    // WebP, BMP and GIF input is all stored as .jpg.
    const struct {
        const char* chosen;
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"IMG_0001.PNG", encoded(image, "PNG"), "foto_d1_1700000000000.png"},
        {"holiday.png", encoded(image, "PNG"), "foto_d1_1700000000000.png"},
        {"shot.jpeg", encoded(image, "JPEG"), "foto_d1_1700000000000.jpg"},
        {"scan.webp", encoded(image, "WEBP"), "foto_d1_1700000000000.jpg"},
        {"paint.bmp", encoded(image, "BMP"), "foto_d1_1700000000000.jpg"},
        {"anim.gif", gifOf(30, 20, {std::vector<std::uint8_t>(600, 0)}), "foto_d1_1700000000000.jpg"},
        {"photo.png.webp", encoded(image, "WEBP"), "foto_d1_1700000000000.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const QString chosen = source + QLatin1Char('/') + QString::fromUtf8(c.chosen);
        writeFile(chosen, c.bytes);
        const FileAnswer answer = files_.addPhoto(chosen, QStringLiteral("d1_1700000000000"));
        ASSERT_TRUE(answer.error.isEmpty()) << answer.error.toStdString();
        EXPECT_EQ(answer.value, QString::fromUtf8(c.expected));
        // The copy matches byte for byte: nothing is re-encoded on the way in.
        EXPECT_EQ(readFile(files_.imagePath(*answer.value)), c.bytes);
        // Decoding goes by content, so a WebP stored as ".jpg" still opens.
        EXPECT_TRUE(wellFormed(decodePixels(readFile(files_.imagePath(*answer.value)), kEditSide), 30, 20));
    }
}

TEST_F(FilesTest, PhotoChooserAsksForPhotosInTheInterfacesLanguage)
{
    const struct {
        const char* language;
        const char* label;
    } cases[] = {{"es", "Fotos"}, {"en", "Photos"}, {"fr", "Photos"}, {"de", "Fotos"}};
    for (const auto& c : cases) {
        // Only the label is translated; the extension list is the same, in this order, in every
        // language.
        const FileFilter filter = Files::photoFilter(Tr(c.language));
        EXPECT_EQ(filter.label, QString::fromUtf8(c.label)) << c.language;
        EXPECT_EQ(filter.extensions.join(QLatin1Char(',')), QStringLiteral("jpg,jpeg,png,webp,bmp,gif"));
    }
}

TEST_F(FilesTest, PickReplacesAPhotoOfTheSameName)
{
    addPhotoFile(QStringLiteral("foto_t.jpg"), encoded(halves(8, 8), "JPEG"));
    const QString chosen = test::freshDir() + QStringLiteral("/new.jpg");
    const QByteArray newer = encoded(halves(12, 6), "JPEG");
    writeFile(chosen, newer);
    // Tag t names foto_t.jpg, which already exists, so the copy overwrites it.
    EXPECT_EQ(files_.addPhoto(chosen, QStringLiteral("t")).value, QStringLiteral("foto_t.jpg"));
    EXPECT_EQ(readFile(files_.imagePath(QStringLiteral("foto_t.jpg"))), newer);
}

TEST_F(FilesTest, FailingPhotoCopyReportsWhy)
{
    // A missing source gives no value and an error naming the file, and leaves fotos empty.
    const FileAnswer missing = files_.addPhoto(test::freshDir() + QStringLiteral("/gone.jpg"), QStringLiteral("t"));
    EXPECT_FALSE(missing.value.has_value());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("gone.jpg"))) << missing.error.toStdString();
    EXPECT_TRUE(entries(photos()).isEmpty());

    // A folder chosen as if it were a photo.
    const FileAnswer folder = files_.addPhoto(test::freshDir(), QStringLiteral("t"));
    EXPECT_FALSE(folder.value.has_value());
    EXPECT_FALSE(folder.error.isEmpty());
}

TEST(PhotoName, TagSeparatorsCannotLeaveThePhotoFolder)
{
    // The slash in the tag becomes an underscore, so ../up gives foto_.._up.png; backslash and
    // slash together still yield a bare name.
    EXPECT_EQ(photoNameFor(QStringLiteral("x.png"), QStringLiteral("../up")), QStringLiteral("foto_.._up.png"));
    EXPECT_TRUE(isBareFileName(photoNameFor(QStringLiteral("x.jpg"), QStringLiteral("a\\b/c"))));
}

// ---- the decoded-photo cache ------------------------------------------------

TEST_F(FilesTest, LoadPixelsCachesPerNameAndSide)
{
    addPhotoFile(QStringLiteral("foto_a.jpg"), encoded(halves(900, 600), "JPEG"));
    // 900 × 600 at the edit side: the height 600 × 640 / 900 = 426.67 is cut to 426.
    const std::optional<Pixels> edit = files_.loadPixels(QStringLiteral("foto_a.jpg"), kEditSide);
    EXPECT_TRUE(wellFormed(edit, 640, 426));
    const std::optional<Pixels> full = files_.loadPixels(QStringLiteral("foto_a.jpg"), kExportSide);
    // At the export side the photo stays 900 × 600, since pictures are never enlarged, and it
    // makes a second cache entry under the same name.
    EXPECT_TRUE(wellFormed(full, 900, 600));
    EXPECT_EQ(files_.cachedPictures(), 2u);

    // A hit needs no file and shares the decoded bytes.
    files_.deletePhoto(QStringLiteral("foto_a.jpg"));
    const std::optional<Pixels> again = files_.loadPixels(QStringLiteral("foto_a.jpg"), kEditSide);
    ASSERT_TRUE(again.has_value());
    // Equal bytes show that the hit returns the data decoded before the file was deleted.
    EXPECT_EQ(again->bytes(), edit->bytes());
    EXPECT_EQ(files_.cachedPictures(), 2u);
}

TEST_F(FilesTest, EighthPhotoEmptiesTheFullCache)
{
    // Heights 5 to 12 give every photo a distinct size, so a result's size tells which file it
    // came from.
    for (int i = 1; i <= 8; ++i)
        addPhotoFile(QStringLiteral("foto_%1.png").arg(i), encoded(halves(8, 4 + i), "PNG"));
    for (int i = 1; i <= 7; ++i) {
        ASSERT_TRUE(files_.loadPixels(QStringLiteral("foto_%1.png").arg(i), kEditSide).has_value());
        EXPECT_EQ(files_.cachedPictures(), std::size_t(i));
    }
    // Seven entries fill the cache; loading an eighth distinct one empties it and keeps only the
    // new entry.
    EXPECT_TRUE(wellFormed(files_.loadPixels(QStringLiteral("foto_8.png"), kEditSide), 8, 12));
    EXPECT_EQ(files_.cachedPictures(), 1u);
    // The emptied entries decode again from their files.
    EXPECT_TRUE(wellFormed(files_.loadPixels(QStringLiteral("foto_1.png"), kEditSide), 8, 5));
    EXPECT_EQ(files_.cachedPictures(), 2u);
}

TEST_F(FilesTest, UnreadablePhotosGiveNothingAndAreNotCached)
{
    const QuietCodecs quiet;
    const QByteArray jpeg = encoded(halves(40, 30), "JPEG");
    // A zero-byte file, text, a JPEG cut at 60 bytes, a PNG claiming a huge size, a folder with a
    // photo's name and a name with no file must all give nothing and add no cache entry.
    addPhotoFile(QStringLiteral("foto_empty.jpg"), {});
    addPhotoFile(QStringLiteral("foto_text.jpg"), "not a photo");
    addPhotoFile(QStringLiteral("foto_cut.jpg"), jpeg.left(60));
    addPhotoFile(QStringLiteral("foto_huge.png"), pngClaiming(60000, 60000));
    QDir(photos()).mkdir(QStringLiteral("foto_folder.jpg"));
    for (const QString& name : {QStringLiteral("foto_empty.jpg"), QStringLiteral("foto_text.jpg"),
                                QStringLiteral("foto_cut.jpg"), QStringLiteral("foto_huge.png"),
                                QStringLiteral("foto_folder.jpg"), QStringLiteral("foto_missing.jpg")})
        EXPECT_FALSE(files_.loadPixels(name, kEditSide).has_value()) << name.toStdString();
    EXPECT_EQ(files_.cachedPictures(), 0u);
}

TEST_F(FilesTest, LoadPixelsLaterAnswersOnTheInterfaceThreadAndCaches)
{
    addPhotoFile(QStringLiteral("foto_a.jpg"), encoded(halves(900, 600), "JPEG"));
    QObject receiver;
    std::vector<std::optional<Pixels>> answers;
    bool offThread = false;
    const auto keep = [&](std::optional<Pixels> pixels) {
        // Records any call made on a thread other than the receiver's, which is the test's own
        // thread.
        offThread = offThread || QThread::currentThread() != receiver.thread();
        answers.push_back(std::move(pixels));
    };

    files_.loadPixelsLater(QStringLiteral("foto_a.jpg"), kEditSide, &receiver, keep);
    files_.loadPixelsLater(QStringLiteral("foto_missing.jpg"), kEditSide, &receiver, keep);
    files_.loadPixelsLater(QStringLiteral("../foto_a.jpg"), kEditSide, &receiver, keep);
    // Nothing may arrive during the calls themselves, not even the refusal of the ../ name.
    EXPECT_TRUE(answers.empty());
    // Waits until all three answers have arrived; the checks below do not depend on their order.
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 3; }));
    EXPECT_FALSE(offThread);
    int decoded = 0;
    for (const auto& answer : answers)
        decoded += answer.has_value();
    // Only foto_a decodes; the missing file and the path name give nothing and are not cached.
    EXPECT_EQ(decoded, 1);
    EXPECT_EQ(files_.cachedPictures(), 1u);

    // A cached answer also comes later, never inside the call.
    answers.clear();
    files_.loadPixelsLater(QStringLiteral("foto_a.jpg"), kEditSide, &receiver, keep);
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 1; }));
    EXPECT_TRUE(wellFormed(answers.front(), 640, 426));
    // The later answer carries the same bytes that a direct load returns from the cache.
    EXPECT_EQ(answers.front()->bytes(), files_.loadPixels(QStringLiteral("foto_a.jpg"), kEditSide)->bytes());
}

// ---- the export folder ------------------------------------------------------

TEST_F(FilesTest, ExportDirDeletesOnlyExportedFiles)
{
    // The set-up mixes what cleanup must remove, .stl and .3mf files in any letter case and hidden
    // or not, with what it must keep. Kept are folders with those suffixes, files whose last
    // suffix differs and anything inside subfolders.
    QDir().mkpath(exports() + QStringLiteral("/sub"));
    QDir().mkpath(exports() + QStringLiteral("/folder.stl"));
    QDir().mkpath(exports() + QStringLiteral("/folder.3mf"));
    writeFile(exports() + QStringLiteral("/old.stl"), "solid");
    writeFile(exports() + QStringLiteral("/OLD_pole_x3.STL"), "solid");
    writeFile(exports() + QStringLiteral("/.hidden.Stl"), "solid");
    writeFile(exports() + QStringLiteral("/Older.3mf"), "PK");
    writeFile(exports() + QStringLiteral("/LOUD.3MF"), "PK");
    writeFile(exports() + QStringLiteral("/notes.txt"), "keep");
    writeFile(exports() + QStringLiteral("/model.stl.txt"), "keep");
    writeFile(exports() + QStringLiteral("/model.3mf.zip"), "keep");
    writeFile(exports() + QStringLiteral("/sub/inner.stl"), "keep");
    writeFile(exports() + QStringLiteral("/sub/inner.3mf"), "keep");

    // exportDir cleans the folder as it returns the path, so this one call triggers the deletions
    // checked below.
    EXPECT_EQ(files_.exportDir(), exports());
    EXPECT_EQ(entries(exports()),
              (QStringList{QStringLiteral("folder.3mf"), QStringLiteral("folder.stl"), QStringLiteral("model.3mf.zip"),
                           QStringLiteral("model.stl.txt"), QStringLiteral("notes.txt"), QStringLiteral("sub")}));
    EXPECT_EQ(entries(exports() + QStringLiteral("/sub")),
              (QStringList{QStringLiteral("inner.3mf"), QStringLiteral("inner.stl")}));
}

TEST_F(FilesTest, ExportDirIsCreatedWhenMissing)
{
    // The folder does not exist yet; exportDir must create it.
    EXPECT_FALSE(QFileInfo::exists(exports()));
    EXPECT_EQ(files_.exportDir(), exports());
    EXPECT_TRUE(QFileInfo(exports()).isDir());
}

// When "exportados" is a file, cleaning fails quietly and the export that
// follows fails with a reason instead of writing anywhere else.
TEST_F(FilesTest, ExportIntoAFolderThatIsAFileFailsWithAReason)
{
    QDir().mkpath(files_.dataFolder());
    // exportados is a plain file, so it can be neither cleaned nor created as a folder.
    writeFile(exports(), "I am a file");
    // The path is still returned, and the file's content is left as it was.
    const QString folder = files_.exportDir();
    EXPECT_EQ(readFile(exports()), QByteArray("I am a file"));

    Mesh mesh;
    mesh.box(0, 0, 0, 1, 1, 1);
    // Writing inside that path must fail with a message rather than write anywhere else.
    const std::optional<std::string> error = writeStl(mesh, (folder + QStringLiteral("/Vitrelle.stl")).toStdString());
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->empty());
}

// ---- handing files over -----------------------------------------------------

class DeliverTest : public FilesTest {
protected:
    // Writes `count` export files with distinct contents and lists them.
    QList<DeliveredFile> written(int count)
    {
        // exportDir runs first and deletes any STL files already there, so each call leaves only
        // the new batch in the export folder.
        const QString folder = files_.exportDir();
        QList<DeliveredFile> list;
        for (int i = 0; i < count; ++i) {
            const QString file = QStringLiteral("Lamp_part%1.stl").arg(i);
            writeFile(folder + QLatin1Char('/') + file, QByteArray("stl ") + QByteArray::number(i));
            list.push_back({folder + QLatin1Char('/') + file, file});
        }
        return list;
    }

    // The hand-over as the export takes it: the chooser, then the copies;
    // none and no error when the chooser was cancelled.
    FileAnswer deliver(const QList<DeliveredFile>& list)
    {
        std::optional<QString> chosen;
        bool answered = false;
        // The chooser gets the file count and the first file's name as its suggestion, with
        // nullptr as parent. The callback fires inside the call because FakeDialogs answers at
        // once.
        Files::chooseDestination(dialogs_, list.size(), list.isEmpty() ? QString() : list.front().file, nullptr,
                                 [&](std::optional<QString> path) {
                                     answered = true;
                                     chosen = std::move(path);
                                 });
        EXPECT_TRUE(answered) << "no answer";
        // Only a chosen path leads to copying; a cancel gives an answer with no value and no
        // error.
        return chosen ? Files::deliverTo(list, *chosen) : FileAnswer{};
    }

    FakeDialogs dialogs_;
};

TEST_F(DeliverTest, NoFilesAsksNothing)
{
    // With an empty list the callback must still fire, yet no chooser is shown.
    const FileAnswer answer = deliver({});
    EXPECT_FALSE(answer.value.has_value());
    EXPECT_TRUE(answer.error.isEmpty());
    EXPECT_EQ(dialogs_.opened, 0);
}

TEST_F(DeliverTest, OneFileGoesThroughTheSaveDialogWithStlAdded)
{
    const QList<DeliveredFile> list = written(1);
    const QString target = test::freshDir();
    // .stl is added unless the chosen name already ends in it in any letter case; model.stl.bak
    // ends in .bak, so it gains one. copy and copy.stl both land on copy.stl, the second replacing
    // the first.
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"copy", "copy.stl"},
        {"copy.stl", "copy.stl"},
        {"SHOUT.STL", "SHOUT.STL"},
        {"mixed.Stl", "mixed.Stl"},
        {"model.stl.bak", "model.stl.bak.stl"},
    };
    for (const auto& c : cases) {
        dialogs_.answer = target + QLatin1Char('/') + QString::fromUtf8(c.chosen);
        const FileAnswer answer = deliver(list);
        const QString expected = target + QLatin1Char('/') + QString::fromUtf8(c.expected);
        EXPECT_EQ(answer.value, expected) << c.chosen;
        EXPECT_EQ(readFile(expected), QByteArray("stl 0")) << c.chosen;
    }
    // One file is asked for through the save dialog, suggested under its own name with an STL-only
    // filter.
    EXPECT_EQ(dialogs_.asked, QStringLiteral("save"));
    EXPECT_EQ(dialogs_.suggestedName, QStringLiteral("Lamp_part0.stl"));
    EXPECT_EQ(dialogs_.filter.label, QStringLiteral("STL"));
    EXPECT_EQ(dialogs_.filter.extensions, QStringList{QStringLiteral("stl")});
}

// A 3MF package holds every part: it goes through the save dialog as one
// file, offered with its own name, and keeps its own suffix.
TEST_F(DeliverTest, OnePackageGoesThroughTheSaveDialogWith3mfAdded)
{
    const QString folder = files_.exportDir();
    const QString package = folder + QStringLiteral("/Hall.3mf");
    writeFile(package, "PK package");
    const QList<DeliveredFile> list{{package, QStringLiteral("Hall.3mf")}};
    const QString target = test::freshDir();
    // The same suffix rule with .3mf: lamp.stl is no 3MF name, so it becomes lamp.stl.3mf.
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {
        {"lamp", "lamp.3mf"},
        {"lamp.3mf", "lamp.3mf"},
        {"LAMP.3MF", "LAMP.3MF"},
        {"lamp.stl", "lamp.stl.3mf"},
    };
    for (const auto& c : cases) {
        dialogs_.answer = target + QLatin1Char('/') + QString::fromUtf8(c.chosen);
        const FileAnswer answer = deliver(list);
        const QString expected = target + QLatin1Char('/') + QString::fromUtf8(c.expected);
        EXPECT_EQ(answer.value, expected) << c.chosen;
        EXPECT_EQ(readFile(expected), QByteArray("PK package")) << c.chosen;
        EXPECT_EQ(dialogs_.asked, QStringLiteral("save")) << c.chosen;
        EXPECT_EQ(dialogs_.suggestedName, QStringLiteral("Hall.3mf"));
        EXPECT_EQ(dialogs_.filter.label, QStringLiteral("3MF"));
        EXPECT_EQ(dialogs_.filter.extensions, QStringList{QStringLiteral("3mf")});
    }
    EXPECT_EQ(entries(target).size(), 3); // lamp.3mf twice, LAMP.3MF, lamp.stl.3mf
}

TEST_F(DeliverTest, SeveralFilesGoIntoTheChosenFolderReplacingOldOnes)
{
    const QList<DeliveredFile> list = written(3);
    const QString target = test::freshDir();
    // The old file is longer than the new one; reading back exactly "stl 1" shows that no tail of
    // it is left.
    writeFile(target + QStringLiteral("/Lamp_part1.stl"), "older and longer than the new one");
    dialogs_.answer = target;
    const FileAnswer answer = deliver(list);
    // Several files ask for a folder instead of a file name.
    EXPECT_EQ(dialogs_.asked, QStringLiteral("folder"));
    EXPECT_EQ(answer.value, target);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(target + QStringLiteral("/Lamp_part%1.stl").arg(i)), QByteArray("stl ") + QByteArray::number(i));
    EXPECT_EQ(entries(target).size(), 3); // no temporary file left behind
}

TEST_F(DeliverTest, CancelledHandOverLeavesTheExportAlone)
{
    for (int count : {1, 2}) {
        const QList<DeliveredFile> list = written(count);
        // No answer means the chooser was cancelled.
        dialogs_.answer.reset();
        const FileAnswer answer = deliver(list);
        EXPECT_FALSE(answer.value.has_value());
        EXPECT_TRUE(answer.error.isEmpty());
        // The count matches only the current batch because written() cleaned out the previous one,
        // and cancelling removed nothing.
        EXPECT_EQ(entries(exports()).size(), count);
    }
}

TEST_F(DeliverTest, FolderThatIsAFileFails)
{
    const QList<DeliveredFile> list = written(2);
    // A path the user chose as a folder that is really a file: delivery fails with a reason and
    // leaves that file's content alone.
    const QString notAFolder = test::freshDir() + QStringLiteral("/plain");
    writeFile(notAFolder, "plain");
    dialogs_.answer = notAFolder;
    const FileAnswer answer = deliver(list);
    EXPECT_FALSE(answer.value.has_value());
    EXPECT_FALSE(answer.error.isEmpty());
    EXPECT_EQ(readFile(notAFolder), QByteArray("plain"));

    // A save path inside a file fails the same way.
    const QList<DeliveredFile> one = written(1);
    dialogs_.answer = notAFolder + QStringLiteral("/copy.stl");
    EXPECT_FALSE(deliver(one).error.isEmpty());
}

TEST_F(DeliverTest, FirstFailingCopyStopsAndEarlierCopiesStay)
{
    QList<DeliveredFile> list = written(3);
    // Removing the middle source makes its copy fail.
    QFile::remove(list[1].path);
    const QString target = test::freshDir();
    dialogs_.answer = target;
    const FileAnswer answer = deliver(list);
    EXPECT_FALSE(answer.value.has_value());
    EXPECT_TRUE(answer.error.contains(QStringLiteral("Lamp_part1.stl"))) << answer.error.toStdString();
    // Copies run in list order and stop at the first failure: part0 stays, part2 is never copied,
    // and the error names the missing file.
    EXPECT_EQ(entries(target), QStringList{QStringLiteral("Lamp_part0.stl")});
}

// Choosing the export folder itself, or the written file itself, must not
// destroy the files being handed over.
TEST_F(DeliverTest, HandingFilesOverOntoThemselvesKeepsThem)
{
    const QList<DeliveredFile> list = written(2);
    // The chosen folder is the export folder, so each copy's source and target are the same file.
    dialogs_.answer = exports();
    EXPECT_EQ(deliver(list).value, exports());
    EXPECT_EQ(readFile(list[0].path), QByteArray("stl 0"));
    EXPECT_EQ(readFile(list[1].path), QByteArray("stl 1"));

    const QList<DeliveredFile> one = {list[0]};
    // For one file the chosen save path is the file itself, and its content must survive.
    dialogs_.answer = list[0].path;
    EXPECT_EQ(deliver(one).value, list[0].path);
    EXPECT_EQ(readFile(list[0].path), QByteArray("stl 0"));
}

} // namespace
} // namespace vt
