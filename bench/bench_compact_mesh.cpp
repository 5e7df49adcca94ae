// Compact meshes against the full grid, for three photos of different
// character: a textured portrait, a landscape with a wide sky and a noisy
// texture (the worst case). Per shape: the whole export either way, with the
// triangles, the file size and the largest depth error at the grid points;
// then the meshing alone at a quarter, once and four times the export's
// cells, at 400 × 400 cells, and for a 2048-pixel photo at the widest plate.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "bench_photos.h"
#include "core/build/build_job.h"
#include "core/mesh/compact_sheet.h"
#include "core/kinds/litho.h"

namespace {

namespace fs = std::filesystem;

// Hashes a pixel position to a 32-bit value, so the same (x, y) gives the same grain on every run
// and in every photo that uses it.
std::uint32_t mix(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 2654435761u ^ y * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// Adds per-pixel grain of ±amplitude grey levels (a camera's noise), and
// `detail` levels of texture some 25 pixels across (hair, grass) where
// `textured` says so.
template <typename Where>
vt::Pixels grain(const vt::Pixels& base, double amplitude, double detail, Where textured)
{
    const int w = base.w(), h = base.h();
    vt::Pixels::Bytes rgba(base.rgba().begin(), base.rgba().end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w, v = (y + 0.5) / h;
            // mix % 2001 falls in 0..2000, so the factor runs from -1 to +1; for example, 1500
            // gives 0.5, which with amplitude 1.5 adds 0.75 grey levels. The same amount goes to
            // all three channels, so the grain stays grey.
            double add = amplitude * ((mix(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) % 2001) / 1000.0 - 1);
            if (textured(u, v))
                add += detail * std::sin(x * 0.25 + 2 * std::sin(y * 0.05)) * std::sin(y * 0.2);
            for (int c = 0; c < 3; ++c) {
                std::uint8_t& b = rgba[static_cast<std::size_t>(4 * (x + w * y) + c)];
                // Rounds, then clamps to 0..255, so grain near black or white saturates instead of
                // wrapping. Alpha (c = 3) is never touched.
                b = static_cast<std::uint8_t>(std::clamp(std::lround(b + add), 0L, 255L));
            }
        }
    return vt::Pixels(w, h, std::move(rgba));
}

const vt::Pixels& portrait()
{
    // Static, so the 1800-pixel photo and its grain are built once and shared by every benchmark
    // that asks for it. Texture is added only where ellipseSubject returns a positive value.
    static const vt::Pixels photo = grain(vt::bench::portrait(1800, vt::bench::ellipseSubject), 1.5, 8,
                                          [](double u, double v) { return vt::bench::ellipseSubject(u, v, 2.0 / 3) > 0; });
    return photo;
}

const vt::Pixels& landscape()
{
    // Sky above, a tower, and grass in the lowest quarter.
    static const vt::Pixels photo =
        grain(vt::bench::landscape(1800, vt::bench::towerSubject), 1.5, 14, [](double, double v) { return v > 0.75; });
    return photo;
}

const vt::Pixels& noise()
{
    // Each pixel's three channels take the same top byte of mix, so the photo is grey noise with
    // no smooth areas for the compact mesh to merge.
    static const vt::Pixels photo = [] {
        const int w = 1200, h = 800;
        vt::Pixels::Bytes rgba(static_cast<std::size_t>(4 * w * h), 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    rgba[static_cast<std::size_t>(4 * (x + w * y) + c)] =
                        static_cast<std::uint8_t>(mix(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) >> 24);
        return vt::Pixels(w, h, std::move(rgba));
    }();
    return photo;
}

// Index 0 is the portrait, 1 the landscape, and any other value the noise photo.
const vt::Pixels& photoNumber(std::int64_t i) { return i == 0 ? portrait() : i == 1 ? landscape() : noise(); }
const char* photoName(std::int64_t i) { return i == 0 ? "portrait" : i == 1 ? "landscape" : "noise"; }

// Used both for the plans and for the export request, so the error measured in BM_Export matches
// the mesh that was written.
constexpr double kTolerance = vt::kDefaultTolerance;

using vt::bench::BenchDir;

// The plate's grid and corner depths as the generator makes them at the export budget.
struct Field {
    vt::LithoParams params;
    vt::LithoGrid grid;
    vt::CellMask mask;
    vt::LithoCorners corners;

    Field(const vt::Pixels& photo, vt::LithoShape shape, double width, double cellScale)
    {
        params.shape = shape;
        params.width = width;
        // The cell side spreads the plate's area over kExportCells cells and is never below 0.3 mm
        // before scaling. A cellScale of 2 doubles the side, which gives a quarter of the cells;
        // 0.5 gives four times as many.
        const double cell = std::max(std::sqrt(width * (width / photo.aspect()) / vt::kExportCells), 0.3) * cellScale;
        grid = vt::lithoGrid(params, photo.aspect(), cell);
        const bool wrap = shape == vt::LithoShape::cylinder;
        mask = vt::lithoCellMask(params, grid);
        // Cleaning needs the wrap flag so that cells on a cylinder's seam count the opposite edge
        // as a neighbour. Corners are computed after this, from the cleaned mask.
        vt::cleanMaskInPlace(mask, grid.columns, grid.rows, wrap);
        corners = vt::lithoCorners(params, photo, grid, mask);
    }

    vt::CompactPlan plan() const
    {
        return vt::planCompactSheet(mask, grid.columns, grid.rows, params.shape == vt::LithoShape::cylinder,
                                    corners.thickness,
                                    {kTolerance, vt::lithoChordColumns(params, grid, kTolerance)});
    }

    // Largest depth difference between the plan's relief and the grid, over every grid point.
    double largestError(const vt::CompactPlan& plan) const
    {
        const int nu = grid.columns;
        const bool wrap = params.shape == vt::LithoShape::cylinder;
        double worst = 0;
        for (const auto& t : plan.front) {
            std::array<double, 3> u{}, v{}, z{};
            int maxU = 0;
            for (int k = 0; k < 3; ++k)
                maxU = std::max(maxU, plan.vertices[static_cast<std::size_t>(t[k])].u);
            for (int k = 0; k < 3; ++k) {
                const auto& p = plan.vertices[static_cast<std::size_t>(t[k])];
                // On a cylinder, a triangle that crosses the seam joins column 0 to columns near
                // nu. Moving its u = 0 vertices to nu keeps the triangle narrow: with nu = 400 and
                // vertices at 399 and 0, the 0 becomes 400.
                u[k] = wrap && p.u == 0 && maxU > nu / 2 ? nu : p.u;
                v[k] = p.v;
                z[k] = corners.thickness[static_cast<std::size_t>(p.u + corners.perRow * p.v)];
            }
            // Twice the triangle's signed area. Each weight below is divided by it, so the weights
            // are positive inside the triangle whatever its winding.
            const double area = (u[1] - u[0]) * (v[2] - v[0]) - (v[1] - v[0]) * (u[2] - u[0]);
            // Visits every integer grid point in the triangle's bounding box. Points outside the
            // triangle are dropped by the weight test.
            for (int y = static_cast<int>(*std::min_element(v.begin(), v.end()));
                 y <= static_cast<int>(*std::max_element(v.begin(), v.end())); ++y)
                for (int x = static_cast<int>(*std::min_element(u.begin(), u.end()));
                     x <= static_cast<int>(*std::max_element(u.begin(), u.end())); ++x) {
                    std::array<double, 3> w{};
                    for (int k = 0; k < 3; ++k) {
                        const int a = (k + 1) % 3, b = (k + 2) % 3;
                        // Barycentric weight of vertex k: the signed area opposite it, over the
                        // whole.
                        w[k] = ((u[b] - u[a]) * (y - v[a]) - (v[b] - v[a]) * (x - u[a])) / area;
                    }
                    // The small margin keeps points that lie exactly on an edge, where rounding
                    // can make a weight slightly negative.
                    if (w[0] < -1e-9 || w[1] < -1e-9 || w[2] < -1e-9)
                        continue;
                    // Column nu exists only for the seam trick above; its depth is read from
                    // column 0.
                    const int gx = wrap && x == nu ? 0 : x;
                    const double depth = corners.thickness[static_cast<std::size_t>(gx + corners.perRow * y)];
                    // Depth interpolated from the triangle's corners against the grid's own depth
                    // at that point.
                    worst = std::max(worst, std::abs(w[0] * z[0] + w[1] * z[1] + w[2] * z[2] - depth));
                }
        }
        return worst;
    }
};

// The whole export (generator, file written and renamed) of a 120 mm plate,
// full (0) or compact (1).
void BM_Export(benchmark::State& state)
{
    const vt::Pixels& photo = photoNumber(state.range(0));
    const auto shape = static_cast<vt::LithoShape>(state.range(1));
    const bool compact = state.range(2) != 0;
    // A fresh temporary folder, removed when the benchmark returns.
    const BenchDir dir;
    vt::BuildRequest request;
    request.kind = vt::DesignKind::litho;
    vt::LithoParams params;
    params.shape = shape;
    request.params = params.toJson();
    request.pixels = photo;
    request.dir = dir.path.string();
    request.base = "plate";
    request.files.mesh = compact ? vt::MeshDetail::compact : vt::MeshDetail::full;
    request.files.tolerance = kTolerance;
    vt::ExportResult result;
    for (auto _ : state) {
        result = vt::exportJob(request);
        // Aborts rather than skipping, so a failed export can never be reported with a time.
        if (result.error)
            std::abort();
    }
    state.SetLabel(std::string(photoName(state.range(0))) + "/" + std::string(vt::lithoShapeName(shape)) +
                   (compact ? "/compact" : "/full"));
    // Treats the file as an 84-byte header plus 50 bytes per triangle; for example, 5,000,084
    // bytes gives 100,000 triangles.
    state.counters["triangles"] = static_cast<double>((result.bytes - 84) / 50);
    state.counters["MB"] = static_cast<double>(result.bytes) / 1e6;
    if (compact) {
        // Rebuilt after the timing loop, at the same width and at scale 1, so the error check is
        // not timed and describes the exported plate's grid.
        const Field field(photo, shape, params.width, 1.0);
        state.counters["error_mm"] = field.largestError(field.plan());
    }
}
BENCHMARK(BM_Export)
    ->ArgNames({"photo", "shape", "compact"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Meshing alone (the 2-D plan) of each shape at the export's detail.
void BM_MeshingShape(benchmark::State& state)
{
    const auto shape = static_cast<vt::LithoShape>(state.range(1));
    const Field field(photoNumber(state.range(0)), shape, 120, 1.0);
    std::size_t triangles = 0;
    for (auto _ : state) {
        const vt::CompactPlan plan = field.plan();
        // Counts the relief, the back and the walls together, so the figure compares with the
        // whole exported mesh.
        triangles = plan.front.size() + plan.back.size() + plan.walls.size();
        // Passing the data pointer keeps the plan from being optimised away without copying it.
        benchmark::DoNotOptimize(plan.front.data());
    }
    state.SetLabel(std::string(photoName(state.range(0))) + "/" + std::string(vt::lithoShapeName(shape)));
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_MeshingShape)
    ->ArgNames({"photo", "shape"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

// Meshing alone (the 2-D plan) of a flat 120 mm plate, the export's cells
// scaled by a quarter (cell × 2), one and four (cell ÷ 2).
void BM_Meshing(benchmark::State& state)
{
    // Range value 0 gives a quarter of the export's cells, 1 the same number and 2 four times as
    // many.
    const double cellScale = state.range(1) == 0 ? 2 : state.range(1) == 1 ? 1 : 0.5;
    const Field field(photoNumber(state.range(0)), vt::LithoShape::flat, 120, cellScale);
    std::size_t triangles = 0;
    for (auto _ : state) {
        const vt::CompactPlan plan = field.plan();
        triangles = plan.front.size() + plan.back.size() + plan.walls.size();
        benchmark::DoNotOptimize(plan.front.data());
    }
    const double cells = double(field.grid.columns) * field.grid.rows;
    state.SetLabel(std::string(photoName(state.range(0))) + " " + std::to_string(field.grid.columns) + "x" +
                   std::to_string(field.grid.rows));
    state.counters["cells"] = cells;
    state.counters["triangles"] = static_cast<double>(triangles);
    // The full grid has two front and two back triangles per cell, plus two wall triangles per
    // boundary edge. A 400 × 300 grid gives 480,000 + 2,800 = 482,800.
    state.counters["of_full"] = static_cast<double>(triangles) / (4 * cells + 2 * (field.grid.columns + field.grid.rows) * 2);
    // The cell count as a rate per iteration, inverted, gives the time taken per cell.
    state.counters["ns_per_cell"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_Meshing)->ArgNames({"photo", "scale"})->ArgsProduct({{0, 1, 2}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// 400 × 400 cells: a square crop of each photo on a 120 mm plate at 0.3 mm.
void BM_Meshing400(benchmark::State& state)
{
    const vt::Pixels& photo = photoNumber(state.range(0));
    const int side = std::min(photo.w(), photo.h());
    // Keeps a square from the top-left corner; the crop rectangle is in fractions of the photo.
    // For the 1200 × 800 noise photo this is {0, 0, 2/3, 1}.
    const vt::Pixels square = photo.crop(vt::CropRect{0, 0, double(side) / photo.w(), double(side) / photo.h()});
    vt::LithoParams params;
    params.frame = 0;
    const vt::LithoGrid grid = vt::lithoGrid(params, square.aspect(), 0.3);
    const vt::CellMask mask = vt::lithoCellMask(params, grid);
    const vt::LithoCorners corners = vt::lithoCorners(params, square, grid, mask);
    std::size_t triangles = 0;
    for (auto _ : state) {
        const vt::CompactPlan plan =
            vt::planCompactSheet(mask, grid.columns, grid.rows, false, corners.thickness, {kTolerance, 0});
        triangles = plan.front.size();
        benchmark::DoNotOptimize(plan.front.data());
    }
    state.SetLabel(std::string(photoName(state.range(0))) + " " + std::to_string(grid.columns) + "x" +
                   std::to_string(grid.rows));
    state.counters["relief_triangles"] = static_cast<double>(triangles);
    // Only the relief is counted here, so the full-grid reference is two triangles per cell.
    state.counters["of_full_relief"] = static_cast<double>(triangles) / (2.0 * grid.columns * grid.rows);
}
BENCHMARK(BM_Meshing400)->ArgName("photo")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A 2048-pixel photo on the widest plate (300 mm) at the export budget.
void BM_Meshing2048Widest(benchmark::State& state)
{
    // Built each time the benchmark function runs, before the timing loop. It uses the same grain
    // and grass band as landscape(), but at 2048 pixels.
    const vt::Pixels photo =
        grain(vt::bench::landscape(2048, vt::bench::towerSubject), 1.5, 14, [](double, double v) { return v > 0.75; });
    const Field field(photo, vt::LithoShape::flat, 300, 1.0);
    std::size_t triangles = 0;
    for (auto _ : state) {
        const vt::CompactPlan plan = field.plan();
        triangles = plan.front.size() + plan.back.size() + plan.walls.size();
        benchmark::DoNotOptimize(plan.front.data());
    }
    state.SetLabel(std::to_string(field.grid.columns) + "x" + std::to_string(field.grid.rows));
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_Meshing2048Widest)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
