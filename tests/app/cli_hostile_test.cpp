// vitrelle-cli given what an attacker or an accident gives it: pipes, devices
// and other formats where photos and parameter files are expected, names that
// are not UTF-8, links at the output's name. Every run must end at once with
// the file or photo error, never hang.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "app/app_state.h"
#include "app/test_env.h"
#include "core/params/json.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

// Holds the outcome of one child process. A default-built value, as returned for a killed run, has
// status -1 and empty streams, so a hang fails every status check without a separate flag.
struct CliRun {
    int status = -1; // -1: did not finish in time (killed) or crashed
    std::string out;
    std::string err;
};

// The path comes from the VITRELLE_BINARY_DIR macro given at build time. runCli and the
// shell-driven tests start this one binary.
const QString kCli = QStringLiteral(VITRELLE_BINARY_DIR "/src/cli/vitrelle-cli");

// Runs one process with its own environment and returns its exit code with stdout and stderr. The
// arguments go through QString::fromStdString as UTF-8, so tests that need raw bytes other than
// UTF-8 go through /bin/sh instead.
CliRun runProgram(const QString& program, const std::vector<std::string>& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromStdString(arg);
    process.start(program, arguments);
    // Closing stdin gives the child end of file at once, so a command that reads stdin ends
    // instead of waiting out the 20-second limit.
    process.closeWriteChannel();
    // A run that blocks is killed: the failure shows, the suite goes on.
    if (!process.waitForFinished(20000)) {
        process.kill();
        // Waits for the killed child to end before the QProcess leaves scope. The run then counts
        // as status -1.
        process.waitForFinished();
        return {};
    }
    // An exit code is used only for a normal exit. A crash maps to -1 like a timeout, so the two
    // are told apart only by what err holds. Both streams are read once the process has ended.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

// Runs the built vitrelle-cli. Most tests pass a Home's env() so the run sees only that home.
CliRun runCli(const std::vector<std::string>& args,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    return runProgram(kCli, args, env);
}

// A home of its own for one run: settings and documents folders inside it.
struct Home {
    // A default member initializer, so every Home constructed gets a new folder. The `const Home
    // home;` inside a loop thus gives each case a store of its own.
    fs::path dir = fs::path(test::freshDir().toStdString());
    // This is the ini file that storeLibrary writes, under the config folder that env() names in
    // XDG_CONFIG_HOME. The CLI runs in these tests are expected to read it from there.
    fs::path store() const { return dir / "config" / "Vitrelle" / "Vitrelle.ini"; }
    fs::path documents() const { return dir / "Documents"; }

    // Points HOME, XDG_CONFIG_HOME and XDG_DOCUMENTS_DIR into dir, so a run touches none of the
    // user's real settings or documents. LANG and LC_ALL are fixed so handling of text and bytes
    // does not depend on the machine's locale.
    QProcessEnvironment env() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), QString::fromStdString(dir.string()));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((dir / "config").string()));
        env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), QString::fromStdString(documents().string()));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // Stores `value` as the library's text, as the application would.
    void storeLibrary(const QVariant& value) const
    {
        // QSettings cannot write the ini file into folders that do not exist, so they are made
        // first.
        fs::create_directories(store().parent_path());
        QSettings settings(QString::fromStdString(store().string()), QSettings::IniFormat);
        // The value is stored under the application's state key as whatever QVariant the case
        // gives. Text that is not JSON, or not JSON of the expected shape, can be stored this way.
        settings.setValue(QLatin1String(kStateKey), value);
        // Writes the file before the function returns, so the CLI process started next sees it.
        settings.sync();
    }
};

Json parsedJson(const std::string& text)
{
    // With the third argument false, bad text yields a value that is not an object instead of an
    // exception. The is_object checks then fail and print the raw output.
    return Json::parse(text, nullptr, false);
}

fs::path freshPath()
{
    return fs::path(test::freshDir().toStdString());
}

