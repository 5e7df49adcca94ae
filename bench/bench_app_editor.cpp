// The editor as its user meets it: the real window on the offscreen platform,
// a library in a temporary folder, photo files decoded by the program, and
// previews built on the job runner's own threads.
//
// - A slider of a lithophane whose photo is a 2048-pixel JPEG, dragged for 2 s
//   with a pointer move every 8 ms: the longest and the 99th-percentile gap
//   between two passes of the interface thread's event loop, as a precise
//   1-ms probe timer sees them (a gap includes the probe's own millisecond),
//   and the most processor time the thread spent in one gap. Dragged without
//   a rest (no preview is built until the pointer stops), and with rests
//   during which previews arrive and are drawn.
// - The time from the last move of a drag to the new preview: when the editor
//   shows it (previewShown) and when the viewer has drawn it. The preview
//   waits 140 ms after the last change by design. Also the viewer's own frame
//   of that preview, normal and lit.
// - Opening the editor on a 24-megapixel JPEG until its first preview: a
//   stored lithophane, and a new one whose photo is copied in first.
// - A panel rebuild after a control change, for every kind: the panel's
//   descriptions made again and handed to the view that keeps its widgets.
// - A point of the lamp's silhouette dragged for 2 s: the same gaps, and the
//   time from the last move to the preview.
//
// Wall times: on a shared machine the figures include what other programs
// took from this one; run it on a quiet machine for figures to compare.
// Qt's offscreen screen has a device pixel ratio of 1; with QT_SCALE_FACTOR=2
// the window has a ratio of 2, as on a 2x screen.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/files.h"
#include "bench_app.h"
#include "bench_photos.h"
#include "core/build/design.h"
#include "ui/app_scope.h"
#include "ui/file_dialogs.h"
#include "ui/screens/editor/editor_panels.h"
#include "ui/screens/editor/editor_screen.h"
#include "ui/shell/navigator.h"
#include "ui/vitrelle_app.h"
#include "ui/widgets/param_slider.h"
#include "ui/widgets/profile_editor.h"
#include "ui/widgets/viewer3d.h"

namespace vt {
namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr int kDragMs = 2000;
constexpr int kMoveEveryMs = 8;
constexpr int kWaitMs = 60000;

// A photo-like JPEG of w × h with a little sensor noise, so that the decoder
// has as much to do as with a camera's picture.
void writeJpeg(const QString& path, int w, int h)
{
    const Pixels photo = bench::photo(w, h, bench::ellipseSubject);
    QImage image(photo.rgba().data(), w, h, w * 4, QImage::Format_RGBA8888);
    image = image.convertToFormat(QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = int(seed >> 28) - 8; // -8 … 7
            const auto add = [n](int c) { return std::clamp(c + n, 0, 255); };
            row[x] = qRgb(add(qRed(row[x])), add(qGreen(row[x])), add(qBlue(row[x])));
        }
    }
    if (!image.save(path, "JPEG", 90))
        qFatal("cannot write %s", qPrintable(path));
}

// The file choosers answer "cancelled": nothing here asks for one.
class NoDialogs : public FileDialogs {
public:
    void askOpenFile(const FileFilter&, ChosenPath answer) override { answer(std::nullopt); }
    void askSaveFile(const FileFilter&, const QString&, ChosenPath answer) override { answer(std::nullopt); }
    void askFolder(ChosenPath answer) override { answer(std::nullopt); }
};

// Runs the event loop until `signal` of `sender` fires; false after `timeoutMs`.
template <typename Sender, typename Signal>
bool waitFor(Sender* sender, Signal signal, int timeoutMs = kWaitMs)
{
    QEventLoop loop;
    bool fired = false;
    const auto connection = QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return fired;
}

// Runs the event loop until `done` holds; false after `timeoutMs`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The program's window on a library in a temporary folder.
struct Workplace {
    Workplace()
    {
        state = AppState::load(dir.filePath(QStringLiteral("Vitrelle.ini")), "en");
        AppOptions options;
        options.documentsFolder = dir.filePath(QStringLiteral("Documents"));
        options.fileDialogs = &dialogs;
        options.skipSplash = true;
        window = std::make_unique<VitrelleApp>(*state, options);
        window->resize(VitrelleApp::kWindowSize);
        window->show();
        QCoreApplication::processEvents();
    }
    ~Workplace()
    {
        window.reset();
        state->waitForSaves();
    }
    AppScope& scope() const { return window->scope(); }

    // A photo of the library: `source` copied in as `name`.
    void addPhoto(const QString& source, const QString& name) const
    {
        const QString target = scope().files().dir(QStringLiteral("fotos")) + QLatin1Char('/') + name;
        QFile::remove(target);
        if (!QFile::copy(source, target))
            qFatal("cannot copy %s", qPrintable(source));
    }

