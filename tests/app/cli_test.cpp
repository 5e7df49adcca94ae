// vitrelle-cli run as a process, as a maker's script would run it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtEndian>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <filesystem>

#include "app/app_state.h"
#include "app/files.h"
#include "core/build/design.h"
#include "core/params/json.h"
#include "core/photo/filament.h"
#include "support/solid_check.h"
#include "support/stl_read.h"
#include "support/three_mf_read.h"
#include "test_env.h"

namespace vt {
namespace {

// Result of one run of the command-line binary; status keeps its -1 default when the run timed out
// or did not end normally, so every status check in the tests fails on a hang or a crash instead
// of reading a stale code.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Runs the built binary with args and waits up to 120 s. An empty workingDir keeps the test's own
// directory and an empty locale keeps the inherited environment untouched; both are only applied
// when given.
CliRun cli(const QStringList& args, const QString& workingDir = {}, const QString& locale = {})
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    // With a locale given, LANGUAGE is removed and both LC_ALL and LANG are set to it, so the
    // child sees only this one locale and no language list left over from the machine running the
    // tests.
    if (!locale.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(VITRELLE_BINARY_DIR "/src/cli/vitrelle-cli"), args);
    // Closing standard input right after start means a child that reads from it gets end-of-file
    // at once instead of waiting for input that never comes.
    process.closeWriteChannel();
    // On a timeout the default CliRun is returned: status -1 and both streams empty. QProcess's
    // destructor then ends the child when process goes out of scope.
    if (!process.waitForFinished(120000))
        return {};
    // A crash counts as -1 even if exitCode holds some number; both streams are decoded as UTF-8,
    // so translated messages with accents compare correctly.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A 120 × 90 photo: a dark disc on white, so every kind finds a subject.
QString drawPhoto(const QString& dir, const QString& name = QStringLiteral("disc.png"))
{
    // Pixels whose squared distance from (60, 45) is below 30 × 30 = 900 turn dark grey. For
    // example (60, 15) sits exactly 30 away, 900 is not below 900, so it stays white; (60, 16) is
    // 29 away, 841, and turns dark.
    QImage image(120, 90, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x - 60) * (x - 60) + (y - 45) * (y - 45) < 30 * 30)
                image.setPixelColor(x, y, QColor(40, 40, 40));
    // QImage::save picks the format from the extension, so the default name gives a PNG; callers
    // can pass another name to place several photos in one folder.
    const QString path = dir + QLatin1Char('/') + name;
    image.save(path);
    return path;
}

// A 64 × 48 PNG that decodes well but carries an iCCP chunk naming an sRGB
// profile that libpng finds wrong, so that Qt's PNG reader passes libpng's
// warning on ("qt.gui.imageio: libpng warning: iCCP: …"), as it does for many
// an ordinary photo.
QString photoLibpngWarnsAbout(const QString& dir)
{
    // A plain valid PNG written by Qt itself is the starting point; only the inserted chunk below
    // makes it unusual, so decoding is expected to succeed.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(200, 150, 90));
    QByteArray png;
    {
        // The buffer lives in its own scope so it is closed and png holds the finished file before
        // any bytes are inserted into it.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // The CRC-32 that PNG chunks carry: start from all ones, process each byte bit by bit with the
    // reflected polynomial, invert at the end. 0u - (crc & 1u) is all ones when the low bit is set
    // and zero otherwise, so the polynomial is XORed in without a branch.
    const auto crc32 = [](const QByteArray& bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    // PNG stores chunk lengths and CRCs as 4-byte big-endian numbers; this turns a value into
    // exactly those four bytes.
    const auto bigEndian = [](quint32 value) {
        QByteArray out(4, '\0');
        qToBigEndian(value, out.data());
        return out;
    };
    // A profile header that claims its 132 bytes are a display profile in
    // RGB and holds nothing else.
    QByteArray profile(132, '\0');
    // The first four header bytes give the profile's size, set to 132 so it matches the whole
    // buffer.
    profile.replace(0, 4, bigEndian(132));
    // One 12-byte write fills three consecutive 4-byte header fields at once: device class, colour
    // space and connection space.
    profile.replace(12, 12, QByteArrayLiteral("mntrRGB XYZ "));
    // Offset 36 holds the profile file signature; without it a reader would reject the data
    // outright rather than only warn about it.
    profile.replace(36, 4, QByteArrayLiteral("acsp"));
    // An iCCP chunk is the type, the profile name, a zero ending the name, a zero byte naming the
    // compression method, then zlib data. qCompress puts a 4-byte length before its zlib stream,
    // which mid(4) drops.
    const QByteArray body = QByteArrayLiteral("iCCP") + QByteArrayLiteral("sRGB") + QByteArray(2, '\0')
                            + qCompress(profile).mid(4); // a bare zlib stream
    // The chunk's length counts only the data after the type, hence body.size() - 4, while the CRC
    // covers type and data together; that is why body begins with the type.
    const QByteArray chunk = bigEndian(quint32(body.size() - 4)) + body + bigEndian(crc32(body));
    // The signature is 8 bytes and IHDR takes 4 length + 4 type + 13 data + 4 CRC = 25 bytes, so
    // the new chunk lands at offset 33, before any PLTE or IDAT, where PNG requires an iCCP chunk
    // to be.
    png.insert(8 + 25, chunk); // right after the signature and IHDR
    const QString path = dir + QStringLiteral("/profiled.png");
    // The edited bytes are written out as they are; saving through QImage again would produce a
    // fresh file without the hand-made chunk.
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(png);
    return path;
}

// The third argument turns off exceptions: text that is not JSON, such as an error message on
// stdout, yields a discarded value, which the tests catch through is_object, is_discarded or a
// failed comparison rather than a thrown exception.
Json parseJson(const QString& text)
{
    return Json::parse(text.toStdString(), nullptr, false);
}

// The parameter is the kind's name, passed straight as the export command's second argument.
class CliExportsEveryKind : public ::testing::TestWithParam<const char*> {};

TEST_P(CliExportsEveryKind, FilesAreClosedSolidsAndTheJsonMatchesThem)
{
    // The output and the photo live in separate fresh folders, so the listing below sees only what
    // the export itself wrote.
    const QString out = test::freshDir();
    const QString photo = drawPhoto(test::freshDir());
    // --json turns standard output into one JSON report; the name's space shows up in file names
    // as an underscore, which the startsWith check below relies on.
    const CliRun run = cli({QStringLiteral("export"), QString::fromLatin1(GetParam()), QStringLiteral("--out"), out,
                         QStringLiteral("--photo"), photo, QStringLiteral("--preview"), QStringLiteral("--json"),
                         QStringLiteral("--name"), QStringLiteral("My Lamp"), QStringLiteral("--lang"),
                         QStringLiteral("en")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const Json result = parseJson(run.out);
    ASSERT_TRUE(result.is_object()) << run.out.toStdString();
    EXPECT_TRUE(result["error"].is_null());
    ASSERT_FALSE(result["parts"].empty());

    // Every reported file is removed from this listing; anything left at the end was written to
    // disk but never reported.
    QStringList written = QDir(out).entryList(QDir::Files);
    std::uint64_t bytes = 0;
    for (const Json& part : result["parts"]) {
        const QString file = QString::fromStdString(part["file"].get<std::string>());
        EXPECT_TRUE(file.startsWith(QStringLiteral("My_Lamp"))) << file.toStdString();
        EXPECT_EQ(QString::fromStdString(part["path"].get<std::string>()), out + QLatin1Char('/') + file);
        // removeOne fails both for a reported file that is not on disk and for a file reported
        // twice, since the second removal finds nothing.
        EXPECT_TRUE(written.removeOne(file)) << file.toStdString();
        const auto path = std::filesystem::path(part["path"].get<std::string>());
        // The sizes on disk are summed so the report's total "bytes" can be checked against them
        // after the loop.
        bytes += std::filesystem::file_size(path);
        const Mesh mesh = test::readStl(path);
        EXPECT_TRUE(test::isClosedSolid(mesh, test::EdgeRule::balanced)) << file.toStdString();
        EXPECT_TRUE(test::standsOnBed(mesh)) << file.toStdString();
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(result["bytes"].get<std::uint64_t>(), bytes);
}

// One test instance per kind, so a failure names the kind that broke.
INSTANTIATE_TEST_SUITE_P(Kinds, CliExportsEveryKind,
                         ::testing::Values("litho", "lamp", "figure", "fixture", "monument"));

TEST(Cli, ReportNamesTheFilesInTheChosenLanguage)
{
    const QString out = test::freshDir();
    // The fixture kind needs no photo; its report lists three parts, one of them the tube, each in
    // its own STL file.
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("fixture"), QStringLiteral("--out"), out,
                         QStringLiteral("--name"), QStringLiteral("Lamp"), QStringLiteral("--lang"),
                         QStringLiteral("en")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Part ready!")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("3 files were created, one per part:")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("• Tube: ")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Lamp_Base.stl")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Lamp_Head.stl")));
    // The tube's file carries more after "Lamp_Tube_x", so it is found by pattern and exactly one
    // must match.
    EXPECT_EQ(QDir(out).entryList({QStringLiteral("Lamp_Tube_x*.stl")}, QDir::Files).size(), 1);

    // The second run uses the lamp kind without --name, so the default file name is expected, and
    // the German report must not contain the English heading.
    const QString german = test::freshDir();
    const CliRun de = cli({QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--out"), german,
                        QStringLiteral("--preview"), QStringLiteral("--lang"), QStringLiteral("de")});
    ASSERT_EQ(de.status, 0) << de.err.toStdString();
    EXPECT_TRUE(QFile::exists(german + QStringLiteral("/Vitrelle.stl")));
    EXPECT_FALSE(de.out.contains(QStringLiteral("Part ready!")));
}

// What the decoding libraries say about a photo that reads well is not the
// user's business: only Vitrelle's own messages reach the terminal.
TEST(Cli, QtsImageReaderMessagesAreNotShown)
{
    const QString photo = photoLibpngWarnsAbout(test::freshDir());
    {
        // The photo does make Qt's reader talk in a program that lets it.
        static QStringList said;
        said.clear();
        // The handler is swapped in only around the decode and restored before the assertions,
        // since a failing ASSERT returns from the test at once and would otherwise leave it
        // installed.
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { said << m; });
        const QImage decoded(photo);
        qInstallMessageHandler(previous);
        ASSERT_FALSE(decoded.isNull());
        // This is the test's precondition: if Qt ever stops warning about this photo, the test
        // fails here instead of passing trivially at the empty-stderr check.
        ASSERT_TRUE(said.join(QLatin1Char('\n')).contains(QStringLiteral("libpng warning"))) << said.size();
    }
    const QString out = test::freshDir();
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("litho"), QStringLiteral("--out"), out,
                         QStringLiteral("--photo"), photo, QStringLiteral("--preview"), QStringLiteral("--lang"),
                         QStringLiteral("en")});
    EXPECT_EQ(run.status, 0);
    // Standard error must be entirely empty, not just free of the libpng text, so any other stray
    // message also fails the test.
    EXPECT_EQ(run.err.toStdString(), "");
    EXPECT_FALSE(QDir(out).entryList({QStringLiteral("*.stl")}, QDir::Files).isEmpty()) << run.out.toStdString();
}

// The program's exit status and where its messages go; the full tables of
// cases run in-process in cli_options_test.cpp.
TEST(Cli, BadInputGetsItsMessageAndStatus)
{
    const QString dir = test::freshDir();
    // A text file given a .jpg name: the extension promises a picture the contents do not hold.
    const QString text = dir + QStringLiteral("/notes.jpg");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // A regular file at a path where an output folder is expected, for the case that cannot create
    // its folder.
    const QString aFile = dir + QStringLiteral("/a_file");
    QFile(text).copy(aFile);
    const QString out = dir + QStringLiteral("/out");
    const auto writeText = [&](const char* name, const char* content) {
        const QString path = dir + QLatin1Char('/') + QString::fromUtf8(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    };
    const QString notJson = writeText("filaments.txt", "White, Cyan");
    // A lightPerMm value of 1.2 is above the 0.99 limit named in the expected message.
    const QString tooClear = writeText(
        "clear.json", R"([{"name": "White", "colour": "#FFFFFF", "lightPerMm": [0.5, 0.5, 1.2]}])");
    // The only filament here is red, so the colour card finds no white one.
    const QString noWhite = writeText(
        "dark.json", R"([{"name": "Red", "colour": "#C01010", "lightPerMm": [0.8, 0.03, 0.03]}])");

    struct Case {
        const char* name;
        QStringList args;
        int status;
        const char* message;
    };
    const QString f = QStringLiteral("--filaments");
    const QString colour = QStringLiteral("colorMode=color");
    const QString set = QStringLiteral("--set");
    const QString e = QStringLiteral("export");
    const QString o = QStringLiteral("--out");
    // Each case pairs arguments with an exit status and a fragment of the message. In this table 2
    // goes with bad arguments and options, 1 with inputs that fail to open or write, and 0 with
    // the usage text.
    const Case cases[] = {
        {"no command", {}, 0, "Usage"},
        {"unknown command", {QStringLiteral("print")}, 2, "unknown command"},
        {"unreadable photo", {e, QStringLiteral("litho"), o, out, QStringLiteral("--photo"), text, QStringLiteral("--lang"), QStringLiteral("en")}, 1, "The photo could not be opened. ("},
        {"out is a file", {e, QStringLiteral("lamp"), o, aFile, QStringLiteral("--lang"), QStringLiteral("en")}, 1, "The file could not be created. ("},
        {"bad size", {QStringLiteral("render"), QStringLiteral("lamp"), QStringLiteral("--png"), out + QStringLiteral(".png"), QStringLiteral("--size"), QStringLiteral("0x10")}, 2, "bad --size"},
        {"light per mm not a number", {e, QStringLiteral("litho"), o, out, QStringLiteral("--light-per-mm"), QStringLiteral("half")}, 2, "bad --light-per-mm"},
        {"test strip with a photo", {e, QStringLiteral("wedge"), o, out, QStringLiteral("--photo"), text}, 2, "takes no --photo"},
        {"test strip rendered", {QStringLiteral("render"), QStringLiteral("wedge"), QStringLiteral("--png"), out + QStringLiteral(".png")}, 2, "unknown kind: wedge"},
        {"filament file missing", {e, QStringLiteral("litho"), o, out, set, colour, f, dir + QStringLiteral("/none.json")}, 2, "cannot read --filaments"},
        {"filament file not JSON", {e, QStringLiteral("litho"), o, out, set, colour, f, notJson}, 2, "filaments.txt cannot be used ("},
        {"filament light above 0.99", {e, QStringLiteral("litho"), o, out, set, colour, f, tooClear}, 2, "lightPerMm holds 1.2"},
        {"no white filament", {e, QStringLiteral("colour-card"), o, out, f, noWhite}, 2, "white"},
        {"colour card with a photo", {e, QStringLiteral("colour-card"), o, out, QStringLiteral("--photo"), text}, 2, "takes no --photo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // The "no command" case exits 0 and prints its usage on standard output; every failing
        // case is checked on standard error.
        const QString said = c.status == 0 ? run.out : run.err;
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.message))) << said.toStdString();
        if (c.status != 0) {
            // Every failing case shares one out path, so a failure must leave it absent or empty;
            // a case that half-wrote files there would also fail every failing case after it.
            EXPECT_FALSE(QDir(out).exists() && !QDir(out).isEmpty());
        }
    }
}

// --mesh compact writes the same lithophane in a much smaller closed solid
// that stays within the tolerance of the full one's box; the default is the
// full grid.
TEST(Cli, CompactMeshIsAsked)
{
    const QString full = test::freshDir(), compact = test::freshDir();
    // Both runs differ only in the extra arguments: the default full grid against --mesh compact
    // with a 0.05 mm tolerance.
    const auto exportTo = [](const QString& out, const QStringList& extra) {
        return cli(QStringList{QStringLiteral("export"), QStringLiteral("litho"), QStringLiteral("--out"), out,
                               QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--json")} + extra);
    };
    const CliRun a = exportTo(full, {});
    const CliRun b = exportTo(compact, {QStringLiteral("--mesh"), QStringLiteral("compact"),
                                        QStringLiteral("--tolerance"), QStringLiteral("0.05")});
    ASSERT_EQ(a.status, 0) << a.err.toStdString();
    ASSERT_EQ(b.status, 0) << b.err.toStdString();
    const Json fullResult = parseJson(a.out), compactResult = parseJson(b.out);
    // The compact file must be under a quarter of the full one: with a full file of 4 000 000
    // bytes the compact one must stay below 1 000 000.
    EXPECT_LT(compactResult["bytes"].get<std::uint64_t>() * 4, fullResult["bytes"].get<std::uint64_t>());
    // The first entry of "files" is the single lithophane STL of each run.
    const Mesh fullMesh = test::readStl(fullResult["files"][0].get<std::string>());
    const Mesh compactMesh = test::readStl(compactResult["files"][0].get<std::string>());
    const auto closed = test::isClosedSolid(compactMesh);
    EXPECT_TRUE(closed) << closed.message();
    // Each of the six bounds must stay within 0.05 mm, the same tolerance the compact run was
    // given.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(compactMesh.bounds()[i], fullMesh.bounds()[i], 0.05) << "bound " << i;
}

// A 3MF export is one package holding every part: the JSON names the format
// and the one file, keeps the parts, and the package reads back with the
// parts' translated names and the design's name as typed, markup and all.
TEST(Cli, ThreeMfExportIsOnePackageReportedAsSuch)
{
    const QString out = test::freshDir();
    // The name mixes an ampersand, angle brackets, quotes and an emoji; the expected file name
    // Tom__Jerry_.3mf fits spaces turning into underscores and the other marks being dropped,
    // while the package title must keep the text exactly.
    const QString name = QStringLiteral("Tom & <Jerry> \"🌙\"");
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("fixture"), QStringLiteral("--out"), out,
                         QStringLiteral("--name"), name, QStringLiteral("--lang"), QStringLiteral("en"),
                         QStringLiteral("--preview"), QStringLiteral("--format"), QStringLiteral("3mf"),
                         QStringLiteral("--json")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const Json result = parseJson(run.out);
    ASSERT_TRUE(result.is_object()) << run.out.toStdString();
    const std::string path = (out + QStringLiteral("/Tom__Jerry_.3mf")).toStdString();
    EXPECT_EQ(result["format"], "3mf");
    EXPECT_EQ(result["files"], Json::array({path}));
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("Tom__Jerry_.3mf")});
    EXPECT_EQ(result["bytes"].get<std::uint64_t>(), std::filesystem::file_size(path));
    // Three parts, all pointing at the one package path; their keys are the internal base, pole
    // and head, while the package names them Base, Tube and Head in English.
    ASSERT_EQ(result["parts"].size(), 3u);
    std::vector<std::string> keys;
    for (const Json& part : result["parts"]) {
        EXPECT_EQ(part["path"], path);
        keys.push_back(part["part"].get<std::string>());
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"base", "pole", "head"}));

    const test::ThreeMfRead read = test::readThreeMf(path);
    ASSERT_EQ(read.objects.size(), 3u);
    EXPECT_EQ(read.objects[0].name, "Base");
    EXPECT_EQ(read.objects[1].name, "Tube");
    EXPECT_EQ(read.objects[2].name, "Head");
    // Build items: one each for base and head, plus one per copy of the pole, taken from the
    // second part's "copies".
    EXPECT_EQ(read.items.size(), 2 + result["parts"][1]["copies"].get<std::size_t>());

    // Qt's XML reader, a conforming one, gets the title back as it was typed.
    const std::vector<test::ZipEntry> entries = test::readZipEntries(path);
    const auto model = std::find_if(entries.begin(), entries.end(),
                                    [](const test::ZipEntry& e) { return e.name == "3D/3dmodel.model"; });
    ASSERT_NE(model, entries.end());
    // Qt's reader decodes entities such as &amp; and &lt;, so the title comes back as text that
    // can be compared with the name typed on the command line.
    QXmlStreamReader xml(QByteArray::fromStdString(model->bytes));
    QString title, modelNamespace;
    while (!xml.atEnd()) {
        // Only start elements matter; readElementText consumes the metadata element up to its end
        // tag.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QStringLiteral("model"))
            modelNamespace = xml.namespaceUri().toString();
        else if (xml.name() == QStringLiteral("metadata")
                 && xml.attributes().value(QStringLiteral("name")) == QStringLiteral("Title"))
            title = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, name);
    // The model element must sit in the 3MF core namespace, which 3MF readers use to recognise the
    // model.
    EXPECT_EQ(modelNamespace, QStringLiteral("http://schemas.microsoft.com/3dmanufacturing/core/2015/02"));

    // Without --json the one file is listed once and the report still lists the parts.
    const QString text = test::freshDir();
    const CliRun plain = cli({QStringLiteral("export"), QStringLiteral("fixture"), QStringLiteral("--out"), text,
                           QStringLiteral("--name"), QStringLiteral("Lamp"), QStringLiteral("--lang"),
                           QStringLiteral("en"), QStringLiteral("--preview"), QStringLiteral("--format"),
                           QStringLiteral("3mf")});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    // The one package appears exactly once in the plain report even though three parts share it.
    EXPECT_EQ(plain.out.count(QStringLiteral("Lamp.3mf")), 1) << plain.out.toStdString();
    EXPECT_TRUE(plain.out.contains(QStringLiteral("• Tube: ")));

    // A failure still says which format was asked for.
    const CliRun failed = cli({QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--out"),
                            QString::fromStdString(path), QStringLiteral("--format"), QStringLiteral("3mf"),
                            QStringLiteral("--json")});
    // The run fails because --out names the .3mf file written above, an existing file and not a
    // folder; the report must still be JSON with the asked format, no files and an error.
    EXPECT_EQ(failed.status, 1);
    const Json failure = parseJson(failed.out);
    EXPECT_EQ(failure["format"], "3mf") << failed.out.toStdString();
    EXPECT_EQ(failure["files"], Json::array());
    EXPECT_FALSE(failure["error"].is_null());
}

TEST(Cli, ARelativeOutputFolderIsReportedAsAnAbsolutePath)
{
    const QString dir = test::freshDir();
    // The relative folder "prints" is resolved against the working directory passed as the second
    // argument.
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--out"),
                            QStringLiteral("prints"), QStringLiteral("--preview"), QStringLiteral("--json")},
                           dir);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const std::string path = parseJson(run.out)["parts"][0]["path"].get<std::string>();
    // The expected path uses canonicalPath, so the reported path must also have symbolic links in
    // the temporary folder resolved, not just be made absolute.
    EXPECT_EQ(QString::fromStdString(path), QDir(dir).canonicalPath() + QStringLiteral("/prints/Vitrelle.stl"));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
}

