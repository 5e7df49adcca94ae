// Dragging a point of the lamp silhouette control, as the interface thread
// pays for it on every pointer movement: the move event, the fresh copy of
// the profile handed to the owner, the owner giving it back, and the repaint
// (61 samples of the generator's curve, the filled and stroked silhouette,
// the points) into a window image 400 × 200 at device pixel ratio 1 and 2.
// The two halves are also measured alone. Each run reports the time per move
// and, as counters, the 99th percentile and the slowest move in this thread's
// processor time (what the control costs) and the slowest in wall time (what
// a shared machine added to it).
//
// The whole editor's cost per move (panel rebuild, preview timer) is measured
// with the editor; this is the control's own share.
#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_app.h"
#include "ui/widgets/profile_editor.h"

namespace vt {
namespace {

using Clock = std::chrono::steady_clock;

// The vase preset, as a new lamp starts.
const std::vector<double> kVase(kProfilePresets[1].factors.begin(), kProfilePresets[1].factors.end());

// The control as the lamp panel holds it: it keeps the profile and gives
// every change back.
struct Panel {
    Panel()
    {
        editor.resize(400, 200);
        editor.setProfile(profile);
        QObject::connect(&editor, &ProfileEditor::profileChanged, &editor, [this](std::vector<double> p) {
            profile = std::move(p);
            editor.setProfile(profile);
        });
    }
    ProfileEditor editor;
    std::vector<double> profile = kVase;
};

// The pointer sweeps the third point back and forth one unit per move, so
// that every move changes the value.
QPointF sweep(const ProfileGeometry& g, double y, long i)
{
    const long span = 150;
    const long k = i % (2 * span);
    return {g.mid() + 30 + double(k < span ? k : 2 * span - k), y};
}

void report(benchmark::State& state, std::vector<double>& cpu, double maxWall)
{
    if (cpu.empty())
        return;
    std::sort(cpu.begin(), cpu.end());
    state.counters["p99_cpu_us"] = bench::p99(cpu);
    state.counters["max_cpu_us"] = cpu.back();
    state.counters["max_wall_us"] = maxWall;
}

void paintInto(ProfileEditor& editor, QImage& frame)
{
    frame.fill(Qt::transparent);
    editor.render(&frame, {}, {}, QWidget::DrawChildren);
}

QImage frameFor(double dpr)
{
    QImage frame(int(400 * dpr), int(200 * dpr), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(dpr);
    return frame;
}

// A move of the drag, with the owner's round trip and the repaint.
void BM_ProfileDragMove(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    Panel panel;
    QImage frame = frameFor(dpr);
    const ProfileGeometry g = panel.editor.geometry();
    const QPointF start = g.point(panel.profile, 2);
    bench::sendMouse(panel.editor, QEvent::MouseButtonPress, start);
    std::vector<double> cpu;
    double maxWall = 0;
    long i = 0;
    for (auto _ : state) {
        const auto wall0 = Clock::now();
        const double cpu0 = bench::threadCpuMs();
        bench::sendMouse(panel.editor, QEvent::MouseMove, sweep(g, start.y(), i++));
        paintInto(panel.editor, frame);
        cpu.push_back((bench::threadCpuMs() - cpu0) * 1e3);
        maxWall = std::max(maxWall, std::chrono::duration<double, std::micro>(Clock::now() - wall0).count());
        benchmark::DoNotOptimize(frame.constBits());
    }
    bench::sendMouse(panel.editor, QEvent::MouseButtonRelease, start);
    report(state, cpu, maxWall);
}
BENCHMARK(BM_ProfileDragMove)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The move alone: event, fresh copy, the owner's round trip.
void BM_ProfileDragChangeOnly(benchmark::State& state)
{
    Panel panel;
    const ProfileGeometry g = panel.editor.geometry();
    const QPointF start = g.point(panel.profile, 2);
    bench::sendMouse(panel.editor, QEvent::MouseButtonPress, start);
    long i = 0;
    for (auto _ : state) {
        bench::sendMouse(panel.editor, QEvent::MouseMove, sweep(g, start.y(), i++));
        benchmark::DoNotOptimize(panel.profile.data());
    }
    bench::sendMouse(panel.editor, QEvent::MouseButtonRelease, start);
}
BENCHMARK(BM_ProfileDragChangeOnly)->Unit(benchmark::kMicrosecond);

// The repaint alone, with a point held (drawn larger).
void BM_ProfilePaintOnly(benchmark::State& state)
{
    const double dpr = double(state.range(0));
    Panel panel;
    QImage frame = frameFor(dpr);
    const QPointF start = panel.editor.geometry().point(panel.profile, 2);
    bench::sendMouse(panel.editor, QEvent::MouseButtonPress, start);
    for (auto _ : state) {
        paintInto(panel.editor, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    bench::sendMouse(panel.editor, QEvent::MouseButtonRelease, start);
}
BENCHMARK(BM_ProfilePaintOnly)->ArgName("dpr")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vt

int main(int argc, char** argv) { return vt::bench::runBenchmarks(argc, argv); }
