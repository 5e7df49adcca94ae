// Lithophanes and figures exported compact, each compared with the full grid
// of the same design: a closed solid, the same box and volume, and the relief
// within the tolerance at every grid point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "core/build/build_job.h"
#include "core/build/design.h"
#include "core/kinds/figure.h"
#include "core/kinds/litho.h"
#include "support/image_fixtures.h"
#include "support/solid_check.h"
#include "support/temp_dir.h"

namespace vt {
namespace {

std::uint8_t clampByte(double g) { return static_cast<std::uint8_t>(std::clamp(std::lround(g), 0L, 255L)); }

// A face on a light background: a dark ellipse with shading and fine stripes.
Pixels portrait()
{
    return test::drawPixels(160, 200, [](int x, int y) {
        const double dx = (x - 80) / 55.0, dy = (y - 105) / 75.0;
        const bool face = dx * dx + dy * dy < 1;
        const double g = face ? 70 + 40 * std::sin(x * 0.09) + 12 * std::sin(y * 0.8) : 215 - 0.3 * y;
        return test::Rgba{clampByte(g), clampByte(g), clampByte(g), 255};
    });
}

// The worst case for a mesher: every pixel unrelated to its neighbours.
Pixels noisy()
{
    return test::drawPixels(120, 90, [](int x, int y) {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 2654435761u ^ static_cast<std::uint32_t>(y) * 40503u;
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        const auto g = static_cast<std::uint8_t>(h & 0xff);
        return test::Rgba{g, g, g, 255};
    });
}

Pixels grey() { return test::plainPixels(150, 100, {128, 128, 128, 255}); }

enum class Axis { y, minusY, z, none };

struct Case {
    std::string name;
    DesignKind kind;
    Json params;
    Pixels (*photo)();
    Axis thickness; // the relief's height along this axis, or none for a bent plate
};

std::vector<Case> cases()
{
    auto litho = [](const char* extra) {
        Json j = Design::defaultParams(DesignKind::litho);
        j.update(Json::parse(extra));
        return j;
    };
    auto figure = [](const char* extra) {
        Json j = Design::defaultParams(DesignKind::figure);
        j.update(Json::parse(extra));
        return j;
    };
    return {
        {"flatFramed", DesignKind::litho, litho(R"({})"), portrait, Axis::y},
        {"flatNoFrameNoFoot", DesignKind::litho, litho(R"({"frame":0,"foot":false})"), portrait, Axis::y},
        {"flatInvertedNoise", DesignKind::litho, litho(R"({"invert":true,"frame":0})"), noisy, Axis::y},
        {"heartFramed", DesignKind::litho, litho(R"({"shape":"heart"})"), portrait, Axis::y},
        {"heartNoFrame", DesignKind::litho, litho(R"({"shape":"heart","frame":0,"foot":false})"), noisy, Axis::y},
        {"curved", DesignKind::litho, litho(R"({"shape":"curved","frame":0})"), portrait, Axis::none},
        {"curvedFramedHalfCircle", DesignKind::litho, litho(R"({"shape":"curved","curveDeg":180})"), grey,
         Axis::none},
        {"cylinderWithRing", DesignKind::litho, litho(R"({"shape":"cylinder"})"), portrait, Axis::none},
        {"cylinderNoRing", DesignKind::litho, litho(R"({"shape":"cylinder","baseHole":0,"frame":0})"), noisy,
         Axis::none},
        {"figureStanding", DesignKind::figure, figure(R"({})"), portrait, Axis::minusY},
        {"figureWholePhotoInverted", DesignKind::figure, figure(R"({"removeBg":false,"invert":true})"), noisy,
         Axis::minusY},
        {"keychain", DesignKind::figure, figure(R"({"mode":"keychain"})"), portrait, Axis::z},
        {"medal", DesignKind::figure, figure(R"({"mode":"medal"})"), portrait, Axis::z},
    };
}

// The triangles of the shell that holds vertex 0 (the relief sheet, built first).
std::vector<test::Triangle> firstShell(const Mesh& mesh)
{
    std::vector<std::int32_t> parent(static_cast<std::size_t>(mesh.vertexCount()));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](std::int32_t i) {
        while (parent[static_cast<std::size_t>(i)] != i)
            i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
        return i;
    };
    const auto all = test::triangleList(mesh);
    for (const auto& t : all)
        for (int k = 1; k < 3; ++k)
            parent[static_cast<std::size_t>(root(t[k]))] = root(t[0]);
    std::vector<test::Triangle> shell;
    for (const auto& t : all)
        if (root(t[0]) == root(0))
            shell.push_back(t);
    return shell;
}

// Position across the plate (a, b) and height h of a point for the axis.
void split(const Vec3& p, Axis axis, double& a, double& b, double& h)
{
    switch (axis) {
    case Axis::y:
        a = p.x, b = p.z, h = p.y;
        return;
    case Axis::minusY:
        a = p.x, b = p.z, h = -p.y;
        return;
    case Axis::z:
    case Axis::none:
        a = p.x, b = p.y, h = p.z;
        return;
    }
}

// The lowest height of the shell's vertices along the axis: its back. Each
// mesh is measured from its own back, as placing on the bed centres each by
// its own box, which may differ by the tolerance.
double backOf(const Mesh& mesh, const std::vector<test::Triangle>& shell, Axis axis)
{
    double back = 1e300;
    for (const auto& t : shell)
        for (const std::int32_t v : t) {
            double a = 0, b = 0, h = 0;
            split(test::vertexAt(mesh, v), axis, a, b, h);
            back = std::min(back, h);
        }
    return back;
}

// Largest difference between the full grid's relief vertices and the compact
// relief at the same place, seen along the thickness axis.
double largestHeightDifference(const Mesh& full, const Mesh& compact, Axis axis)
{
    const std::vector<test::Triangle> compactShell = firstShell(compact), fullShell = firstShell(full);
    const double compactBack = backOf(compact, compactShell, axis), fullBack = backOf(full, fullShell, axis);
    struct Flat {
        double a[3], b[3], h[3];
    };
    std::vector<Flat> faces;
    double lo = 1e300, hi = -1e300;
    for (const auto& t : compactShell) {
        Flat f{};
        for (int k = 0; k < 3; ++k) {
            split(test::vertexAt(compact, t[k]), axis, f.a[k], f.b[k], f.h[k]);
            f.h[k] -= compactBack;
        }
        const double area = (f.a[1] - f.a[0]) * (f.b[2] - f.b[0]) - (f.b[1] - f.b[0]) * (f.a[2] - f.a[0]);
        if (std::abs(area) < 1e-6)
            continue; // a wall, seen edge on
        faces.push_back(f);
        lo = std::min({lo, f.a[0], f.a[1], f.a[2]});
        hi = std::max({hi, f.a[0], f.a[1], f.a[2]});
    }
    // Faces bucketed in strips across a for the look-ups.
    const int strips = 256;
    const double width = (hi - lo) / strips + 1e-9;
    std::vector<std::vector<std::size_t>> bucket(strips);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const auto& f = faces[i];
        const int s0 = static_cast<int>((std::min({f.a[0], f.a[1], f.a[2]}) - lo) / width);
        const int s1 = static_cast<int>((std::max({f.a[0], f.a[1], f.a[2]}) - lo) / width);
        for (int s = std::max(s0, 0); s <= std::min(s1, strips - 1); ++s)
            bucket[static_cast<std::size_t>(s)].push_back(i);
    }
    double largest = 0;
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(full.vertexCount()), 0);
    // The full sheet's vertices come in pairs, relief then back; the relief is the one farther out.
    for (const auto& t : fullShell) {
        for (const std::int32_t v : t) {
            if (seen[static_cast<std::size_t>(v)] || v % 2 != 0)
                continue;
            seen[static_cast<std::size_t>(v)] = 1;
            double a = 0, b = 0, h = 0;
            split(test::vertexAt(full, v), axis, a, b, h);
            h -= fullBack;
            const int s = std::clamp(static_cast<int>((a - lo) / width), 0, strips - 1);
            double top = -1e300;
            for (const std::size_t i : bucket[static_cast<std::size_t>(s)]) {
                const auto& f = faces[i];
                const double area = (f.a[1] - f.a[0]) * (f.b[2] - f.b[0]) - (f.b[1] - f.b[0]) * (f.a[2] - f.a[0]);
                double w[3];
                bool in = true;
                for (int k = 0; k < 3; ++k) {
                    const int p = (k + 1) % 3, q = (k + 2) % 3;
                    w[k] = ((f.a[q] - f.a[p]) * (b - f.b[p]) - (f.b[q] - f.b[p]) * (a - f.a[p])) / area;
                    in = in && w[k] > -1e-5;
                }
                if (in)
                    top = std::max(top, w[0] * f.h[0] + w[1] * f.h[1] + w[2] * f.h[2]);
            }
            EXPECT_GT(top, -1e300) << "no compact face over " << a << ", " << b;
            largest = std::max(largest, std::abs(top - h));
        }
    }
    return largest;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CompactSolid : public ::testing::TestWithParam<Case> {};