TEST(Cli, WithoutLangTheSystemLanguageIsUsedWhenItIsOneOfTheFour)
{
    struct Case {
        const char* locale;
        const char* title;
    };
    // Each case gives the locale the child runs in and the first words its report must start with.
    const Case cases[] = {
        {"de_DE.UTF-8", "Teil fertig!"},
        {"it_IT.UTF-8", "Part ready!"}, // not an interface language: English, not the table's first column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // No --lang is passed, so the report's language can come only from the locale given to
        // cli.
        const CliRun run = cli({QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--out"),
                                test::freshDir(), QStringLiteral("--preview")},
                               {}, QString::fromLatin1(c.locale));
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        // startsWith checks that the report's very first line is the title in the expected
        // language.
        EXPECT_TRUE(run.out.startsWith(QString::fromUtf8(c.title))) << run.out.toStdString();
    }
}

TEST(Cli, MissingPhotoBuildsFromTheBlankImageAndSaysSo)
{
    const QString out = test::freshDir();
    // Without --photo the lithophane export must still succeed, and say on standard error that it
    // used a grey image.
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("litho"), QStringLiteral("--out"), out,
                         QStringLiteral("--preview")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("grey"))) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/Vitrelle.stl")));
}

TEST(Cli, SetAndParamsAreReadAsTheApplicationReadsThem)
{
    const QString dir = test::freshDir();
    const QString params = dir + QStringLiteral("/lamp.json");
    {
        QFile file(params);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // "diameter" holds a string where a number belongs; the comment below gives the fallback
        // width the bounds must show.
        file.write(R"({"height": 80, "diameter": "wide", "pattern": "grid"})");
    }
    // The --set values come after --params on the command line; base=none and wall=2 are applied
    // on top of the file's values.
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--out"), dir,
                         QStringLiteral("--preview"), QStringLiteral("--json"), QStringLiteral("--params"), params,
                         QStringLiteral("--set"), QStringLiteral("base=none"), QStringLiteral("--set"),
                         QStringLiteral("wall=2")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The bounds hold minimum x, y, z then maximum x, y, z, so height is bounds[5] - bounds[2] and
    // width bounds[3] - bounds[0].
    const Json bounds = parseJson(run.out)["parts"][0]["bounds"];
    // 80 mm high, and the ill-typed diameter falls back to its default of 120 mm.
    EXPECT_NEAR(bounds[5].get<double>() - bounds[2].get<double>(), 80, 1);
    EXPECT_NEAR(bounds[3].get<double>() - bounds[0].get<double>(), 120, 6);
}

