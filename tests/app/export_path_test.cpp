// The export as the editor and the command line take it: real photo files in
// a temporary documents folder, real decoding threads and build jobs, real
// STL files, and choosers that answer from a script.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/editor/export_path.h"
#include "app/files.h"
#include "app/job_runner.h"
#include "core/build/design.h"
#include "support/image_fixtures.h"
#include "test_env.h"

namespace vt {
namespace {

// Save and folder choosers answering from a queue; an empty queue cancels.
class ScriptedChoosers : public FileDialogs {
public:
    // Answers for the open, save and folder choosers, taken from the front one per question.
    std::deque<QString> answers;
    // Counts the open, save and folder questions; replace questions are not counted here.
    int asked = 0;
    // Counts only folder questions, so the tests can tell a folder choice from a file choice.
    int folderAsked = 0;
    // The save dialog's last question.
    FileFilter saveFilter;
    // The name the save dialog offered last.
    QString suggestedName;

protected:
    void askOpenFile(const FileFilter&, ChosenPath answer) override { answer(next()); }
    void askSaveFile(const FileFilter& filter, const QString& suggested, ChosenPath answer) override
    {
        saveFilter = filter;
        suggestedName = suggested;
        answer(next());
    }
    void askFolder(ChosenPath answer) override
    {
        ++folderAsked;
        answer(next());
    }
    // Replace questions take nothing from `answers`; each is recorded and answered with
    // `replaceAnswer`.
    void askReplace(const QStringList& existing, std::function<void(bool)> answer) override
    {
        replaceAsked.push_back(existing);
        answer(replaceAnswer);
    }

public:
    // Every replace question's files, and the answer each gets.
    std::vector<QStringList> replaceAsked;
    // False by default, so existing files are kept unless a test says otherwise.
    bool replaceAnswer = false;

private:
    // An empty queue gives nullopt, which the export takes as the user cancelling the chooser.
    std::optional<QString> next()
    {
        ++asked;
        if (answers.empty())
            return std::nullopt;
        QString value = answers.front();
        answers.pop_front();
        return value;
    }
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    // Creates any missing parent folders first, so tests can write into paths that do not exist
    // yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed assertion here returns only from this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList stlFiles(const QString& folder)
{
    // Only `.stl` names, sorted, so other files and temporary names do not count.
    return QDir(folder).entryList({QStringLiteral("*.stl")}, QDir::Files, QDir::Name);
}

// The build request the last packageJob was given.
BuildRequest lastBuild;

// Writes what a 3MF export writes: one package for a floor lamp's three
// parts, each part named by it.
ExportResult packageJob(const BuildRequest& request)
{
    // Global, set by the job and read by the test after runToEnd has returned.
    lastBuild = request;
    const std::string file = request.base + ".3mf";
    // Written into the folder and under the base name the export gives the build, so the test sees
    // where the export sent it.
    const std::string path = request.dir + "/" + file;
    QFile out(QString::fromStdString(path));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(path + ": cannot write");
    // Only the opening bytes look like a ZIP file; the rest is plain text, enough for comparing
    // copies byte for byte.
    const QByteArray bytes = "PK\x03\x04 the parts";
    out.write(bytes);
    ExportResult result;
    result.bytes = std::uint64_t(bytes.size());
    // Every part gets the same path and file, which is how one package holding several parts shows
    // in the result.
    for (const char* key : {"base", "pole", "head"})
        result.parts.push_back({path, file, key, std::string(key) == "pole" ? 3 : 1, {-5, -5, 0, 5, 5, 40}});
    return result;
}

FileOptions fileOptions(MeshDetail mesh, double tolerance, FileFormat format)
{
    FileOptions options;
    options.mesh = mesh;
    options.tolerance = tolerance;
    options.format = format;
    return options;
}

class ExportPathTest : public ::testing::Test {
protected:
    // The editor's export folder inside the data folder; editor-way tests look for their files
    // here.
    QString exports() const { return files_.dataFolder() + QStringLiteral("/exportados"); }
    QString photoPath(const QString& name) const { return files_.dataFolder() + QStringLiteral("/fotos/") + name; }

