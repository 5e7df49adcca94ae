// vitrelle-cli given what an attacker or an accident gives it: pipes, devices
// and other formats where photos and parameter files are expected, names that
// are not UTF-8, links at the output's name. Every run must end at once with
// the file or photo error, never hang.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "app/test_env.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    int status = -1; // -1: did not finish in time (killed) or crashed
    std::string out;
    std::string err;
};

const QString kCli = QStringLiteral(VITRELLE_BINARY_DIR "/src/cli/vitrelle-cli");

CliRun runProgram(const QString& program, const std::vector<std::string>& args)
{
    QProcess process;
    QStringList arguments;
    for (const std::string& arg : args)
        arguments << QString::fromStdString(arg);
    process.start(program, arguments);
    process.closeWriteChannel();
    // A run that blocks is killed: the failure shows, the suite goes on.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

CliRun runCli(const std::vector<std::string>& args)
{
    return runProgram(kCli, args);
}

fs::path freshPath()
{
    return fs::path(test::freshDir().toStdString());
}

std::string drawPhoto(const fs::path& path)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 10; y < 30; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(40, 40, 40));
    EXPECT_TRUE(image.save(QString::fromStdString((path.parent_path() / "staging.png").string()), "PNG"));
    fs::rename(path.parent_path() / "staging.png", path);
    return path.string();
}

TEST(CliHostile, WhatIsNotARegularFileFailsAtOnce)
{
    const fs::path dir = freshPath();
    const std::string pipe = (dir / "pipe.png").string();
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
        std::ofstream file(nul, std::ios::binary);
        const std::string block(1 << 20, '\0');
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
    const std::string secret = drawPhoto(dir / "secret.png");
    const fs::path svg = dir / "photo.jpg";
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40"><image href=")" << secret
                       << R"(" width="60" height="40"/></svg>)";
    const fs::path out = dir / "out";
    const CliRun run = runCli({"export", "litho", "--photo", svg.string(), "--out", out.string(), "--lang", "en"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The photo could not be opened. (" + svg.string() + ": not a picture that can be decoded)"),
              std::string::npos)
        << run.err;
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
    EXPECT_TRUE(fs::is_regular_file(out / "Vitrelle.stl"));
}

TEST(CliHostile, RenderReplacesALinkAtItsNameInsteadOfWritingThroughIt)
{
    const fs::path dir = freshPath();
    std::ofstream(dir / "elsewhere.txt") << "keep me";
    fs::create_symlink(dir / "elsewhere.txt", dir / "view.png");
    const CliRun run = runCli({"render", "lamp", "--png", (dir / "view.png").string(), "--size", "64x48"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::symlink_status(dir / "view.png").type(), fs::file_type::regular);
    EXPECT_FALSE(QImage(QString::fromStdString((dir / "view.png").string())).isNull());
    std::ifstream kept(dir / "elsewhere.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
}

} // namespace
} // namespace vt