    // Opens `design` from the library and waits for its first preview; null
    // when none came.
    EditorScreen* open(const Design& design)
    {
        auto* editor = new EditorScreen(scope(), design.clone(), false);
        QPointer<EditorScreen> alive(editor);
        window->navigator()->push(editor);
        if (!waitFor(editor, &EditorScreen::previewShown) || !alive)
            return nullptr;
        return editor;
    }

    // Closes the editor on top (without asking) and lets it go.
    void close(EditorScreen* editor)
    {
        editor->leave();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    NoDialogs dialogs;
    std::unique_ptr<AppState> state;
    std::unique_ptr<VitrelleApp> window;
};

// A lithophane stored with a 2048-pixel JPEG, open in the editor.
struct LithoSession {
    LithoSession()
    {
        writeJpeg(place.dir.filePath(QStringLiteral("photo2048.jpg")), 2048, 1365);
        place.addPhoto(place.dir.filePath(QStringLiteral("photo2048.jpg")), QStringLiteral("p2048.jpg"));
        const Design design("d1", DesignKind::litho, {.name = "Garden", .image = "p2048.jpg"});
        place.state->saveDesign(design.clone());
        editor = place.open(design);
    }
    // The width slider, or none when the editor did not show it (the run
    // is then marked failed).
    ParamSlider* widthSlider(benchmark::State& state) const
    {
        ParamSlider* found = nullptr;
        if (editor)
            waitUntil([&] { return (found = qobject_cast<ParamSlider*>(editor->panel()->widgetFor("width"))) != nullptr; },
                      5000);
        if (!found)
            state.SkipWithError("the editor or its width slider did not show");
        return found;
    }
    Workplace place;
    EditorScreen* editor = nullptr;
};

// The gaps between passes of the interface thread's event loop: a precise
// 1-ms timer cannot fire while the thread is busy elsewhere. Each gap is
// counted in wall time (what the user waits) and in this thread's processor
// time (what the program did in it; the rest went to other programs).
class LoopProbe {
public:
    LoopProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            const double cpu = bench::threadCpuMs();
            if (last_)
                gaps_.push_back({msBetween(*last_, now), cpu - lastCpu_});
            last_ = now;
            lastCpu_ = cpu;
        });
        timer_.start();
    }
    void stop() { timer_.stop(); }
    void report(benchmark::State& state)
    {
        if (gaps_.empty())
            return;
        std::vector<double> wall, cpu;
        for (const Gap& g : gaps_) {
            wall.push_back(g.wall);
            cpu.push_back(g.cpu);
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        state.counters["max_gap_ms"] = wall.back();
        state.counters["p99_gap_ms"] = bench::p99(wall);
        state.counters["gaps_over_16ms"] = double(std::count_if(wall.begin(), wall.end(), [](double g) { return g > 16; }));
        state.counters["max_busy_ms"] = cpu.back();
    }

private:
    struct Gap {
        double wall, cpu;
    };
    QTimer timer_;
    std::optional<Clock::time_point> last_;
    double lastCpu_ = 0;
    std::vector<Gap> gaps_;
};