TEST(Cli, RenderWritesThePictureTheViewerWouldShow)
{
    const QString dir = test::freshDir();
    const QString png = dir + QStringLiteral("/lamp.png");
    // --size is width×height, so 320x200 must give a picture of exactly that size.
    const CliRun run = cli({QStringLiteral("render"), QStringLiteral("lamp"), QStringLiteral("--png"), png,
                         QStringLiteral("--size"), QStringLiteral("320x200")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(320, 200));
    // The ivory model covers the centre; the corners keep the background.
    const QColor centre = image.pixelColor(160, 100);
    EXPECT_GT(centre.red(), 100);
    // A red channel below 40 in the top-left corner means the dark background shows there.
    EXPECT_LT(image.pixelColor(0, 0).red(), 40);
}

TEST(Cli, ExportWedgeWritesTheTestStripAndListsItsSteps)
{
    const QString out = test::freshDir();
    const CliRun json = cli({QStringLiteral("export"), QStringLiteral("wedge"), QStringLiteral("--out"), out,
                             QStringLiteral("--json")});
    ASSERT_EQ(json.status, 0) << json.err.toStdString();
    const Json report = parseJson(json.out);
    ASSERT_TRUE(report.is_object()) << json.out.toStdString();
    ASSERT_EQ(report["parts"].size(), 1u);
    // Eight steps of 0.4 mm each: 0.4, 0.8 and so on up to 3.2 mm at index 7.
    const std::vector<double> steps = report["steps"].get<std::vector<double>>();
    ASSERT_EQ(steps.size(), 8u);
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], 0.4 * double(i + 1), 1e-9) << i;
    EXPECT_TRUE(test::isClosedSolid(test::readStl(report["parts"][0]["path"].get<std::string>())));

    // The second run writes into the same folder in Spanish and checks only the report's text.
    const CliRun text = cli({QStringLiteral("export"), QStringLiteral("wedge"), QStringLiteral("--out"), out,
                             QStringLiteral("--lang"), QStringLiteral("es")});
    ASSERT_EQ(text.status, 0) << text.err.toStdString();
    // Either spelling of the strip's Spanish file name is accepted, with underscores or with
    // spaces.
    EXPECT_TRUE(text.out.contains(QStringLiteral("Tira_de_prueba.stl")) || text.out.contains(QStringLiteral("Tira de prueba.stl")))
        << text.out.toStdString();
    // Spanish formatting uses a decimal comma, so the steps read 0,4 mm and 0,8 mm.
    EXPECT_TRUE(text.out.contains(QStringLiteral("Escalones, según sus muescas: 1: 0,4 mm · 2: 0,8 mm")))
        << text.out.toStdString();
}