    // A stored photo: a dark disc on white, w × h.
    void storePhoto(const QString& name, int w = 48, int h = 32)
    {
        QDir().mkpath(QFileInfo(photoPath(name)).absolutePath());
        QImage picture(w, h, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // Darkens the middle half in each direction: for 48 × 32, x runs 12 to 35 and y runs 8 to
        // 23.
        for (int y = h / 4; y < 3 * h / 4; ++y)
            for (int x = w / 4; x < 3 * w / 4; ++x)
                picture.setPixel(x, y, qRgb(40, 40, 40));
        ASSERT_TRUE(picture.save(photoPath(name), "PNG"));
    }

    static Design litho(const std::string& image = {})
    {
        return Design("d1", DesignKind::litho, {.name = "Garden", .image = image});
    }
    static Design lamp() { return Design("d2", DesignKind::lamp, {.name = "Lamp"}); }

    // The command line's way: into `folder`, at preview detail to stay quick.
    static ExportOptions intoFolder(const QString& folder)
    {
        // A folder and no `handOver`, so the export never asks the choosers.
        ExportOptions options;
        options.folder = QFile::encodeName(folder).toStdString();
        options.preview = true;
        return options;
    }
    // The editor's way: the export folder, stand-ins, the hand-over.
    ExportOptions editorWay(std::optional<PhotoStandIns> standIns = PhotoStandIns{})
    {
        // No folder: the export writes into the export folder, then hands over through the
        // scripted choosers.
        ExportOptions options;
        options.standIns = std::move(standIns);
        options.handOver = &choosers_;
        options.preview = true;
        return options;
    }

    ExportOutcome exportNow(Design design, ExportOptions options, std::optional<Pixels> photo = std::nullopt)
    {
        // runToEnd blocks until the export is over and returns its outcome directly, with no
        // receiver.
        return ExportPath(files_, jobs_).runToEnd(ExportRequest{std::move(design), Tr("en"), std::move(photo), {}},
                                                  std::move(options));
    }

    Files files_{test::freshDir()};
    JobRunner jobs_{2};
    ScriptedChoosers choosers_;
};

TEST_F(ExportPathTest, CommandLineWritesIntoItsFolderAndHandsNothingOver)
{
    // The `new/out` part does not exist yet, so the export must create the folder itself.
    const QString folder = test::freshDir() + QStringLiteral("/new/out");
    // A file already there is left as it was: this way does not clean the folder.
    writeAll(folder + QStringLiteral("/older.stl"), "kept");
    const ExportOutcome outcome = exportNow(litho(), intoFolder(folder), test::discOnWhite(48, 32, 24, 16, 10));
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    EXPECT_EQ(outcome.folder, QFile::encodeName(folder).toStdString());
    // No hand-over took place, so there is no destination.
    EXPECT_TRUE(outcome.destination.isEmpty());
    EXPECT_EQ(choosers_.asked, 0);
    EXPECT_EQ(stlFiles(folder), (QStringList{QStringLiteral("Garden.stl"), QStringLiteral("older.stl")}));
    EXPECT_EQ(readAll(folder + QStringLiteral("/older.stl")), QByteArray("kept"));
    ASSERT_EQ(outcome.result.parts.size(), 1u);
    // The reported byte count matches the file on disk.
    EXPECT_EQ(QFileInfo(QString::fromStdString(outcome.result.parts[0].path)).size(), qint64(outcome.result.bytes));
    ASSERT_TRUE(outcome.report);
    EXPECT_EQ(outcome.report->title, "Part ready!");
    EXPECT_EQ(outcome.report->tips, Tr("en")("tips_litho"));
}

TEST_F(ExportPathTest, EditorCleansTheExportFolderReloadsThePhotoAndHandsTheFileOver)
{
    storePhoto(QStringLiteral("foto_d1.png"));
    // Removed by the export, since the editor way clears its export folder before writing.
    writeAll(exports() + QStringLiteral("/Earlier.stl"), "earlier export");
    const QString target = test::freshDir() + QStringLiteral("/copy");
    // Given without an extension; the copy takes the name with `.stl` added.
    choosers_.answers = {target};
    // A stand-in unlike the stored photo: used, it would change the file.
    const ExportOutcome outcome =
        exportNow(litho("foto_d1.png"), editorWay(PhotoStandIns{test::plainPixels(8, 8, {0, 0, 0, 255}), {}}));
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    EXPECT_EQ(stlFiles(exports()), QStringList{QStringLiteral("Garden.stl")});
    EXPECT_EQ(outcome.destination, target + QStringLiteral(".stl"));
    const QByteArray written = readAll(exports() + QStringLiteral("/Garden.stl"));
    EXPECT_EQ(readAll(outcome.destination), written);

    // The same file as the photo decoded at that detail and given outright.
    const std::optional<Pixels> decoded = files_.loadPixels(QStringLiteral("foto_d1.png"), kEditSide);
    ASSERT_TRUE(decoded);
    const QString folder = test::freshDir();
    ASSERT_TRUE(exportNow(litho(), intoFolder(folder), decoded).ok());
    EXPECT_EQ(readAll(folder + QStringLiteral("/Garden.stl")), written);
}

TEST_F(ExportPathTest, TestStripLoadsNoPhotoAndReportsItsSteps)
{
    // The design names a photo that is not there: the strip needs none, so nothing fails.
    Design design = litho("missing.png");
    design.name = "Strip";
    const QString target = test::freshDir() + QStringLiteral("/strip");
    choosers_.answers = {target};
    ExportOptions options = editorWay(std::nullopt);
    const ExportOutcome outcome = ExportPath(files_, jobs_).runToEnd(
        ExportRequest{design, Tr("fr"), std::nullopt, std::nullopt, 0.3, true}, std::move(options));
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    EXPECT_EQ(stlFiles(exports()), QStringList{QStringLiteral("Strip.stl")});
    EXPECT_EQ(readAll(outcome.destination), readAll(exports() + QStringLiteral("/Strip.stl")));
    ASSERT_TRUE(outcome.report);
    EXPECT_EQ(outcome.report->tips, Tr("fr")("tips_wedge"));
    // A heading and the steps line, formatted with French decimal commas and a no-break space
    // before the colon.
    ASSERT_EQ(outcome.report->lines.size(), 2u);
    EXPECT_EQ(outcome.report->lines[1],
              "Marches, d’après leurs encoches\u00A0: 1: 0,4 mm · 2: 0,8 mm · 3: 1,2 mm · 4: 1,6 mm · 5: 2,0 mm · "
              "6: 2,4 mm · 7: 2,8 mm · 8: 3,2 mm.");
}

TEST_F(ExportPathTest, SeveralPartsGoIntoTheChosenFolder)
{
    const QString target = test::freshDir();
    // A folder answer, since several parts are copied into a folder rather than saved under one
    // name.
    choosers_.answers = {target};
    const ExportOutcome outcome = exportNow(Design("d3", DesignKind::fixture, {.name = "Floor"}), editorWay());
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    ASSERT_GE(outcome.result.parts.size(), 2u);
    EXPECT_EQ(outcome.destination, target);
    // The chosen folder ends up with the same `.stl` names as the export folder.
    EXPECT_EQ(stlFiles(target), stlFiles(exports()));
    ASSERT_TRUE(outcome.report);
    EXPECT_EQ(outcome.result.files().size(), outcome.result.parts.size()) << "one STL file per part";
    // One report line per part, plus the heading.
    EXPECT_EQ(outcome.report->lines.size(), outcome.result.parts.size() + 1);
}

// A package holds every part: it is handed over as the one file it is, and
// the report still lists the parts.
TEST_F(ExportPathTest, PackageOfSeveralPartsIsHandedOverAsOneFile)
{
    const QString target = test::freshDir() + QStringLiteral("/copy");
    choosers_.answers = {target};
    ExportOptions options = editorWay();
    // 3MF writes one package for all the parts.
    options.files.format = FileFormat::threeMf;
    const ExportOutcome outcome = exportNow(Design("d3", DesignKind::fixture, {.name = "Floor"}), std::move(options));
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    ASSERT_GE(outcome.result.parts.size(), 2u);
    const QString package = exports() + QStringLiteral("/Floor.3mf");
    EXPECT_EQ(outcome.result.files(), std::vector<std::string>{QFile::encodeName(package).toStdString()});
    // Exactly one question, a save dialog for the package.
    EXPECT_EQ(choosers_.asked, 1);
    EXPECT_NE(outcome.destination, target) << "one file is saved under a name, not copied into a folder";
    EXPECT_EQ(readAll(outcome.destination), readAll(package));
    ASSERT_TRUE(outcome.report);
    EXPECT_EQ(outcome.report->lines.size(), outcome.result.parts.size() + 2) << "the heading, the parts, the size";
}

// The file choices reach the build as they were given, whichever way the
// export is taken.
TEST_F(ExportPathTest, FileChoicesReachTheBuild)
{
    // The default options and three combinations, each tried both ways.
    const FileOptions choices[] = {
        FileOptions{},
        fileOptions(MeshDetail::compact, kDefaultTolerance, FileFormat::stl),
        fileOptions(MeshDetail::full, kDefaultTolerance, FileFormat::threeMf),
        fileOptions(MeshDetail::compact, 0.05, FileFormat::threeMf),
    };
    for (const FileOptions& files : choices) {
        for (const bool editor : {true, false}) {
            SCOPED_TRACE(std::string(editor ? "editor, " : "command line, ") + (files.mesh == MeshDetail::compact ? "compact, " : "full, ") +
                         std::to_string(files.tolerance) + (files.format == FileFormat::threeMf ? ", 3MF" : ", STL"));
            // Reset every round, since each editor round takes the answer; command-line rounds
            // leave it unused.
            choosers_.answers = {test::freshDir() + QStringLiteral("/Floor")};
            ExportOptions options = editor ? editorWay() : intoFolder(test::freshDir());
            options.files = files;
            // Cleared so a value left by the round before cannot satisfy the checks.
            lastBuild = {};
            const ExportOutcome outcome =
                ExportPath(files_, jobs_, &packageJob)
                    .runToEnd(ExportRequest{Design("d3", DesignKind::fixture, {.name = "Floor"}), Tr("en"), {}, {}},
                              std::move(options));
            ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
            EXPECT_EQ(lastBuild.files.mesh, files.mesh);
            EXPECT_EQ(lastBuild.files.tolerance, files.tolerance);
            EXPECT_EQ(lastBuild.files.format, files.format);
            EXPECT_EQ(lastBuild.kind, DesignKind::fixture);
            EXPECT_EQ(lastBuild.base, "Floor");
        }
    }
}

// One package for every part: the editor asks for one file, offers the
// package's own name with the 3MF filter, copies it once, and reports the
// parts as lying side by side in it.
TEST_F(ExportPathTest, OnePackageOfSeveralPartsIsHandedOverOnce)
{
    // A name with a space and no extension; the copy adds `.3mf`.
    const QString target = test::freshDir() + QStringLiteral("/Hall lamp");
    choosers_.answers = {target};
    ExportOptions options = editorWay();
    options.files = fileOptions(MeshDetail::compact, kDefaultTolerance, FileFormat::threeMf);
    const ExportOutcome outcome =
        ExportPath(files_, jobs_, &packageJob)
            .runToEnd(ExportRequest{Design("d3", DesignKind::fixture, {.name = "Floor"}), Tr("en"), {}, {}},
                      std::move(options));
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    EXPECT_EQ(choosers_.asked, 1);
    EXPECT_EQ(choosers_.folderAsked, 0);
    // The package's own file name is offered, not the chosen one.
    EXPECT_EQ(choosers_.suggestedName, QStringLiteral("Floor.3mf"));
    EXPECT_EQ(choosers_.saveFilter.label, QStringLiteral("3MF"));
    EXPECT_EQ(choosers_.saveFilter.extensions, QStringList{QStringLiteral("3mf")});
    EXPECT_EQ(outcome.destination, target + QStringLiteral(".3mf"));
    EXPECT_EQ(readAll(outcome.destination), readAll(exports() + QStringLiteral("/Floor.3mf")));
    // The folder holds just the one copy: nothing else was written beside it.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files), QStringList{QStringLiteral("Hall lamp.3mf")});
    ASSERT_TRUE(outcome.report);
    const Tr en("en");
    // The heading, one line for each of packageJob's three parts, and the size.
    ASSERT_EQ(outcome.report->lines.size(), 5u);
    EXPECT_EQ(outcome.report->lines.front(), en("export_parts_3mf", {{"n", "3"}}));
    // packageJob writes 14 bytes, which rounds to 0.0 MB.
    EXPECT_EQ(outcome.report->lines.back(), en("export_file_mb", {{"mb", "0.0"}}));
    EXPECT_EQ(outcome.report->slicer, en("open_in_slicer_3mf"));
}

// With the core's own 3MF writer: a fixture of several parts comes out as
// one package (a ZIP file) named by every part, handed over once.
TEST_F(ExportPathTest, RealPackageOfAFixtureIsOneZipHandedOverOnce)
{
    const QString target = test::freshDir() + QStringLiteral("/Floor");
    choosers_.answers = {target};
    ExportOptions options = editorWay();
    options.files.format = FileFormat::threeMf;
    const ExportOutcome outcome = exportNow(Design("d3", DesignKind::fixture, {.name = "Floor"}), std::move(options));
    // Checked before the end so a build error is printed with the failure.
    ASSERT_GE(outcome.result.parts.size(), 2u) << outcome.error;
    ASSERT_EQ(outcome.end, ExportEnd::done) << outcome.error;
    for (const ExportedPart& part : outcome.result.parts) {
        // Every part points at the one package.
        EXPECT_EQ(part.path, outcome.result.parts.front().path);
        EXPECT_EQ(part.file, "Floor.3mf");
    }
    EXPECT_EQ(choosers_.asked, 1);
    EXPECT_EQ(choosers_.folderAsked, 0);
    EXPECT_EQ(choosers_.saveFilter.label, QStringLiteral("3MF"));
    EXPECT_EQ(outcome.destination, target + QStringLiteral(".3mf"));
    const QByteArray package = readAll(outcome.destination);
    // The package opens with the ZIP local-file signature.
    EXPECT_TRUE(package.startsWith("PK\x03\x04"));
    EXPECT_EQ(package, readAll(QString::fromStdString(outcome.result.parts.front().path)));
    EXPECT_EQ(qint64(outcome.result.bytes), package.size());
    // The package replaces the separate STL files; none are left in the export folder.
    EXPECT_TRUE(stlFiles(exports()).isEmpty());
    ASSERT_TRUE(outcome.report);
    EXPECT_EQ(outcome.report->lines.front(),
              Tr("en")("export_parts_3mf", {{"n", std::to_string(outcome.result.parts.size())}}));
}

// With the core's own compact mesher: the same lithophane in a smaller
// file than the full grid's.
TEST_F(ExportPathTest, RealCompactMeshWritesASmallerFile)
{
    const Pixels photo = test::discOnWhite(48, 32, 24, 16, 10);
    const QString fullFolder = test::freshDir(), compactFolder = test::freshDir();
    const ExportOutcome full = exportNow(litho(), intoFolder(fullFolder), photo);
    ExportOptions options = intoFolder(compactFolder);
    options.files.mesh = MeshDetail::compact;
    const ExportOutcome compact = exportNow(litho(), std::move(options), photo);
    ASSERT_TRUE(full.ok()) << full.error;
    ASSERT_TRUE(compact.ok()) << compact.error;
    EXPECT_LT(compact.result.bytes, full.result.bytes);
    const QByteArray written = readAll(compactFolder + QStringLiteral("/Garden.stl"));
    // A binary STL is at least 84 bytes: an 80-byte header and a 4-byte triangle count.
    ASSERT_GE(written.size(), 84);
    // The reported size matches the file written.
    EXPECT_EQ(qint64(written.size()), qint64(compact.result.bytes));
}

// Every way an export can stop: how it ends, what it says, and that the
// `built` notice comes exactly once before the answer.
TEST_F(ExportPathTest, EachFailureEndsWithItsKindAndReason)
{
    const QString plainFile = test::freshDir() + QStringLiteral("/plain");
    // A plain file, used below where a folder is expected.
    writeAll(plainFile, "plain");
    const Pixels standIn = test::discOnWhite(48, 32, 24, 16, 10);

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<Design()> design;
        std::function<ExportOptions()> options;
        ExportEnd end;
        const char* messageKey;
        QString errorNames; // a text the reason must hold; empty: no reason at all
        bool filesWritten;
    };
    const QString unreadable = QStringLiteral("foto_broken.png");
    const Case cases[] = {
        {"photo unreadable, with a stand-in", [&] { writeAll(photoPath(unreadable), "not a picture"); },
         [&] { return litho(unreadable.toStdString()); }, [&] { return editorWay(PhotoStandIns{standIn, {}}); },
         ExportEnd::cancelled, "export_failed", {}, true},
        {"photo unreadable, no stand-in", [&] { writeAll(photoPath(unreadable), "not a picture"); },
         [&] { return litho(unreadable.toStdString()); }, [&] { return intoFolder(test::freshDir()); },
         ExportEnd::photoUnreadable, "photo_failed", photoPath(unreadable), false},
        {"chosen folder is a file", [] {}, [] { return lamp(); },
         [&] { return intoFolder(plainFile + QStringLiteral("/out")); }, ExportEnd::folderUnusable, "export_failed",
         plainFile, false},
        {"export folder is a file", [&] { writeAll(exports(), "in the way"); }, [] { return lamp(); },
         [&] { return editorWay(); }, ExportEnd::buildFailed, "export_failed", exports(), false},
        {"model cannot be built", [] {}, [] {
             Design broken = lamp();
             // Parameters given as a JSON array cannot be built; the error must name the
             // parameters.
             broken.params = Json::array();
             return broken;
         }, [&] { return editorWay(); }, ExportEnd::buildFailed, "export_failed", QStringLiteral("parameters"), false},
        {"hand-over cancelled", [] {}, [] { return lamp(); }, [&] { return editorWay(); }, ExportEnd::cancelled,
         "export_failed", {}, true},
        {"hand-over copy fails", [&] { choosers_.answers = {plainFile + QStringLiteral("/Lamp.stl")}; },
         [] { return lamp(); }, [&] { return editorWay(); }, ExportEnd::handOverFailed, "export_failed", plainFile,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The export folder may be a file or a folder left by the case before; both are removed.
        QFile::remove(exports());
        QDir(exports()).removeRecursively();
        // Clears the answers so a case hands over only if its `arrange` supplies an answer.
        choosers_.answers.clear();
        c.arrange();
        int built = 0;
        ExportOptions options = c.options();
        options.built = [&built] { ++built; };
        const ExportOutcome outcome = exportNow(c.design(), std::move(options));
        EXPECT_EQ(outcome.end, c.end) << outcome.error;
        EXPECT_STREQ(outcome.messageKey(), c.messageKey);
        // The `built` notice comes exactly once, however the export ends.
        EXPECT_EQ(built, 1);
        // No failure carries a report or a destination.
        EXPECT_FALSE(outcome.report);
        EXPECT_TRUE(outcome.destination.isEmpty());
        if (c.errorNames.isEmpty())
            EXPECT_EQ(outcome.error, "");
        else
            EXPECT_NE(outcome.error.find(c.errorNames.toStdString()), std::string::npos) << outcome.error;
        // Parts are listed exactly when files were written, and each one listed must exist.
        EXPECT_EQ(!outcome.result.parts.empty(), c.filesWritten);
        for (const ExportedPart& part : outcome.result.parts)
            EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(part.path))) << part.path;
    }
    // No case has changed plainFile.
    EXPECT_EQ(readAll(plainFile), QByteArray("plain"));
}

// A hand-over never replaces a file without asking. The save dialog asks
// about the very path it answers; the export asks about the name the copy
// really takes (the suffix added) and about every part a chosen folder
// already holds. Kept, they stay as they were and the export ends as a
// cancelled hand-over; replaced, they hold the new files.
TEST_F(ExportPathTest, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo)
{
    // The part files a fixture export writes, by name.
    const QString probe = test::freshDir();
    // A real editor-way fixture export into a probe folder, to learn the part file names.
    choosers_.answers = {probe};
    ASSERT_TRUE(exportNow(Design("d3", DesignKind::fixture, {.name = "Floor"}), editorWay()).ok());
    const QStringList partNames = stlFiles(probe);
    // At least three, since the last case uses the third name.
    ASSERT_GE(partNames.size(), 3);

    struct Case {
        const char* name;
        FileFormat format;
        QString chosen;         // the chooser's answer, under a fresh folder
        QStringList existing;   // files there already, under the same folder
        QStringList asked;      // the files the question names; empty: no question
    };
    // A name without an extension is asked about with `.3mf` added. A name with another extension
    // gets `.3mf` added after it. The exact `.3mf` name gets no second question after the save
    // dialog. A folder answer asks only about parts it already holds, never about notes.txt.
    const Case cases[] = {
        {"package named without its extension", FileFormat::threeMf, QStringLiteral("plain"),
         {QStringLiteral("plain.3mf")}, {QStringLiteral("plain.3mf")}},
        {"name with another extension", FileFormat::threeMf, QStringLiteral("plain.stl"),
         {QStringLiteral("plain.stl.3mf")}, {QStringLiteral("plain.stl.3mf")}},
        {"the exact name the save dialog asked about", FileFormat::threeMf, QStringLiteral("plain.3mf"),
         {QStringLiteral("plain.3mf")}, {}},
        {"parts into a folder holding two of them", FileFormat::stl, QString(),
         {partNames[0], partNames[2], QStringLiteral("notes.txt")}, {partNames[0], partNames[2]}},
    };
    for (const Case& c : cases) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (replace ? ", replaced" : ", kept"));
            const QString folder = test::freshDir();
            for (const QString& name : c.existing)
                writeAll(folder + QLatin1Char('/') + name, "mine");
            // An empty `chosen` answers the folder itself, the way several STL parts are handed
            // over.
            choosers_.answers = {c.chosen.isEmpty() ? folder : folder + QLatin1Char('/') + c.chosen};
            choosers_.replaceAsked.clear();
            choosers_.replaceAnswer = replace;
            ExportOptions options = editorWay();
            options.files.format = c.format;
            // The 3MF cases use packageJob, so there is one package to hand over.
            const ExportOutcome outcome = c.format == FileFormat::threeMf
                ? ExportPath(files_, jobs_, &packageJob)
                      .runToEnd(ExportRequest{Design("d3", DesignKind::fixture, {.name = "Floor"}), Tr("en"), {}, {}},
                                std::move(options))
                : exportNow(Design("d3", DesignKind::fixture, {.name = "Floor"}), std::move(options));

