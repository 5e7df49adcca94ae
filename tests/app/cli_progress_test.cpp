// The command line's progress bar: drawn on a terminal only.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QString>

#include <cmath>
#include <string>

#include "cli/progress_bar.h"
#include "test_env.h"

namespace vt {
namespace {

struct BarCase {
    const char* name;
    const char* language;
    double fraction;
    std::string line;
};

void PrintTo(const BarCase& c, std::ostream* out) { *out << c.name; }

class BarLines : public ::testing::TestWithParam<BarCase> {};

TEST_P(BarLines, LabelPercentAndCells)
{
    EXPECT_EQ(cli::ProgressBar::line(Tr(GetParam().language), GetParam().fraction, 10), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cli, BarLines,
    ::testing::Values(BarCase{"start", "en", 0, "Creating the file: 0 % [----------]"},
                      // Never 100 % before the end, whatever the rounding.
                      BarCase{"almostDone", "en", 0.999, "Creating the file: 99 % [#########-]"},
                      BarCase{"done", "de", 1, "Datei wird erstellt: 100 % [##########]"},
                      BarCase{"outOfRange", "es", 7, "Creando el archivo: 100 % [##########]"},
                      BarCase{"notANumber", "fr", std::nan(""), "Création du fichier\u00A0: 0 % [----------]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A photo whose subject makes a monument of many layers: an export that runs
// long enough to be drawn.
QString towerPhoto()
{
    QImage image(200, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 20; y < 380; ++y)
        for (int x = 40; x < 160; ++x)
            image.setPixel(x, y, qRgb(40, 40, 40));
    const QString path = test::freshDir() + QStringLiteral("/tower.png");
    image.save(path);
    return path;
}

QStringList exportArgs(const QString& out)
{
    return {QStringLiteral("export"), QStringLiteral("monument"), QStringLiteral("--out"), out,
            QStringLiteral("--photo"), towerPhoto(), QStringLiteral("--lang"), QStringLiteral("en")};
}

const QString kCli = QStringLiteral(VITRELLE_BINARY_DIR "/src/cli/vitrelle-cli");

TEST(CliProgress, NothingOnStandardErrorWhenItIsNotATerminal)
{
    QProcess process;
    process.start(kCli, exportArgs(test::freshDir()));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0);
    const QByteArray err = process.readAllStandardError();
    EXPECT_FALSE(err.contains("Creating the file")) << err.toStdString();
    EXPECT_FALSE(err.contains('\r')) << err.toStdString();
}

QString quoted(const QString& word)
{
    QString text = word;
    text.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

TEST(CliProgress, OneLineRedrawnInPlaceAndWipedOnATerminal)
{
    // `script` runs the program on a pseudo-terminal and copies what it shows.
    QString command = quoted(kCli);
    for (const QString& arg : exportArgs(test::freshDir()))
        command += QLatin1Char(' ') + quoted(arg);
    QProcess process;
    process.start(QStringLiteral("script"), {QStringLiteral("-qefc"), command, QStringLiteral("/dev/null")});
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QByteArray shown = process.readAllStandardOutput();
    ASSERT_TRUE(shown.contains("\rCreating the file: ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("% [")) << shown.toStdString();
    // Wiped before the report: the report's first line starts clean.
    const qsizetype report = shown.indexOf("Part ready!");
    ASSERT_GE(report, 0);
    EXPECT_TRUE(shown.left(report).endsWith("\r\x1b[K")) << shown.left(report).right(60).toStdString();
    // Never a new line between two drawings: one line, redrawn.
    const QByteArray bar = shown.left(report);
    EXPECT_FALSE(bar.mid(bar.indexOf('\r')).contains('\n'));
}

} // namespace
} // namespace vt
