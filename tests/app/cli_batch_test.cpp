// Many vitrelle-cli processes writing into one folder at once, as a maker's
// batch over a folder of photos runs them: every file whole, every report
// naming its own files, nothing of one export lost to another.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/params/json.h"
#include "support/solid_check.h"
#include "support/stl_read.h"
#include "support/three_mf_read.h"
#include "test_env.h"

namespace vt {
namespace {

namespace fs = std::filesystem;

const QString kCli = QStringLiteral(VITRELLE_BINARY_DIR "/src/cli/vitrelle-cli");

// A photo of a dark disc of radius r on white, so every kind finds a subject
// and each photo gives a model of its own.
void drawPhoto(const QString& path, int r)
{
    QImage image(120, 90, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x - 60) * (x - 60) + (y - 45) * (y - 45) < r * r)
                image.setPixelColor(x, y, QColor(40, 40, 40));
    ASSERT_TRUE(image.save(path));
}

// The files a JSON report names are there, whole, as large as it says, and
// hold closed solids; returns their names.
std::set<std::string> checkReport(const Json& report, const std::string& label)
{
    std::set<std::string> names;
    EXPECT_TRUE(report.is_object()) << label;
    if (!report.is_object())
        return names;
    EXPECT_TRUE(report["error"].is_null()) << label << ": " << report.dump();
    std::uint64_t bytes = 0;
    for (const Json& file : report["files"]) {
        const fs::path path = file.get<std::string>();
        names.insert(path.filename().string());
        std::error_code error;
        bytes += fs::file_size(path, error);
        EXPECT_FALSE(error) << label << ": " << path;
        if (report["format"] == "3mf") {
            const test::ThreeMfRead package = test::readThreeMf(path);
            EXPECT_EQ(package.objects.size(), report["parts"].size()) << label;
            for (const auto& object : package.objects)
                EXPECT_TRUE(test::isClosedSolid(object.mesh, test::EdgeRule::balanced)) << label;
        } else {
            EXPECT_TRUE(test::isClosedSolid(test::readStl(path), test::EdgeRule::balanced)) << label << ": " << path;
        }
    }
    EXPECT_EQ(report["bytes"].get<std::uint64_t>(), bytes) << label;
    return names;
}

std::set<std::string> filesIn(const QString& dir)
{
    std::set<std::string> names;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        names.insert(name.toStdString());
    return names;
}

// Eight exports of every kind and format started together into one folder
// that none of them has made yet.
TEST(CliBatch, EightExportsIntoOneFolderAtOnce)
{
    const QString photos = test::freshDir();
    const QString out = test::freshDir() + QStringLiteral("/batch/today");
    struct Export {
        const char* name;
        QStringList args;
    };
    const std::vector<Export> exports{
        {"Litho", {QStringLiteral("litho")}},
        {"Litho package", {QStringLiteral("litho"), QStringLiteral("--format"), QStringLiteral("3mf")}},
        {"Figure", {QStringLiteral("figure"), QStringLiteral("--mesh"), QStringLiteral("compact")}},
        {"Monument", {QStringLiteral("monument"), QStringLiteral("--mesh"), QStringLiteral("compact")}},
        {"Monument package", {QStringLiteral("monument"), QStringLiteral("--format"), QStringLiteral("3mf")}},
        {"Fixture", {QStringLiteral("fixture")}},
        {"Lamp", {QStringLiteral("lamp"), QStringLiteral("--format"), QStringLiteral("3mf")}},
        {"Wedge", {QStringLiteral("wedge")}},
    };
    std::vector<std::unique_ptr<QProcess>> running;
    for (std::size_t i = 0; i < exports.size(); ++i) {
        const QString photo = photos + QStringLiteral("/%1.png").arg(i);
        drawPhoto(photo, 15 + 3 * static_cast<int>(i));
        QStringList args{QStringLiteral("export")};
        args << exports[i].args << QStringLiteral("--out") << out;
        if (exports[i].args.front() != QStringLiteral("wedge"))
            args << QStringLiteral("--photo") << photo;
        args << QStringLiteral("--name") << QString::fromUtf8(exports[i].name) << QStringLiteral("--preview")
             << QStringLiteral("--json") << QStringLiteral("--lang") << QStringLiteral("en");
        auto& process = running.emplace_back(std::make_unique<QProcess>());
        process->start(kCli, args);
    }
    std::set<std::string> reported;
    for (std::size_t i = 0; i < exports.size(); ++i) {
        QProcess& process = *running[i];
        ASSERT_TRUE(process.waitForFinished(240000)) << exports[i].name;
        const QByteArray err = process.readAllStandardError();
        ASSERT_EQ(process.exitCode(), 0) << exports[i].name << ": " << err.toStdString();
        const Json report = Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
        for (const std::string& name : checkReport(report, exports[i].name))
            EXPECT_TRUE(reported.insert(name).second) << name << " is reported twice";
    }
    EXPECT_EQ(filesIn(out), reported) << "no temporary file left, none of another export's lost";
}

// The folder of photos through xargs, one process per photo, as the README
// shows it: the names of the photos (spaces and all) name the files and the
// reports beside them.
TEST(CliBatch, FolderOfPhotosThroughXargs)
{
    const QString photos = test::freshDir();
    const QString out = test::freshDir() + QStringLiteral("/lithophanes");
    std::set<std::string> stems;
    for (int i = 0; i < 8; ++i) {
        const QString stem = QStringLiteral("holiday %1").arg(i);
        drawPhoto(photos + QLatin1Char('/') + stem + QStringLiteral(".png"), 12 + 4 * i);
        stems.insert(stem.toStdString());
    }
    QFile(photos + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly); // not a photo: left out

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), QFileInfo(kCli).absolutePath() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    QProcess shell;
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(photos);
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("mkdir -p \"$0\" && find . -maxdepth 1 -type f -name '*.png' -print0 |"
                                " xargs -0 -P 8 -I{} sh -c 'name=$(basename \"${1%.*}\");"
                                " vitrelle-cli export litho --photo \"$1\" --name \"$name\" --out \"$2\" --preview --json"
                                " > \"$2/$name.json\"' _ {} \"$0\""),
                 out});
    ASSERT_TRUE(shell.waitForFinished(480000));
    ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

    std::set<std::string> expected;
    for (const std::string& stem : stems) {
        QFile reportFile(out + QLatin1Char('/') + QString::fromStdString(stem) + QStringLiteral(".json"));
        ASSERT_TRUE(reportFile.open(QIODevice::ReadOnly)) << stem;
        expected.insert(stem + ".json");
        const Json report = Json::parse(reportFile.readAll().toStdString(), nullptr, false);
        const std::set<std::string> files = checkReport(report, stem);
        // File names are made file-safe: the space becomes an underscore.
        std::string safe = stem;
        std::replace(safe.begin(), safe.end(), ' ', '_');
        EXPECT_EQ(files, std::set<std::string>{safe + ".stl"});
        expected.insert(files.begin(), files.end());
    }
    EXPECT_EQ(filesIn(out), expected);
}

} // namespace
} // namespace vt