            QStringList asked;
            for (const QString& name : c.asked)
                asked << folder + QLatin1Char('/') + name;
            if (asked.isEmpty()) {
                EXPECT_TRUE(choosers_.replaceAsked.empty());
            } else {
                EXPECT_EQ(choosers_.replaceAsked, std::vector<QStringList>{asked});
            }
            // Files are written when the user replaces them, or when nothing needed asking.
            const bool written = replace || asked.isEmpty();
            EXPECT_EQ(outcome.end, written ? ExportEnd::done : ExportEnd::cancelled) << outcome.error;
            EXPECT_EQ(outcome.report.has_value(), written);
            for (const QString& name : c.existing) {
                const QByteArray now = readAll(folder + QLatin1Char('/') + name);
                // notes.txt is not a part, so it stays untouched even when the parts are replaced.
                if (written && name != QLatin1String("notes.txt")) {
                    EXPECT_NE(now, QByteArray("mine")) << name.toStdString();
                } else {
                    EXPECT_EQ(now, QByteArray("mine")) << name.toStdString();
                }
            }
            if (!written) {
                QStringList names = c.existing;
                names.sort();
                // When the user keeps the files, the folder holds only what was there before.
                EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), names) << "nothing was copied";
            }
        }
    }
}

// Where the stored photo cannot be read, the file is the one the stand-in
// makes when given as the photo.
TEST_F(ExportPathTest, StandInTakesTheUnreadablePhotosPlace)
{
    // A file under the photo's name that cannot be decoded.
    writeAll(photoPath(QStringLiteral("foto_gone.png")), "not a picture");
    const Pixels standIn = test::discOnWhite(48, 32, 24, 16, 10);
    const QString withStandIn = test::freshDir(), given = test::freshDir();
    ExportOptions options = intoFolder(withStandIn);
    options.standIns = PhotoStandIns{standIn, {}};
    ASSERT_TRUE(exportNow(litho("foto_gone.png"), std::move(options)).ok());
    ASSERT_TRUE(exportNow(litho(), intoFolder(given), standIn).ok());
    const QByteArray expected = readAll(given + QStringLiteral("/Garden.stl"));
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(readAll(withStandIn + QStringLiteral("/Garden.stl")), expected);
}