// A colour lithophane and the colour card in the user's filaments: one STL
// file per filament or one package, every part listed with its filament and
// the slot it goes in (the file's order), and the report saying the same.
TEST(Cli, ColourExportsListEveryFilamentWithItsSlot)
{
    const QString dir = test::freshDir();
    const QString filaments = dir + QStringLiteral("/filaments.json");
    {
        QFile file(filaments);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Red, Snow, Blue is the file's order, so they take slots 1, 2 and 3.
        file.write(R"([{"name": "Red", "colour": "#C01010", "lightPerMm": [0.8, 0.03, 0.03]},
                       {"name": "Snow", "colour": "#FAFAFA", "lightPerMm": [0.55, 0.55, 0.53]},
                       {"name": "Blue", "colour": "#1020C0", "lightPerMm": [0.04, 0.1, 0.85]}])");
    }
    const QString photo = drawPhoto(dir);
    struct Case {
        const char* name;
        QStringList args;
        std::vector<std::string> files;
    };
    const QString card = QStringLiteral("colour-card");
    const Case cases[] = {
        {"colour lithophane, STL", {QStringLiteral("litho"), QStringLiteral("--photo"), photo, QStringLiteral("--set"),
                                    QStringLiteral("colorMode=color"), QStringLiteral("--preview")},
         {"Vitrelle_Red.stl", "Vitrelle_Blue.stl", "Vitrelle_Snow.stl"}},
        {"colour lithophane, 3MF", {QStringLiteral("litho"), QStringLiteral("--photo"), photo, QStringLiteral("--set"),
                                    QStringLiteral("colorMode=color"), QStringLiteral("--preview"),
                                    QStringLiteral("--format"), QStringLiteral("3mf")},
         {"Vitrelle.3mf", "Vitrelle.3mf", "Vitrelle.3mf"}},
        {"colour card", {card, QStringLiteral("--name"), QStringLiteral("Card")}, {"Card_Red.stl", "Card_Blue.stl", "Card_Snow.stl"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes to a folder named after it with spaces turned to underscores, e.g.
        // "colour card" becomes "colour_card".
        const QString out = dir + QStringLiteral("/") + QString::fromUtf8(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        QStringList args{QStringLiteral("export")};
        args << c.args << QStringLiteral("--filaments") << filaments << QStringLiteral("--out") << out;
        const CliRun json = cli(args + QStringList{QStringLiteral("--json")});
        ASSERT_EQ(json.status, 0) << json.err.toStdString();
        const Json report = parseJson(json.out);
        ASSERT_EQ(report["parts"].size(), 3u) << json.out.toStdString();
        // Parts come in the order Red, Blue, Snow while their slots, 1, 3 and 2, follow the
        // filament file; a report sorted by slot would fail here.
        const std::vector<std::pair<std::string, int>> expected{{"Red", 1}, {"Blue", 3}, {"Snow", 2}};
        for (std::size_t i = 0; i < 3; ++i) {
            const Json& part = report["parts"][i];
            EXPECT_EQ(part["filament"], expected[i].first);
            EXPECT_EQ(part["slot"], expected[i].second);
            EXPECT_EQ(part["file"], c.files[i]);
        }
        // The same arguments without --json and in Spanish: the text report must list the slots in
        // slot order.
        const CliRun text = cli(args + QStringList{QStringLiteral("--lang"), QStringLiteral("es")});
        ASSERT_EQ(text.status, 0) << text.err.toStdString();
        const qsizetype first = text.out.indexOf(QStringLiteral("Ranura 1: Red")),
                        second = text.out.indexOf(QStringLiteral("Ranura 2: Snow")),
                        third = text.out.indexOf(QStringLiteral("Ranura 3: Blue"));
        // first >= 0 together with the strict ordering proves all three lines were found, as
        // second and third then exceed zero.
        EXPECT_TRUE(first >= 0 && first < second && second < third) << text.out.toStdString();
    }
}

TEST(Cli, LightPerMmShapesOnlyFilamentLithophanesAndIsClamped)
{
    const QString dir = test::freshDir();
    const QString photo = drawPhoto(dir);
    // Each run writes to its own folder named after model and percent, e.g. "filament20", and
    // returns the STL's bytes, or an empty array when no file was written.
    const auto exported = [&](const QString& model, const QString& percent) {
        const QString out = dir + QStringLiteral("/") + model + percent;
        const CliRun run = cli({QStringLiteral("export"), QStringLiteral("litho"), QStringLiteral("--photo"), photo,
                                QStringLiteral("--set"), QStringLiteral("toneModel=") + model, QStringLiteral("--preview"),
                                QStringLiteral("--light-per-mm"), percent, QStringLiteral("--out"), out});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QFile file(out + QStringLiteral("/Vitrelle.stl"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString linear = QStringLiteral("linear"), filament = QStringLiteral("filament");
    const QByteArray evenSteps = exported(linear, QStringLiteral("30"));
    ASSERT_FALSE(evenSteps.isEmpty());
    // The linear tone model ignores --light-per-mm, so 30 and 80 must give byte-identical files.
    EXPECT_EQ(exported(linear, QStringLiteral("80")), evenSteps) << "even steps print the same for every filament";
    const QByteArray dim = exported(filament, QStringLiteral("20"));
    EXPECT_NE(dim, evenSteps);
    // 5 % gives the same file as 20 %, so values below the range are raised to 20.
    EXPECT_EQ(exported(filament, QStringLiteral("5")), dim) << "below the range reads as 20 %";
    EXPECT_NE(exported(filament, QStringLiteral("80")), dim);
    // 90 % and 250 % give the same file, so 250 is lowered to a ceiling no higher than 90; 80 %
    // still differs from 20 %.
    EXPECT_EQ(exported(filament, QStringLiteral("90")), exported(filament, QStringLiteral("250")));
}

TEST(Cli, ExportsASavedDesignWithItsPhotoAndNeverWritesTheLibrary)
{
    Files files;
    const QString photo = drawPhoto(files.dir(QStringLiteral("fotos")), QStringLiteral("foto_cli.png"));
    ASSERT_TRUE(QFile::exists(photo));
    // The test writes the same store the child process reads, which the "list" run below confirms
    // by finding the design.
    const QString store = AppState::defaultStorePath();
    {
        std::unique_ptr<AppState> state = AppState::load(store, "en");
        // The design names its image by the bare file name written into the fotos folder above;
        // the crop keeps the middle of the photo.
        Design design = Design::fromJson(Json{{"id", "cli1"}, {"kind", "figure"}, {"name", "Disc"},
                                              {"image", "foto_cli.png"}, {"crop", {0.1, 0.1, 0.9, 0.9}}});
        state->saveDesign(design);
        // waitForSaves makes sure the store is fully written before AppState is destroyed and the
        // file is read below.
        state->waitForSaves();
    }
    QFile stored(store);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // A byte-for-byte snapshot of the store, compared after "list" and "export" to show neither
    // command wrote to it.
    const QByteArray before = stored.readAll();
    stored.close();

    const CliRun list = cli({QStringLiteral("list")});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains(QStringLiteral("cli1\tfigure\tDisc"))) << list.out.toStdString();

    const QString out = test::freshDir();
    // The saved design is picked by its name, and the output file is named after it.
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("--design"), QStringLiteral("Disc"),
                         QStringLiteral("--out"), out, QStringLiteral("--preview"), QStringLiteral("--json")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(parseJson(run.out)["parts"][0]["file"], "Disc.stl");

    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
}

// A saved colour lithophane is printed in the filaments saved with the
// library, as the editor prints it; --filaments still takes their place.
TEST(Cli, ASavedColourDesignTakesTheSavedFilaments)
{
    Files files;
    drawPhoto(files.dir(QStringLiteral("fotos")), QStringLiteral("foto_colour.png"));
    const QString store = AppState::defaultStorePath();
    {
        std::unique_ptr<AppState> state = AppState::load(store, "en");
        // The second default filament is renamed "Sky" so that an export using the saved filaments
        // can be told apart from one using the defaults.
        std::vector<Filament> saved = defaultFilaments();
        saved[1].name = "Sky";
        ASSERT_TRUE(state->setFilaments(saved));
        state->saveDesign(Design::fromJson(Json{{"id", "c1"}, {"kind", "litho"}, {"name", "Tinted"},
                                                {"image", "foto_colour.png"}, {"params", {{"colorMode", "color"}}}}));
        state->waitForSaves();
    }
    const auto filamentsOf = [](const CliRun& run) {
        const Json result = parseJson(run.out);
        std::vector<std::string> names;
        for (const Json& part : result["parts"])
            names.push_back(part.value("filament", ""));
        return names;
    };
    // The list ends with "--out", so appending a folder completes that option.
    const QStringList exportSaved{QStringLiteral("export"), QStringLiteral("--design"), QStringLiteral("Tinted"),
                                  QStringLiteral("--preview"), QStringLiteral("--json"), QStringLiteral("--out")};
    const CliRun run = cli(exportSaved + QStringList{test::freshDir()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const std::vector<std::string> used = filamentsOf(run);
    EXPECT_NE(std::find(used.begin(), used.end(), "Sky"), used.end()) << run.out.toStdString();

    const QString given = test::freshDir() + QStringLiteral("/filaments.json");
    QFile file(given);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(filamentsToJson(defaultFilaments()).dump()));
    file.close();
    // mid drops the trailing "--out" so --filaments can go in before a new --out and its folder.
    const CliRun chosen = cli(exportSaved.mid(0, exportSaved.size() - 1) +
                              QStringList{QStringLiteral("--filaments"), given, QStringLiteral("--out"), test::freshDir()});
    ASSERT_EQ(chosen.status, 0) << chosen.err.toStdString();
    const std::vector<std::string> named = filamentsOf(chosen);
    EXPECT_EQ(std::find(named.begin(), named.end(), "Sky"), named.end()) << chosen.out.toStdString();
    // Instead of "Sky", the default name of that filament must appear among the parts.
    EXPECT_NE(std::find(named.begin(), named.end(), defaultFilaments()[1].name), named.end());
}

// The lines of standard error without the program's prefix.
QStringList warningLines(const QString& err)
{
    QStringList lines;
    // The prefix "vitrelle-cli: " is 14 characters, hence mid(14); lines without it are kept whole
    // and empty lines are skipped.
    for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << (line.startsWith(QStringLiteral("vitrelle-cli: ")) ? line.mid(14) : line);
    return lines;
}

// What the command line changed or ignored is said once per fact on standard
// error; the export goes on and its status and JSON are what they would be.
TEST(Cli, WarningsGoToStandardErrorOnceEachAndLeaveTheStatus)
{
    const QString dir = test::freshDir();
    // The list ends with "--out" so each run below appends its own destination.
    const QStringList warned{QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--preview"),
                             QStringLiteral("--set"), QStringLiteral("ribs=99"), QStringLiteral("--set"),
                             QStringLiteral("widht=150"), QStringLiteral("--tolerance"), QStringLiteral("0.05"),
                             QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--json"),
                             QStringLiteral("--out")};
    // The exact order is checked: the tolerance warning comes first even though it is given after
    // both --set options; ribs 99 becomes 48, and the misspelled "widht" is ignored.
    const QStringList expected{
        QStringLiteral("--tolerance applies only with --mesh compact, so it is ignored"),
        QStringLiteral("--set ribs: 99 is outside 0 to 48, so 48 is used"),
        QStringLiteral("--set widht: the kind lamp has no such parameter, so it is ignored (see vitrelle-cli params "
                       "lamp)"),
    };
    const CliRun run = cli(warned + QStringList{dir + QStringLiteral("/out")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(warningLines(run.err), expected);
    // Even with warnings, standard output must still be one well-formed JSON document.
    EXPECT_FALSE(parseJson(run.out).is_discarded()) << run.out.toStdString();

    // ribs=12 lies inside 0 to 48, so this run must leave standard error empty.
    const CliRun plain = cli({QStringLiteral("export"), QStringLiteral("lamp"), QStringLiteral("--preview"),
                              QStringLiteral("--set"), QStringLiteral("ribs=12"), QStringLiteral("--out"),
                              dir + QStringLiteral("/plain")});
    ASSERT_EQ(plain.status, 0) << plain.err.toStdString();
    EXPECT_EQ(plain.err, QString()) << "nothing changed, nothing said";

    // A failing export keeps its status; the warnings still come first.
    QFile(dir + QStringLiteral("/a_file")).open(QIODevice::WriteOnly);
    // The empty file a_file, created just above, is given as the output folder, so the export
    // fails with status 1 after the same three warnings.
    const CliRun failed = cli(warned + QStringList{dir + QStringLiteral("/a_file")});
    EXPECT_EQ(failed.status, 1) << failed.err.toStdString();
    // Only the first three lines are compared; the lines after them hold the failure's own
    // message.
    EXPECT_EQ(warningLines(failed.err).mid(0, 3), expected);
}

// A photo far taller than wide stretches the lithophane past a metre: the
// export and the picture are made and the user is told.
TEST(Cli, APhotoThatMakesAPieceLongerThanAMetreIsSaidSo)
{
    const QString dir = test::freshDir();
    // 10 pixels wide and 400 tall, 40 times taller than wide; --crop full keeps the whole height.
    QImage tall(10, 400, QImage::Format_RGB32);
    tall.fill(QColor(90, 90, 90));
    const QString photo = dir + QStringLiteral("/tall.png");
    ASSERT_TRUE(tall.save(photo));
    const QStringList inputs{QStringLiteral("litho"), QStringLiteral("--photo"), photo, QStringLiteral("--crop"),
                             QStringLiteral("full"), QStringLiteral("--preview"), QStringLiteral("--lang"),
                             QStringLiteral("en")};
    struct Case {
        const char* name;
        QStringList args;
        const char* piece;
    };
    // The export's warning names the file it writes, the render's names the piece.
    const Case cases[] = {
        {"export", QStringList{QStringLiteral("export")} + inputs + QStringList{QStringLiteral("--out"), dir + QStringLiteral("/out")},
         "Vitrelle.stl comes out 48"},
        {"render", QStringList{QStringLiteral("render")} + inputs + QStringList{QStringLiteral("--png"), dir + QStringLiteral("/tall_view.png"), QStringLiteral("--size"), QStringLiteral("64x64")},
         "Lithophane comes out 48"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        const QStringList lines = warningLines(run.err);
        // Exactly one line on standard error: the length warning and nothing else.
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8(c.piece))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("more than 1 m"))) << lines[0].toStdString();
    }
    // The usual photo says nothing.
    const CliRun usual = cli({QStringLiteral("render"), QStringLiteral("litho"), QStringLiteral("--photo"),
                              drawPhoto(dir), QStringLiteral("--png"), dir + QStringLiteral("/usual.png"),
                              QStringLiteral("--size"), QStringLiteral("64x64")});
    EXPECT_EQ(usual.status, 0);
    EXPECT_EQ(usual.err, QString());
}

// The command line may run beside the window: a copy the library names as
// unsaved may be the window's photo being edited, so it is never removed.
TEST(Cli, NeverRemovesPhotoCopiesTheLibraryNamesAsUnsaved)
{
    Files files;
    // The copy is drawn into the fotos folder and recorded as unsaved before any design is saved.
    const QString copy = QStringLiteral("foto_cli2_1.png");
    drawPhoto(files.dir(QStringLiteral("fotos")), copy);
    const QString store = AppState::defaultStorePath();
    AppState::recordPhotoCopy(store, copy);
    {
        std::unique_ptr<AppState> state = AppState::load(store, "en");
        state->saveDesign(Design::fromJson(Json{{"id", "cli2"}, {"kind", "lamp"}, {"name", "Shade"}}));
        state->waitForSaves();
    }
    // Precondition: after loading, the library must report the copy as unsaved, or the test proves
    // nothing.
    ASSERT_FALSE(AppState::load(store, "en")->unsavedPhotosAtLoad().isEmpty());

    const CliRun list = cli({QStringLiteral("list")});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    const CliRun run = cli({QStringLiteral("export"), QStringLiteral("--design"), QStringLiteral("Shade"),
                            QStringLiteral("--out"), test::freshDir(), QStringLiteral("--preview")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    // After both "list" and "export", the copy must still be on disk and still recorded as
    // unsaved.
    EXPECT_TRUE(QFile::exists(files.imagePath(copy)));
    EXPECT_TRUE(AppState::load(store, "en")->unsavedPhotosAtLoad().contains(copy));
}

// A design of a kind only a newer version makes: listed with its stored kind
// and where it comes from, refused by export and render with a clear
// message, and the library left untouched.
TEST(Cli, ADesignOfANewerVersionIsListedButNeverBuilt)
{
    const QString store = AppState::defaultStorePath();
    // The stored text uses forms such as 2.50e2 and 2.00 and carries fields like "updated" and
    // "layers", so the list's JSON is compared by value with everything kept.
    const std::string vase = R"({"id":"v1","kind":"vase","name":"Tall vase","params":{"height":2.50e2},)"
                             R"("updated":"2031-05-04T10:00:00.000","layers":[1.0, 2.00]})";
    {
        // The store's folder is created first, since a fresh test environment may not have it yet.
        QDir().mkpath(QFileInfo(store).absolutePath());
        // Written straight through QSettings under kStateKey, so the store holds exactly this
        // text, untouched by any AppState code.
        QSettings settings(store, QSettings::IniFormat);
        settings.setValue(QLatin1String(kStateKey), QString::fromStdString(R"({"language":"en","designs":[)" + vase
                                                                            + "]}"));
    }
    QFile stored(store);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();

    const CliRun list = cli({QStringLiteral("list"), QStringLiteral("--lang"), QStringLiteral("en")});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    // The plain list gives id, kind and name separated by tabs, followed by the note about the
    // newer version.
    EXPECT_EQ(list.out, QStringLiteral("v1\tvase\tTall vase\tmade by a newer version\n"));
    const CliRun listJson = cli({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(listJson.status, 0) << listJson.err.toStdString();
    // The JSON list must hand back the stored design whole, compared as parsed values rather than
    // as text.
    EXPECT_EQ(parseJson(listJson.out)[0], Json::parse(vase));

    const QString out = test::freshDir();
    // Export picks the design by name and render by id; both must be refused with status 1.
    for (const QStringList& args :
         {QStringList{QStringLiteral("export"), QStringLiteral("--design"), QStringLiteral("Tall vase"),
                      QStringLiteral("--out"), out, QStringLiteral("--lang"), QStringLiteral("en")},
          QStringList{QStringLiteral("render"), QStringLiteral("--design"), QStringLiteral("v1"), QStringLiteral("--png"),
                      out + QStringLiteral("/v.png"), QStringLiteral("--lang"), QStringLiteral("en")}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 1) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("made by a newer version of Vitrelle"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("vase"))) << run.err.toStdString();
    }
    // Nothing may be written into the output folder by either refused command.
    EXPECT_TRUE(QDir(out).isEmpty());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
}

} // namespace
} // namespace vt