TEST_P(CompactSolid, MatchesTheFullGridWithinTheTolerance)
{
    const Case& c = GetParam();
    const std::optional<Pixels> photo = c.photo();
    const double tolerance = 0.02;
    const Mesh full = buildMesh(c.kind, c.params, photo, true, std::nullopt);
    const Mesh compact =
        buildMesh(c.kind, c.params, photo, true, std::nullopt, kDefaultLightPerMm,
                  FileOptions{MeshDetail::compact, tolerance});
    ASSERT_TRUE(test::isClosedSolid(compact));
    EXPECT_TRUE(test::standsOnBed(compact));
    EXPECT_LT(compact.triangleCount(), full.triangleCount());

    const Bounds fb = full.bounds(), cb = compact.bounds();
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(cb[static_cast<std::size_t>(i)], fb[static_cast<std::size_t>(i)], tolerance + 1e-4) << "bound " << i;
    const double volume = test::signedVolume(full);
    EXPECT_NEAR(test::signedVolume(compact), volume, 0.005 * volume);
    if (c.thickness != Axis::none) {
        EXPECT_LE(largestHeightDifference(full, compact, c.thickness), tolerance + 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, CompactSolid, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// The relief's error follows the tolerance asked for, at its two ends.
TEST(CompactSolid, ErrorFollowsTheToleranceAndFewerTrianglesForMore)
{
    const LithoParams p = LithoParams::fromJson(Json::parse(R"({"frame":0,"foot":false})"));
    const Pixels photo = portrait();
    const Mesh full = buildLitho(p, photo, 1.0);
    std::int64_t previous = full.triangleCount() + 1;
    for (const double tolerance : {kMinTolerance, kDefaultTolerance, kMaxTolerance}) {
        const Mesh compact = buildLitho(p, photo, 1.0, kDefaultLightPerMm, tolerance);
        ASSERT_TRUE(test::isClosedSolid(compact)) << tolerance;
        const double error = largestHeightDifference(full, compact, Axis::y);
        EXPECT_LE(error, tolerance + 1e-4);
        EXPECT_LT(compact.triangleCount(), previous) << tolerance;
        previous = compact.triangleCount();
    }
}

std::uint32_t facetsInFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[84] = {};
    in.read(header, 84);
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<std::uint8_t>(header[80 + i]);
    return n;
}

// At export detail a flat grey photo collapses to a handful of triangles,
// while the default export still writes the full grid.
TEST(CompactSolid, ExportOfAFlatGreyPhotoCollapses)
{
    test::TempDir dir;
    BuildRequest request;
    request.kind = DesignKind::litho;
    request.params = Design::defaultParams(DesignKind::litho);
    request.pixels = grey();
    request.dir = dir.path().string();
    request.base = "full";
    const ExportResult full = exportJob(request);
    ASSERT_FALSE(full.error) << *full.error;
    request.base = "compact";
    request.files.mesh = MeshDetail::compact;
    request.files.tolerance = 1e9; // out of range: clamped, not refused
    const ExportResult compact = exportJob(request);
    ASSERT_FALSE(compact.error) << *compact.error;

    const std::uint32_t fullFacets = facetsInFile(full.parts.at(0).path);
    const std::uint32_t compactFacets = facetsInFile(compact.parts.at(0).path);
    EXPECT_GT(fullFacets, 400000u);
    EXPECT_LT(compactFacets, 1000u);
    EXPECT_EQ(compact.bytes, 84u + 50u * compactFacets);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(compact.bounds()[static_cast<std::size_t>(i)], full.bounds()[static_cast<std::size_t>(i)], 1e-3);
}

} // namespace
} // namespace vt