// The report says when a stand-in took the photo's place, in the language
// asked for at the end, and says nothing of it when the photo was there.
TEST_F(ExportPathTest, ReportSaysWhenTheStandInWasUsed)
{
    storePhoto(QStringLiteral("foto_here.png"));
    const Pixels standIn = test::discOnWhite(48, 32, 24, 16, 10);
    for (const bool gone : {false, true}) {
        for (const char* language : {"en", "de"}) {
            SCOPED_TRACE(std::string(gone ? "photo gone, " : "photo there, ") + language);
            ExportOptions options = intoFolder(test::freshDir());
            options.standIns = PhotoStandIns{standIn, {}};
            // Asked for at the end, so the report's language is the one this returns then.
            options.reportLanguage = [language] { return Tr(language); };
            const ExportOutcome outcome =
                exportNow(litho(gone ? "foto_gone.png" : "foto_here.png"), std::move(options));
            ASSERT_TRUE(outcome.ok()) << outcome.error;
            EXPECT_EQ(outcome.standIn, gone);
            ASSERT_TRUE(outcome.report);
            EXPECT_EQ(outcome.report->title, Tr(language)("export_done"));
            const std::vector<std::string>& lines = outcome.report->lines;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), Tr(language)("export_stand_in")), gone ? 1 : 0);
        }
    }
}

// A screen that closes mid-export hears nothing, but the files it asked for
// are still written in full.
TEST_F(ExportPathTest, ReceiverGoneDropsTheAnswerButTheFilesAreWritten)
{
    auto receiver = std::make_unique<QObject>();
    bool answered = false, built = false;
    ExportOptions options = editorWay();
    options.built = [&built] { built = true; };
    ExportPath(files_, jobs_).run(ExportRequest{lamp(), Tr("en"), {}, {}}, std::move(options), receiver.get(),
                                  [&answered](const ExportOutcome&) { answered = true; });
    // The receiver is destroyed before the answer can be delivered.
    receiver.reset();
    jobs_.waitUntilIdle();
    // A predicate that is never true, so this just waits 200 ms, giving late events time to
    // arrive.
    test::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(answered);
    // The `built` notice is dropped together with the answer.
    EXPECT_FALSE(built);
    // No chooser was asked, so the hand-over was skipped.
    EXPECT_EQ(choosers_.asked, 0);
    // The build still finished its file in the export folder.
    EXPECT_EQ(stlFiles(exports()), QStringList{QStringLiteral("Lamp.stl")});
}

} // namespace
} // namespace vt
