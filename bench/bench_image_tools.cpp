// Photo tools at the sizes the application meets: the figure's export grid
// (566 × 566 cells from a 2048-pixel photo) and the automatic crop of a
// 12-megapixel photo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/photo/auto_crop.h"
#include "core/photo/image_tools.h"
#include "core/photo/subject_mask.h"

namespace {

using vt::Pixels;

// A photo-like scene: a soft vertical gradient background with grain, a
// darker floor in the lower third and a dark figure (a disc on a body) in the
// middle, so that both border floods and the region fill do real work.
Pixels scene(int w, int h)
{
    Pixels::Bytes bytes(4 * static_cast<std::size_t>(w) * h);
    std::uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            int grain = static_cast<int>(noise >> 29) - 4;
            double u = (x + 0.5) / w;
            double v = (y + 0.5) / h;
            bool head = std::hypot(u - 0.5, v - 0.3) < 0.12;
            bool body = std::abs(u - 0.5) < 0.16 && v > 0.38 && v < 0.85;
            int g = head || body ? 50 : v > 0.7 ? 150 : static_cast<int>(230 - 40 * v);
            std::uint8_t* p = bytes.data() + 4 * (static_cast<std::size_t>(y) * w + x);
            p[0] = static_cast<std::uint8_t>(std::clamp(g + grain + 10, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(g + grain - 10, 0, 255));
            p[3] = 255;
        }
    return Pixels(w, h, std::move(bytes));
}

// White margins of 10 % at the top and bottom around the scene.
Pixels scan(int w, int h)
{
    Pixels inner = scene(w, h);
    Pixels::Bytes bytes(inner.rgba().begin(), inner.rgba().end());
    int band = h / 10;
    for (int y = 0; y < h; ++y)
        if (y < band || y >= h - band)
            std::fill_n(bytes.data() + 4 * static_cast<std::size_t>(y) * w, 4 * static_cast<std::size_t>(w), 255);
    return Pixels(w, h, std::move(bytes));
}

const Pixels& photo2048()
{
    static const Pixels p = scene(2048, 2048);
    return p;
}

const Pixels& photo4000()
{
    static const Pixels p = scene(4000, 3000);
    return p;
}

void BM_FigureMask566(benchmark::State& state)
{
    const Pixels& p = photo2048();
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::figureMask(p, 566, 566, 0.18));
}
BENCHMARK(BM_FigureMask566)->Unit(benchmark::kMillisecond);

void BM_AutoCropSubject4000x3000(benchmark::State& state)
{
    const Pixels& p = photo4000();
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::autoCrop(p, true, 0.18));
}
BENCHMARK(BM_AutoCropSubject4000x3000)->Unit(benchmark::kMillisecond);

void BM_AutoCropBorder4000x3000(benchmark::State& state)
{
    static const Pixels p = scan(4000, 3000);
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::autoCrop(p, false));
}
BENCHMARK(BM_AutoCropBorder4000x3000)->Unit(benchmark::kMillisecond);

// Worst case of the border mode: every row and column is flat, so it reads
// nearly the whole reduced grid twice.
void BM_AutoCropBorderWhite4000x3000(benchmark::State& state)
{
    static const Pixels p(4000, 3000, Pixels::Bytes(4 * 4000 * 3000, 255));
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::autoCrop(p, false));
}
BENCHMARK(BM_AutoCropBorderWhite4000x3000)->Unit(benchmark::kMillisecond);

// The parts of figureMask, to see what dominates.
void BM_SampleColours566(benchmark::State& state)
{
    const Pixels& p = photo2048();
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::sampleColours(p, 566, 566));
}
BENCHMARK(BM_SampleColours566)->Unit(benchmark::kMillisecond);

void BM_Erode566(benchmark::State& state)
{
    vt::Mask m = vt::figureMask(photo2048(), 566, 566, 0.18);
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::erode(m, 566, 566, 3));
}
BENCHMARK(BM_Erode566)->Unit(benchmark::kMillisecond);

void BM_SmoothMask566(benchmark::State& state)
{
    vt::Mask m = vt::figureMask(photo2048(), 566, 566, 0.18);
    for (auto _ : state)
        benchmark::DoNotOptimize(vt::smoothMask(m, 566, 566));
}
BENCHMARK(BM_SmoothMask566)->Unit(benchmark::kMillisecond);

void BM_CropHalf4000x3000(benchmark::State& state)
{
    const Pixels& p = photo4000();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.crop({0.25, 0.25, 0.75, 0.75}));
}
BENCHMARK(BM_CropHalf4000x3000)->Unit(benchmark::kMillisecond);

void BM_MapRoundTrip2048(benchmark::State& state)
{
    const Pixels& p = photo2048();
    for (auto _ : state)
        benchmark::DoNotOptimize(Pixels::fromMap(p.toMap()));
}
BENCHMARK(BM_MapRoundTrip2048)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