// Presses the left button at path(0) on `target`, moves to path(1), path(2),
// … every 8 ms from a timer for `durationMs`, and lets go. With `holdMs`, the
// pointer rests that long (the button still down) after every 300 ms of
// moving, long enough for a preview to arrive during the drag. Answers the
// time of the last move.
Clock::time_point drag(QWidget& target, const std::function<QPointF(long)>& path, int durationMs, int holdMs = 0)
{
    constexpr int kMovingMs = 300;
    bench::sendMouse(target, QEvent::MouseButtonPress, path(0));
    long step = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    QTimer mover;
    mover.setTimerType(Qt::PreciseTimer);
    mover.setInterval(kMoveEveryMs);
    QObject::connect(&mover, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        if (holdMs > 0 && std::fmod(msBetween(start, now), double(kMovingMs + holdMs)) >= kMovingMs)
            return;
        bench::sendMouse(target, QEvent::MouseMove, path(++step));
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(durationMs, &loop, &QEventLoop::quit);
    mover.start();
    loop.exec();
    mover.stop();
    bench::sendMouse(target, QEvent::MouseButtonRelease, path(step));
    return last;
}

// A slider's thumb swept to and fro across the middle of its track, two
// pixels a move.
std::function<QPointF(long)> sliderSweep(const ParamSlider& slider)
{
    const QRectF track = slider.trackRect();
    return [track](long i) {
        const long span = std::max(10L, long(track.width() * 0.4 / 2));
        const long k = i % (2 * span);
        const double x = track.left() + track.width() * 0.3 + 2.0 * double(k < span ? k : 2 * span - k);
        return QPointF(x, track.center().y());
    };
}

// Waits after a drag for the preview: counts the time from the last move to
// previewShown, and to the viewer's next drawn frame. False when none came.
bool previewAfter(EditorScreen& editor, Clock::time_point lastMove, double& toShown, double& toFrame)
{
    const quint64 frames = editor.viewer()->renderedFrames();
    if (!waitFor(&editor, &EditorScreen::previewShown))
        return false;
    toShown = msBetween(lastMove, Clock::now());
    waitUntil([&] { return editor.viewer()->renderedFrames() > frames; }, 2000);
    toFrame = msBetween(lastMove, Clock::now());
    return true;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// (a) The interface thread while a slider is dragged for 2 s; range(0) is
// how long the pointer rests after every 300 ms of moving (0: never), so
// that previews arrive and are drawn during the drag.
void BM_LithoSliderDrag(benchmark::State& state)
{
    const int holdMs = int(state.range(0));
    LithoSession session;
    ParamSlider* slider = session.widthSlider(state);
    if (!slider)
        return;
    int previews = 0;
    QObject::connect(session.editor, &EditorScreen::previewShown, [&previews] { ++previews; });
    for (auto _ : state) {
        LoopProbe probe;
        const auto start = Clock::now();
        drag(*slider, sliderSweep(*slider), kDragMs, holdMs);
        state.SetIterationTime(msBetween(start, Clock::now()) / 1000);
        probe.stop();
        probe.report(state);
        state.counters["previews_during_drag"] = double(previews);
    }
    state.SetLabel(std::string("width slider, photo 2048 px, a move every 8 ms for 2 s") +
                   (holdMs ? ", resting " + std::to_string(holdMs) + " ms after every 300 ms" : ""));
}
BENCHMARK(BM_LithoSliderDrag)->ArgName("rest_ms")->Arg(0)->Arg(250)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// (b) From the last move of a short drag to the new preview.
void BM_LithoLastMoveToPreview(benchmark::State& state)
{
    LithoSession session;
    ParamSlider* slider = session.widthSlider(state);
    if (!slider)
        return;
    std::vector<double> shown, drawn;
    for (auto _ : state) {
        const Clock::time_point last = drag(*slider, sliderSweep(*slider), 120);
        double toShown = 0, toFrame = 0;
        if (!previewAfter(*session.editor, last, toShown, toFrame)) {
            state.SkipWithError("no preview after the drag");
            return;
        }
        state.SetIterationTime(toFrame / 1000);
        shown.push_back(toShown);
        drawn.push_back(toFrame);
    }
    // The viewer's share: a frame of this preview at the viewer's size, on
    // the interface thread.
    Viewer3D& viewer = *session.editor->viewer();
    QImage window(viewer.size(), QImage::Format_ARGB32_Premultiplied);
    for (const bool lit : {false, true}) {
        std::vector<double> frames;
        for (int i = 0; i < 5; ++i) {
            viewer.setLit(!lit); // a change, so that the frame is rendered again
            viewer.setLit(lit);
            const Clock::time_point start = Clock::now();
            viewer.render(&window);
            frames.push_back(msBetween(start, Clock::now()));
        }
        state.counters[lit ? "frame_lit_ms" : "frame_normal_ms"] = median(frames);
    }
    state.counters["preview_triangles"] = double(session.editor->preview()->triangles.size() / 3);
    state.counters["shown_median_ms"] = median(shown);
    state.counters["drawn_median_ms"] = median(drawn);
    state.counters["drawn_max_ms"] = *std::max_element(drawn.begin(), drawn.end());
    state.SetLabel("width slider, photo 2048 px; 140 ms of it is the wait for more moves");
}
BENCHMARK(BM_LithoLastMoveToPreview)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// (c) The editor opened on a 24-megapixel JPEG until the first preview;
// range(0) 0: a stored lithophane, 1: a new one whose photo is copied in.
void BM_OpenWith24MegapixelPhoto(benchmark::State& state)
{
    const bool fresh = state.range(0) != 0;
    Workplace place;
    const QString big = place.dir.filePath(QStringLiteral("camera.jpg"));
    writeJpeg(big, 6000, 4000);
    int n = 0;
    std::vector<double> times;
    for (auto _ : state) {
        // A name of its own every time: the decoded-photo cache must not answer.
        const std::string id = "big" + std::to_string(++n);
        Design design(id, DesignKind::litho, {.name = "Big " + std::to_string(n)});
        if (!fresh) {
            design.image = id + ".jpg";
            place.addPhoto(big, QString::fromStdString(design.image));
            place.state->saveDesign(design.clone());
        }
        const Clock::time_point start = Clock::now();
        auto* editor = new EditorScreen(place.scope(), design.clone(), fresh);
        if (fresh)
            editor->setStartPhoto(big);
        place.window->navigator()->push(editor);
        if (!waitFor(editor, &EditorScreen::previewShown)) {
            state.SkipWithError("no first preview");
            return;
        }
        times.push_back(msBetween(start, Clock::now()));
        state.SetIterationTime(times.back() / 1000);
        place.close(editor);
    }
    state.counters["median_ms"] = median(times);
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["jpeg_MB"] = double(QFileInfo(big).size()) / (1 << 20);
    state.SetLabel(fresh ? "new lithophane, photo copied in, auto crop" : "stored lithophane");
}
BENCHMARK(BM_OpenWith24MegapixelPhoto)
    ->ArgName("new")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// (d) A panel rebuilt after a control change: the first slider of the kind's
// panel moved to and fro, the descriptions made again from the new
// parameters, shown by the view (whose widgets stay) and laid out.
void BM_PanelRebuild(benchmark::State& state)
{
    const DesignKind kind = kDesignKinds[std::size_t(state.range(0))];
    Design design("p1", kind, {.name = "Bench", .image = "photo.jpg", .image2 = "side.jpg"});
    const Tr tr("en");
    // A monument's side photo is a portrait of a tower.
    const std::optional<Pixels> pixels = bench::landscape(640, bench::ellipseSubject);
    const std::optional<Pixels> pixels2 = bench::portrait(640, bench::towerSubject);
    const PanelContext context{design, tr, pixels, pixels2,
                               [&design](Json params) { design.params = std::move(params); },
                               [](bool second) {
                                   PanelControl row;
                                   row.id = second ? "photo_row_2" : "photo_row";
                                   row.type = PanelControl::Type::buttons;
                                   row.buttons.push_back({QStringLiteral("Change photo"), icon::photo, [] {}});
                                   row.buttons.push_back({QStringLiteral("Crop"), icon::crop, [] {}});
                                   return row;
                               },
                               [] {}};
    QWidget column;
    column.resize(EditorScreen::kPanelWidth, 2000);
    auto* view = new PanelView(&column);
    view->setGeometry(16, 8, EditorScreen::kPanelWidth - 32, 1990);
    column.show();
    view->show(controls(context));
    QCoreApplication::processEvents();

    std::string moved = "no slider";
    long step = 0;
    for (auto _ : state) {
        Panel panel = controls(context);
        const auto slider = std::find_if(panel.begin(), panel.end(), [](const PanelControl& c) {
            return c.type == PanelControl::Type::slider && c.onSlide;
        });
        if (slider != panel.end()) {
            moved = slider->id;
            const ParamSlider::Spec& s = slider->slider;
            slider->onSlide(s.minimum + (s.maximum - s.minimum) * (++step % 2 ? 0.3 : 0.7));
            panel = controls(context);
        }
        view->show(panel);
        view->layout()->activate();
        benchmark::DoNotOptimize(view);
    }
    state.counters["controls"] = double(view->ids().size());
    state.SetLabel(std::string(designKindName(kind)) + ", moved: " + moved);
}
BENCHMARK(BM_PanelRebuild)->ArgName("kind")->DenseRange(0, int(kDesignKinds.size()) - 1)->Unit(benchmark::kMicrosecond);

// (e) A point of the lamp's silhouette dragged for 2 s, then the preview.
void BM_LampProfileDrag(benchmark::State& state)
{
    Workplace place;
    const Design design("l1", DesignKind::lamp, {.name = "Lamp"});
    place.state->saveDesign(design.clone());
    EditorScreen* editor = place.open(design);
    ProfileEditor* profile = nullptr;
    if (editor)
        waitUntil([&] { return (profile = editor->panel()->findChild<ProfileEditor*>()) != nullptr; }, 5000);
    if (!profile) {
        state.SkipWithError("the lamp editor shows no silhouette control");
        return;
    }
    for (auto _ : state) {
        const ProfileGeometry g = profile->geometry();
        const QPointF start = g.point(profile->profile(), 2);
        // Out from the point and back, one unit a move.
        const auto path = [g, start](long i) {
            const long span = std::max(10L, long(g.reach() * 0.3));
            const long k = i % (2 * span);
            return QPointF(start.x() + double(k < span ? k : 2 * span - k), start.y());
        };
        LoopProbe probe;
        const auto begin = Clock::now();
        const Clock::time_point last = drag(*profile, path, kDragMs);
        state.SetIterationTime(msBetween(begin, Clock::now()) / 1000);
        probe.stop();
        probe.report(state);
        double toShown = 0, toFrame = 0;
        if (!previewAfter(*editor, last, toShown, toFrame)) {
            state.SkipWithError("no preview after the drag");
            return;
        }
        state.counters["shown_ms"] = toShown;
        state.counters["drawn_ms"] = toFrame;
    }
    state.SetLabel("third point, a move every 8 ms for 2 s");
}
BENCHMARK(BM_LampProfileDrag)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

int main(int argc, char** argv) { return vt::bench::runBenchmarks(argc, argv, vt::bench::Theme::program); }
