// The window: the real program from process start to its first painted frame
// (offscreen, warm disk), the home screen built with 200 saved designs
// (thumbnails arrive later and are not counted), and a language switch that
// re-renders that home screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "app/app_state.h"
#include "bench_app.h"
#include "ui/screens/home/home_screen.h"
#include "ui/shell/navigator.h"
#include "ui/theme/vt_theme.h"
#include "ui/vitrelle_app.h"

namespace {

using namespace vt;

// A library of `count` designs of every kind, every other one with a photo name.
Json library(int count)
{
    Json designs = Json::array();
    for (int i = 0; i < count; ++i) {
        const DesignKind kind = kDesignKinds[std::size_t(i) % kDesignKinds.size()];
        designs.push_back(Design("d" + std::to_string(i), kind,
                                 {.name = i % 7 == 0 ? std::string() : "Design number " + std::to_string(i),
                                  .image = i % 2 ? "foto_d" + std::to_string(i) + ".jpg" : std::string()})
                              .toJson());
    }
    return designs;
}

struct Library {
    explicit Library(int count)
    {
        state = AppState::load(dir.filePath(QStringLiteral("Vitrelle.ini")), "en");
        state->loadJson(Json{{"language", "en"}, {"designs", library(count)}});
        AppOptions options;
        options.documentsFolder = dir.filePath(QStringLiteral("Documents"));
        options.skipSplash = true;
        window = std::make_unique<VitrelleApp>(*state, options);
        window->resize(VitrelleApp::kWindowSize);
    }
    QTemporaryDir dir;
    std::unique_ptr<AppState> state;
    std::unique_ptr<VitrelleApp> window;
};

void BM_HomeBuiltWith200Designs(benchmark::State& bench)
{
    Library lib(200);
    for (auto _ : bench) {
        auto* home = new HomeScreen(lib.window->scope());
        home->resize(VitrelleApp::kWindowSize);
        home->layout()->activate();
        benchmark::DoNotOptimize(home);
        bench.PauseTiming();
        delete home;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench.ResumeTiming();
    }
}
BENCHMARK(BM_HomeBuiltWith200Designs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LanguageSwitchWith200Designs(benchmark::State& bench)
{
    Library lib(200);
    lib.window->show();
    QCoreApplication::processEvents();
    const char* languages[] = {"de", "es", "fr", "en"};
    std::size_t next = 0;
    for (auto _ : bench) {
        // Stores the choice and re-renders every screen at once.
        lib.state->setLanguage(languages[next++ % 4]);
        lib.window->layout()->activate();
        lib.window->navigator()->top()->layout()->activate();
    }
    lib.state->waitForSaves();
}
BENCHMARK(BM_LanguageSwitchWith200Designs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The real program, started as a process, until it reports its first frame
// on screen (it says so only when VITRELLE_REPORT_FIRST_FRAME is 1, and quits
// right after when VITRELLE_QUIT_AFTER_FIRST_FRAME is 1).
// `display` empty: Qt's offscreen platform; else that X display.
void startToFirstFrame(benchmark::State& bench, const QString& display)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    if (display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
    }
    env.insert(QStringLiteral("VITRELLE_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    env.insert(QStringLiteral("VITRELLE_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    for (auto _ : bench) {
        QProcess program;
        program.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(VITRELLE_BINARY_DIR "/src/host/vitrelle"), {});
        while (!program.readAllStandardOutput().contains("first frame")) {
            if (!program.waitForReadyRead(10000)) {
                bench.SkipWithError("no first frame");
                return;
            }
        }
        bench.SetIterationTime(double(clock.nsecsElapsed()) * 1e-9);
        bench.PauseTiming();
        program.waitForFinished(10000);
        bench.ResumeTiming();
    }
}
void BM_ProcessStartToFirstFrame(benchmark::State& bench) { startToFirstFrame(bench, {}); }
BENCHMARK(BM_ProcessStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same on a real X server (Xvfb): window mapped, exposed and painted.
void BM_ProcessStartToFirstFrameOnX(benchmark::State& bench)
{
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) {
        bench.SkipWithError("Xvfb is not installed");
        return;
    }
    QProcess xvfb;
    xvfb.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QString display;
    while (display.isEmpty() && xvfb.waitForReadyRead(10000))
        display = QStringLiteral(":") + QString::fromLatin1(xvfb.readAllStandardOutput().trimmed());
    if (display.size() < 2) {
        bench.SkipWithError("Xvfb did not start");
        return;
    }
    startToFirstFrame(bench, display);
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}
BENCHMARK(BM_ProcessStartToFirstFrameOnX)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv) { return vt::bench::runBenchmarks(argc, argv, vt::bench::Theme::program); }
