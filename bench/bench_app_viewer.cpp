// One frame of the 3D viewer widget during a drag, as the interface thread
// pays for it: the mouse move that turns the model, then the widget's paint —
// projection, shading, rasterising with the depth test over the background, and
// drawing the frame into a 1280 × 720 window image at device pixel ratio 1
// and 2. The model is the largest preview the preview job builds for the
// kinds' default designs (photos of 640 pixels). The 2× frame is measured at
// full resolution and as the viewer draws it during a drag (at 1×, scaled).
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

#include "bench_app.h"
#include "bench_photos.h"
#include "app/design_build.h"
#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/kinds/litho.h"
#include "ui/widgets/viewer3d.h"

namespace vt {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Candidate {
    const char* name;
    BuildRequest request;
};

BuildRequest requestFor(DesignKind kind, const Json& params, const std::optional<Pixels>& photo = std::nullopt)
{
    return buildRequest(kind, params, photo, kFullFrame, std::nullopt, kFullFrame);
}

// The preview with the most triangles among the kinds' default designs.
struct Largest {
    std::string name;
    std::shared_ptr<const PreviewData> data;
};

const Largest& largestPreview()
{
    static const Largest largest = [] {
        LithoParams cylinder;
        cylinder.shape = LithoShape::cylinder;
        const Candidate candidates[] = {
            {"litho flat", requestFor(DesignKind::litho, Design::defaultParams(DesignKind::litho),
                                      bench::landscape(640, bench::ellipseSubject))},
            {"litho cylinder",
             requestFor(DesignKind::litho, cylinder.toJson(), bench::landscape(640, bench::ellipseSubject))},
            {"lamp", requestFor(DesignKind::lamp, Design::defaultParams(DesignKind::lamp))},
            {"figure", requestFor(DesignKind::figure, Design::defaultParams(DesignKind::figure),
                                  bench::landscape(640, bench::ellipseSubject))},
            {"monument", requestFor(DesignKind::monument, Design::defaultParams(DesignKind::monument),
                                    bench::portrait(640, bench::towerSubject))},
            {"fixture", requestFor(DesignKind::fixture, Design::defaultParams(DesignKind::fixture))},
        };
        Largest best;
        for (const Candidate& c : candidates) {
            auto data = std::make_shared<const PreviewData>(previewJob(c.request));
            if (!best.data || data->triangles.size() > best.data->triangles.size())
                best = {c.name, std::move(data)};
        }
        return best;
    }();
    return largest;
}

// The viewer at 1280 × 720 showing the largest preview, and the window
// image of the device pixel ratio range(0) it paints into.
struct Scene {
    const Largest& model = largestPreview();
    int ratio;
    Viewer3D viewer;
    QImage window;

    explicit Scene(const benchmark::State& state) : ratio(static_cast<int>(state.range(0)))
    {
        viewer.resize(kWidth, kHeight);
        viewer.setData(model.data);
        viewer.setInitialOrientation(-0.3, 0.3);
        window = QImage(kWidth * ratio, kHeight * ratio, QImage::Format_ARGB32_Premultiplied);
        window.setDevicePixelRatio(ratio);
        // The background and the scratch arrays are made once for a size, not
        // per frame: the first frame is drawn before the timing starts.
        paint();
    }
    void paint()
    {
        viewer.render(&window);
        benchmark::DoNotOptimize(window.constBits());
    }
    std::string label() const { return model.name + ", " + std::to_string(ratio) + "x"; }
};

// range(1): 1 for the lit view; range(2): 1 to draw at 1× while dragging.
void BM_ViewerDragFrame(benchmark::State& state)
{
    Scene scene(state);
    Viewer3D& viewer = scene.viewer;
    viewer.setLit(state.range(1) != 0);
    viewer.setReducedWhileDragging(state.range(2) != 0);

    QPointF at(kWidth / 2.0, kHeight / 2.0);
    bench::sendMouse(viewer, QEvent::MouseButtonPress, at);
    const quint64 framesBefore = viewer.renderedFrames();
    for (auto _ : state) {
        at += QPointF(4, 0);
        bench::sendMouse(viewer, QEvent::MouseMove, at);
        scene.paint();
    }
    if (viewer.renderedFrames() - framesBefore != static_cast<quint64>(state.iterations()))
        state.SkipWithError("a frame was not rendered again");
    bench::sendMouse(viewer, QEvent::MouseButtonRelease, at);

    state.SetLabel(scene.label() + (state.range(1) ? " lit, " : " normal, ") +
                   std::to_string(scene.model.data->triangles.size() / 3) + " triangles" +
                   (state.range(2) ? ", drawn at 1x while dragging" : ", full resolution"));
}

// The frame drawn when the drag ends (and for every other change): full resolution.
void BM_ViewerStillFrame(benchmark::State& state)
{
    Scene scene(state);
    int step = 0;
    for (auto _ : state) {
        scene.viewer.setInitialOrientation(-0.3 + 0.01 * (++step % 100), 0.3);
        scene.paint();
    }
    state.SetLabel(scene.label());
}

// A repaint with nothing changed (the busy spinner turning, a window
// uncovered): the last frame is drawn again without rendering.
void BM_ViewerRepaintOnly(benchmark::State& state)
{
    Scene scene(state);
    const quint64 framesBefore = scene.viewer.renderedFrames();
    for (auto _ : state)
        scene.paint();
    if (scene.viewer.renderedFrames() != framesBefore)
        state.SkipWithError("an unchanged frame was rendered again");
    state.SetLabel(scene.label());
}

BENCHMARK(BM_ViewerDragFrame)
    ->ArgsProduct({{1, 2}, {0, 1}, {0}})
    ->Args({2, 0, 1})
    ->Args({2, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerStillFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewerRepaintOnly)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vt

int main(int argc, char** argv) { return vt::bench::runBenchmarks(argc, argv); }
