// Decoding a 6000 × 4000 phone photo: shrunk while decoding to the editing and
// export sizes, against a full-size decode.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <limits>

#include "app/files.h"

namespace {

// A JPEG with detail everywhere (gradients and stripes), so that the entropy
// decoder has as much to do as on a real photo.
const QByteArray& phoneJpeg()
{
    // Built once on the first call, so encoding the 24-megapixel image is outside every timed loop
    // and all three benchmarks decode the same bytes.
    static const QByteArray bytes = [] {
        QImage image(6000, 4000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = qRgb((x * 255) / image.width(), (y * 255) / image.height(), ((x / 7 + y / 5) % 2) * 200);
        }
        // Encoded into memory at quality 90, so each decode reads bytes already loaded, with no
        // file access.
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 90);
        return out;
    }();
    return bytes;
}

// Each iteration decodes the whole JPEG with the longer side capped at maxSide; `side` keeps the
// longer side of the last result, so the report shows what size came out.
void decodeTo(benchmark::State& state, int maxSide)
{
    const QByteArray& jpeg = phoneJpeg();
    int side = 0;
    for (auto _ : state) {
        const std::optional<vt::Pixels> pixels = vt::decodePixels(jpeg, maxSide);
        // A failed decode marks the run failed and returns before any counter is set.
        if (!pixels) {
            state.SkipWithError("decode failed");
            return;
        }
        side = std::max(pixels->w(), pixels->h());
        benchmark::DoNotOptimize(pixels->rgba().data());
    }
    state.counters["side"] = side;
    // The encoded size in mebibytes (bytes divided by 2^20).
    state.counters["jpegMB"] = double(jpeg.size()) / (1 << 20);
}

void BM_DecodeTo640(benchmark::State& state) { decodeTo(state, vt::kEditSide); }
void BM_DecodeTo2048(benchmark::State& state) { decodeTo(state, vt::kExportSide); }
// The largest int as the cap never shrinks, so this is the full-size decode.
void BM_DecodeFull(benchmark::State& state) { decodeTo(state, std::numeric_limits<int>::max()); }

BENCHMARK(BM_DecodeTo640)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeTo2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeFull)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Unlike runBenchmarks, this overrides any QT_QPA_PLATFORM already set, and uses a
    // QGuiApplication because nothing here is a widget.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