// Draws a 60x40 white picture with a dark 20x20 square. It is saved under a plain staging name and
// then renamed, because the target name may hold bytes that are not UTF-8. QString::fromStdString
// would alter those bytes, while fs::rename keeps them. Calls for the same folder overwrite the
// same staging file.
std::string drawPhoto(const fs::path& path)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(40, 40, 40));
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function returning void.
    EXPECT_TRUE(image.save(QString::fromStdString((path.parent_path() / "staging.png").string()), "PNG"));
    fs::rename(path.parent_path() / "staging.png", path);
    return path.string();
}

TEST(CliHostile, WhatIsNotARegularFileFailsAtOnce)
{
    // Each case gives an input that is not a regular file, with the exit status and the part of
    // stderr it must produce. Photo errors exit with 1 and --params errors with 2.
    const fs::path dir = freshPath();
    const std::string pipe = (dir / "pipe.png").string();
    // No writer ever opens this pipe, so a plain open for reading would block. The test relies on
    // the file type being checked first, and the 20-second limit turns a hang into status -1.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string photo = drawPhoto(dir / "photo.png");
    const std::string out = (dir / "out").string();
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {"pipe as photo", {"export", "litho", "--photo", pipe, "--out", out, "--lang", "en"}, 1,
         "The photo could not be opened. (" + pipe + ": not a regular file)"},
        {"pipe as second photo",
         {"export", "monument", "--set", "mode=twoPhotos", "--photo", photo, "--photo2", pipe, "--out", out, "--lang",
          "en"},
         1, "(" + pipe + ": not a regular file)"},
        {"pipe as parameters", {"export", "lamp", "--params", pipe, "--out", out}, 2,
         "cannot read --params " + pipe + " (not a regular file)"},
        {"endless device as parameters", {"export", "lamp", "--params", "/dev/zero", "--out", out}, 2,
         "cannot read --params /dev/zero (not a regular file)"},
        {"folder as photo", {"export", "litho", "--photo", dir.string(), "--out", out, "--lang", "en"}, 1,
         "(" + dir.string() + ": Is a directory)"},
    };
    // All cases share one out path. Because each case checks that out was never made, a folder
    // left by one failed case also fails the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out)) << "nothing is written after a failed input";
    }
}

TEST(CliHostile, ParameterFileIsReadUpToAFewMegabytes)
{
    const fs::path dir = freshPath();
    const fs::path nul = dir / "zeros.json";
    {
        // The scope closes the stream, so all 5 blocks are on disk before the CLI runs.
        std::ofstream file(nul, std::ios::binary);
        const std::string block(1 << 20, '\0');
        // 5 blocks of 1 << 20 NUL bytes give 5,242,880 bytes, above the 4 MB named in the message.
        // The content is not JSON either, so the size reason can only appear if size is checked
        // before parsing.
        for (int i = 0; i < 5; ++i)
            file << block;
    }
    const CliRun run = runCli({"export", "lamp", "--params", nul.string(), "--out", (dir / "out").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot read --params " + nul.string() + " (larger than 4 MB)"), std::string::npos)
        << run.err;
}

TEST(CliHostile, PhotoInAnotherFormatIsRefusedWhateverItsName)
{
    const fs::path dir = freshPath();
    // The SVG's image href points at this real picture. A reader that followed the reference would
    // find a valid photo, yet the run must still be refused because the file is not one of the
    // listed formats, whatever its .jpg name.
    const std::string secret = drawPhoto(dir / "secret.png");
    const fs::path svg = dir / "photo.jpg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40"><image href=")" << secret
                       << R"(" width="60" height="40"/></svg>)";
    const fs::path out = dir / "out";
    const CliRun run = runCli({"export", "litho", "--photo", svg.string(), "--out", out.string(), "--lang", "en"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The photo could not be opened. (" + svg.string() + ": not a JPEG, PNG, WebP, BMP or GIF picture that can be read)"),
              std::string::npos)
        << run.err;
    // A refused photo leaves no output folder.
    EXPECT_FALSE(fs::exists(out));
}

TEST(CliHostile, PhotoWhoseNameIsNotUtf8Opens)
{
    const fs::path dir = freshPath();
    drawPhoto(dir / std::string("gr\xfc\xdf.png")); // Latin-1 bytes
    const fs::path out = dir / "out";
    // Qt passes arguments as UTF-8; the shell hands the name over byte for byte.
    const CliRun run = runProgram(QStringLiteral("/bin/sh"),
                               {"-c", "exec \"$0\" export litho --photo \"$1/$(printf 'gr\\374\\337.png')\" --out \"$1/out\" --preview",
                                kCli.toStdString(), dir.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // Without --name, the file is expected at Vitrelle.stl inside the output folder.
    EXPECT_TRUE(fs::is_regular_file(out / "Vitrelle.stl"));
}

TEST(CliHostile, RenderReplacesALinkAtItsNameInsteadOfWritingThroughIt)
{
    const fs::path dir = freshPath();
    std::ofstream(dir / "elsewhere.txt") << "keep me";
    // view.png is a link to a text file. Render must put a new regular file in the link's place
    // and leave the target's text as it was.
    fs::create_symlink(dir / "elsewhere.txt", dir / "view.png");
    const CliRun run = runCli({"render", "lamp", "--png", (dir / "view.png").string(), "--size", "64x48"});
    ASSERT_EQ(run.status, 0) << run.err;
    // symlink_status does not follow links, so regular here means the link itself was replaced.
    EXPECT_EQ(fs::symlink_status(dir / "view.png").type(), fs::file_type::regular);
    EXPECT_FALSE(QImage(QString::fromStdString((dir / "view.png").string())).isNull());
    std::ifstream kept(dir / "elsewhere.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

// ---- the stored library ------------------------------------------------------

TEST(CliHostile, LibraryThatCannotBeReadIsSaidSoWithStatusOne)
{
    // The valid library text. Its first 30 characters end inside the object, which gives the
    // cut-off case.
    const std::string good = R"({"language":"en","designs":[{"id":"a1","kind":"lamp","name":"Lamp"}]})";
    const struct {
        const char* name;
        // A std::function, so a case can either store a value or make the store path a folder.
        std::function<void(const Home&)> store;
    } cases[] = {
        {"cut off", [&](const Home& h) { h.storeLibrary(QString::fromStdString(good.substr(0, 30))); }},
        {"random bytes", [](const Home& h) { h.storeLibrary(QString::fromLatin1("\x01\x7f\xe9 garbage")); }},
        {"not an object", [](const Home& h) { h.storeLibrary(QStringLiteral("[1,2,3]")); }},
        {"designs not a list", [](const Home& h) { h.storeLibrary(QStringLiteral(R"({"designs":{"id":"a1"}})")); }},
        {"store is a folder", [](const Home& h) { fs::create_directories(h.store()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new Home per case keeps one case's store from leaking into the next.
        const Home home;
        c.store(home);
        const CliRun list = runCli({"list"}, home.env());
        EXPECT_EQ(list.status, 1) << list.err;
        EXPECT_NE(list.err.find("the saved library cannot be read"), std::string::npos) << list.err;
        // On failure, plain list writes nothing to stdout, only the reason to stderr.
        EXPECT_EQ(list.out, "");

        const CliRun listJson = runCli({"list", "--json"}, home.env());
        EXPECT_EQ(listJson.status, 1) << listJson.err;
        // With --json, stdout stays an object carrying an error member even when the library
        // cannot be read.
        EXPECT_TRUE(parsedJson(listJson.out).contains("error")) << listJson.out;

        const fs::path out = home.dir / "out";
        // Lamp exists in the valid text. With an unreadable library, the run must stop with status
        // 1 and the library reason, not the status 2 given for a missing design below.
        const CliRun exported = runCli({"export", "--design", "Lamp", "--out", out.string()}, home.env());
        EXPECT_EQ(exported.status, 1) << exported.err;
        EXPECT_NE(exported.err.find("the saved library cannot be read"), std::string::npos) << exported.err;
        EXPECT_FALSE(fs::exists(out));
    }

    // A readable library without the design stays a usage error.
    const Home home;
    home.storeLibrary(QString::fromStdString(good));
    const CliRun missing = runCli({"export", "--design", "Other", "--out", (home.dir / "out").string()}, home.env());
    EXPECT_EQ(missing.status, 2) << missing.err;
    EXPECT_NE(missing.err.find("no saved design"), std::string::npos) << missing.err;
}

// An unreadable value of more than half the read limit is kept aside without
// doubling the store past it: after a start that saved nothing, the next
// start still reads the store, saves, and the command line lists the library.
TEST(CliHostile, LargeUnreadableValueKeptAsideLeavesTheLibraryUsable)
{
    const Home home;
    const QString store = QString::fromStdString(home.store().string());
    // The QString has kMaxStoreBytes / 2 + 1 MiB characters, more than half the limit. A store
    // holding both this value and a copy kept aside would pass the limit.
    const QString junk(kMaxStoreBytes / 2 + 1024 * 1024, QLatin1Char('x'));
    home.storeLibrary(junk);
    {
        // The scope ends the first AppState before the store's size is measured.
        const auto state = AppState::load(store, "en");
        EXPECT_TRUE(state->libraryUnreadable());
    }
    // The store file stays below the limit, so the junk was moved aside rather than copied next to
    // itself.
    EXPECT_LT(QFileInfo(store).size(), kMaxStoreBytes) << "the store itself stays readable";
    ASSERT_EQ(AppState::asideFiles(store).size(), 1);
    {
        const auto state = AppState::load(store, "en");
        EXPECT_FALSE(state->storageFailed());
        std::vector<bool> finished;
        // saveDesign reports through the saveFinished signal. Each result is collected, and the
        // test waits up to 120 s for the first.
        QObject::connect(state.get(), &AppState::saveFinished, [&](bool ok) { finished.push_back(ok); });
        state->saveDesign(Design::fromJson(Json{{"id", "a1"}, {"kind", "lamp"}, {"name", "Lamp"}}));
        ASSERT_TRUE(test::waitUntil([&] { return !finished.empty(); }, 120000));
        EXPECT_EQ(finished, std::vector<bool>{true}) << "the design is stored";
    }
    // The aside file holds the junk unchanged, under the same key.
    EXPECT_EQ(QSettings(AppState::asideFiles(store).front(), QSettings::IniFormat).value(QLatin1String(kStateKey)),
              QVariant(junk));
    const CliRun list = runCli({"list"}, home.env());
    EXPECT_EQ(list.status, 0) << list.err;
    // list prints id, kind and name separated by tabs, one row per design, each ending in a
    // newline.
    EXPECT_EQ(list.out, "a1\tlamp\tLamp\n");
}

// A name is one field of one row: a newline or tab in it must not forge rows
// or columns, nor an escape sequence reach the terminal.
TEST(CliHostile, ListShowsControlCharactersInNamesEscaped)
{
    const Home home;
    const Json library = {
        {"language", "en"},
        {"designs",
         Json::array({Json{{"id", "a1"}, {"kind", "lamp"}, {"name", "Two\nlines\tand\x1b[31mred\\"}},
                      Json{{"id", "b\n2"}, {"kind", "litho"}, {"name", "Plain"}}})},
    };
    home.storeLibrary(QString::fromStdString(library.dump()));
    const CliRun list = runCli({"list"}, home.env());
    ASSERT_EQ(list.status, 0) << list.err;
    // Each control character becomes a backslash escape, and a backslash itself is doubled, so
    // every escape reads one way. For example, the name's final backslash shows as two, and ESC
    // shows as \x1b followed by its plain text. Only the separators between fields stay real tabs
    // and newlines.
    EXPECT_EQ(list.out, "a1\tlamp\tTwo\\nlines\\tand\\x1b[31mred\\\\\n"
                        "b\\n2\tlitho\tPlain\n");
}

TEST(CliHostile, ReadOnlyExportOfASavedDesignCreatesNoFolderOfTheLibrary)
{
    const Home home;
    // foto_1.jpg does not exist in the photo folder, so the export fails at the photo.
    home.storeLibrary(QString::fromStdString(
        Json{{"designs", Json::array({Json{{"id", "a1"}, {"kind", "litho"}, {"name", "Gone"}, {"image", "foto_1.jpg"}}})}}
            .dump()));
    const fs::path out = home.dir / "out";
    const CliRun run = runCli({"export", "--design", "Gone", "--out", out.string(), "--lang", "en"}, home.env());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("The photo could not be opened."), std::string::npos) << run.err;
    // Looking up a saved photo must not make the documents' Vitrelle folder as a side effect.
    EXPECT_FALSE(fs::exists(home.documents() / "Vitrelle")) << "the photo folder was created";
}

TEST(CliHostile, RefusedPhotoNameOfASavedDesignIsNamedInTheReason)
{
    const Home home;
    home.storeLibrary(QString::fromStdString(
        Json{{"designs", Json::array({Json{{"id", "a1"}, {"kind", "litho"}, {"name", "Sneaky"}, {"image", "../../secret.png"}}})}}
            .dump()));
    const CliRun run = runCli({"export", "--design", "Sneaky", "--out", (home.dir / "out").string(), "--lang", "en"},
                              home.env());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("The photo could not be opened. (../../secret.png: not a plain file name)"),
              std::string::npos)
        << run.err;
}

// A saved photo that cannot be used is named with the reason, as a photo on
// the command line is.
TEST(CliHostile, UnreadableSavedPhotoIsNamedWithItsReason)
{
    const Home home;
    // Saved photo names resolve inside this folder under the Documents folder named in env().
    const fs::path fotos = home.documents() / "Vitrelle" / "fotos";
    fs::create_directories(fotos);
    std::ofstream(fotos / "foto_text.png") << "not a picture";
    home.storeLibrary(QString::fromStdString(
        Json{{"designs", Json::array({Json{{"id", "a1"}, {"kind", "litho"}, {"name", "Gone"}, {"image", "foto_gone.png"}},
                                      Json{{"id", "b2"}, {"kind", "figure"}, {"name", "Text"}, {"image", "foto_text.png"}}})}}
            .dump()));
    struct Case {
        const char* design;
        const char* command;
        std::string reason;
    };
    // The Gone cases check only the resolved path and ": ", since the reason for a missing file
    // comes from the system. The Text cases check the full reason up to the closing parenthesis.
    const Case cases[] = {
        {"Gone", "export", (fotos / "foto_gone.png").string() + ": "},
        {"Gone", "render", (fotos / "foto_gone.png").string() + ": "},
        {"Text", "export", (fotos / "foto_text.png").string() + ": not a JPEG, PNG, WebP, BMP or GIF picture that can be read)"},
        {"Text", "render", (fotos / "foto_text.png").string() + ": not a JPEG, PNG, WebP, BMP or GIF picture that can be read)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.design);
        // export takes --out and render takes --png. Both receive the same target path.
        const std::string target = std::string(c.command) == "export" ? "--out" : "--png";
        const CliRun run = runCli({c.command, "--design", c.design, target, (home.dir / "target").string(), "--lang", "en"},
                                  home.env());
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string said = "The photo could not be opened. (" + c.reason;
        const auto at = run.err.find(said);
        ASSERT_NE(at, std::string::npos) << run.err;
        // For the Gone cases, this proves some reason follows ": ". If the match ends err,
        // operator[] at size() yields the null character, which is not ')'.
        EXPECT_NE(run.err[at + said.size()], ')') << "a reason follows the path: " << run.err;
    }
}

// A name that several saved designs share picks none of them: the user is
// given their ids. An id still names one.
TEST(CliHostile, NameSharedBySavedDesignsIsRefusedWithTheirIds)
{
    const Home home;
    // a1 and b2 share the name Twin, with c3 listed between them. Only the two Twin ids may appear
    // in the message.
    home.storeLibrary(QString::fromStdString(
        Json{{"designs", Json::array({Json{{"id", "a1"}, {"kind", "lamp"}, {"name", "Twin"}},
                                      Json{{"id", "c3"}, {"kind", "lamp"}, {"name", "Other"}},
                                      Json{{"id", "b2"}, {"kind", "lamp"}, {"name", "Twin"}}})}}
            .dump()));
    const fs::path out = home.dir / "out";
    const CliRun shared = runCli({"export", "--design", "Twin", "--out", out.string(), "--lang", "en"}, home.env());
    EXPECT_EQ(shared.status, 2) << shared.err;
    // The whole of stderr is compared: the program prefix, the ids and the trailing newline.
    // Status 2 marks a usage error.
    EXPECT_EQ(shared.err,
              "vitrelle-cli: several saved designs are named Twin: a1, b2; give one of these ids to --design\n");
    EXPECT_FALSE(fs::exists(out));

    // The same refusal must appear for render and in German when --lang de is given.
    const CliRun german = runCli({"render", "--design", "Twin", "--png", (home.dir / "t.png").string(), "--lang", "de"},
                                 home.env());
    EXPECT_EQ(german.status, 2) << german.err;
    EXPECT_NE(german.err.find("mehrere gespeicherte Entwürfe heißen Twin: a1, b2"), std::string::npos) << german.err;

    // b2 is matched as an id and Other as a name held by one design. Each gets its own output
    // folder.
    for (const char* unique : {"b2", "Other"}) {
        const CliRun run = runCli({"export", "--design", unique, "--out", (home.dir / unique).string(), "--preview"},
                                  home.env());
        EXPECT_EQ(run.status, 0) << unique << ": " << run.err;
    }
}

// ---- JSON for scripts ----------------------------------------------------------

TEST(CliHostile, JsonReportSurvivesAFolderNameThatIsNotUtf8)
{
    const fs::path dir = freshPath();
    const CliRun run = runProgram(QStringLiteral("/bin/sh"),
                                  {"-c", "exec \"$0\" export lamp --preview --json --out \"$1/$(printf 'bad\\377dir')\"",
                                   kCli.toStdString(), dir.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json report = parsedJson(run.out);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_TRUE(report["error"].is_null());
    EXPECT_NE(report["parts"][0]["path"].get<std::string>().find("bad\xEF\xBF\xBD" "dir"), std::string::npos)
        << "the byte that is not UTF-8 is shown as U+FFFD";
    // On disk the folder keeps the raw byte; only the JSON text replaces it.
    EXPECT_TRUE(fs::is_regular_file(dir / std::string("bad\xff" "dir") / "Vitrelle.stl"));
}

TEST(CliHostile, JsonFailureStillPrintsTheErrorObject)
{
    const fs::path dir = freshPath();
    // The path holds a regular file, so it cannot serve as an output folder.
    std::ofstream(dir / "file") << "x";
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {"output folder is a file", {"export", "lamp", "--json", "--out", (dir / "file").string()},
         (dir / "file").string()},
        {"photo missing", {"export", "litho", "--json", "--photo", (dir / "none.png").string(), "--out", (dir / "o").string()},
         (dir / "none.png").string() + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.status, 1) << run.err;
        const Json report = parsedJson(run.out);
        ASSERT_TRUE(report.is_object()) << run.out;
        // A failed run still prints the full object shape: no parts, zero bytes and an error
        // string with the reason.
        EXPECT_EQ(report["parts"], Json::array());
        EXPECT_EQ(report["bytes"], 0);
        ASSERT_TRUE(report["error"].is_string()) << run.out;
        EXPECT_NE(report["error"].get<std::string>().find(c.reason), std::string::npos) << run.out;
    }
}

} // namespace
} // namespace vt
