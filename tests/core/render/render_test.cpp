#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "core/render/render.h"

namespace vt {
namespace {

// A colour in failure messages as (r, g, b).
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}
Rgb rgbOf(Argb c) { return {redOf(c), greenOf(c), blueOf(c)}; }

// Loose triangles, each with its own three vertices and a light value per
// corner, in the flat arrays of a preview result.
struct Soup {
    std::vector<float> positions;
    std::vector<std::int32_t> triangles;
    std::vector<float> light;
    Bounds bounds{};

    std::int32_t vertex(Vec3 p, double lightValue = kNoLight)
    {
        const float xyz[3] = {float(p.x), float(p.y), float(p.z)};
        for (int k = 0; k < 3; ++k) {
            if (light.empty() || xyz[k] < bounds[k])
                bounds[k] = xyz[k];
            if (light.empty() || xyz[k] > bounds[k + 3])
                bounds[k + 3] = xyz[k];
        }
        positions.insert(positions.end(), xyz, xyz + 3);
        light.push_back(float(lightValue));
        return static_cast<std::int32_t>(light.size() - 1);
    }
    Soup& tri(Vec3 a, Vec3 b, Vec3 c, double la = kNoLight, double lb = kNoLight, double lc = kNoLight)
    {
        const std::int32_t ia = vertex(a, la), ib = vertex(b, lb), ic = vertex(c, lc);
        triangles.insert(triangles.end(), {ia, ib, ic});
        return *this;
    }
};

// Facing the eye at yaw 0, pitch 0 (its normal is -y), 6 wide and 8 high in
// the plane y = 0: the box's diagonal is 10, so the radius is 5 and the eye 16
// away. On a 160-pixel canvas a point at depth 0 is scaled by 160·1.35/16 = 13.5.
Soup frontTriangle(double y = 0, double scale = 1, double light = kNoLight)
{
    Soup s;
    s.tri({-3 * scale, y, -4 * scale}, {3 * scale, y, -4 * scale}, {0, y, 4 * scale}, light, light, light);
    return s;
}

RenderSettings canvas(int width = 160, int height = 160)
{
    RenderSettings s;
    s.width = width;
    s.height = height;
    return s;
}

std::vector<Rgb> cornerColors(const TriangleBatch& batch)
{
    std::vector<Rgb> out;
    for (Argb c : batch.colors)
        out.push_back(rgbOf(c));
    return out;
}

// ---------------------------------------------------------------------------
// When there is nothing to draw.

struct NothingCase {
    std::string name;
    Soup soup;
    RenderSettings settings;
};
void PrintTo(const NothingCase& c, std::ostream* out) { *out << c.name; }


std::vector<NothingCase> nothingCases()
{
    std::vector<NothingCase> cases;
    cases.push_back({"NoData", Soup{}, canvas()});
    Soup verticesOnly;
    verticesOnly.vertex({0, 0, 0});
    verticesOnly.vertex({1, 0, 0});
    verticesOnly.vertex({0, 0, 1});
    cases.push_back({"VerticesButNoTriangle", verticesOnly, canvas()});
    cases.push_back({"ZeroWidth", frontTriangle(), canvas(0, 160)});
    cases.push_back({"ZeroHeight", frontTriangle(), canvas(160, 0)});
    cases.push_back({"NegativeSize", frontTriangle(), canvas(-5, -5)});
    cases.push_back({"FacingAway", Soup{}.tri({-3, 0, -4}, {0, 0, 4}, {3, 0, -4}), canvas()});
    cases.push_back({"PointSized", Soup{}.tri({2, 2, 2}, {2, 2, 2}, {2, 2, 2}), canvas()});
    cases.push_back({"CornerNotANumber", Soup{}.tri({-3, 0, -4}, {3, 0, -4}, {0, std::nan(""), 4}), canvas()});
    return cases;
}

class RenderNothing : public ::testing::TestWithParam<NothingCase> {};

TEST_P(RenderNothing, GivesNoBatch)
{
    Renderer renderer;
    EXPECT_FALSE(renderer.render(previewOf(GetParam().soup), GetParam().settings).has_value());
}

INSTANTIATE_TEST_SUITE_P(Render, RenderNothing, ::testing::ValuesIn(nothingCases()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Framing and projection.

TEST(RenderFraming, ModelSpansAboutEightyFourPercentOfTheSmallerSide)
{
    Renderer renderer;
    const Soup s = frontTriangle();
    const auto batch = renderer.render(previewOf(s), canvas(320, 160));
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 1u);
    // Corners (-3, -4), (3, -4), (0, 4) scaled by 13.5 about the canvas centre (160, 80), y down.
    const std::vector<float> expected = {119.5f, 134.0f, 200.5f, 134.0f, 160.0f, 26.0f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(batch->positions[i], expected[i], 1e-3) << "coordinate " << i;
}

TEST(RenderFraming, TinyModelIsFramedWithRadiusOne)
{
    // Radius 0.05 would put the eye 0.16 away and blow the model up to the
    // canvas; with radius 1 the eye is 3.2 away and the scale 216 / 3.2 = 67.5.
    Renderer renderer;
    const Soup s = frontTriangle(0, 0.01);
    const auto batch = renderer.render(previewOf(s), canvas());
    ASSERT_TRUE(batch);
    EXPECT_NEAR(batch->positions[2], 80 + 0.03 * 67.5, 1e-4);
    EXPECT_NEAR(batch->positions[3], 80 + 0.04 * 67.5, 1e-4);
}

TEST(RenderFraming, ZoomScalesAboutTheCanvasCentre)
{
    Renderer renderer;
    const Soup s = frontTriangle();
    RenderSettings settings = canvas();
    settings.zoom = 2;
    const auto batch = renderer.render(previewOf(s), settings);
    ASSERT_TRUE(batch);
    EXPECT_NEAR(batch->positions[2], 80 + 3 * 27.0, 1e-3);
    EXPECT_NEAR(batch->positions[3], 80 + 4 * 27.0, 1e-3);
}

TEST(RenderFraming, EachCornerCarriesTheReciprocalOfItsDistanceFromTheEye)
{
    // A tilted triangle whose corners lie 2 nearer and 3 and 4 farther than
    // the box's middle, and zoom does not move the eye.
    Soup s;
    s.tri({-3, -2, -4}, {3, 3, -4}, {0, 4, 4});
    s.vertex({0, -5, 0});
    s.vertex({0, 5, 0});
    const double eye = 3.2 * std::hypot(6.0, 10.0, 8.0) / 2;
    for (double zoom : {1.0, 2.5}) {
        RenderSettings settings = canvas();
        settings.zoom = zoom;
        Renderer renderer;
        const auto batch = renderer.render(previewOf(s), settings);
        ASSERT_TRUE(batch);
        ASSERT_EQ(batch->depths.size(), 3u);
        EXPECT_FLOAT_EQ(batch->depths[0], float(1 / (eye - 2)));
        EXPECT_FLOAT_EQ(batch->depths[1], float(1 / (eye + 3)));
        EXPECT_FLOAT_EQ(batch->depths[2], float(1 / (eye + 4)));
    }
}

struct TurnCase {
    std::string name;
    double yaw, pitch;
    int shown, hidden; // faces of `cardinalFaces`, -1 for none
};

// Four small triangles at the middle of four faces of a 2 mm cube, each facing
// out of it: 0 top (+z), 1 bottom (-z), 2 right (+x), 3 front (-y). In the lit
// view each face glows by its own light value, face / 4, so the batch's colours
// tell which faces were drawn.
Soup cardinalFaces()
{
    Soup s;
    auto face = [&](Vec3 a, Vec3 b, Vec3 c, int tag) { s.tri(a, b, c, tag / 4.0, tag / 4.0, tag / 4.0); };
    face({-0.2, -0.2, 1}, {0.2, -0.2, 1}, {0, 0.2, 1}, 0);
    face({-0.2, -0.2, -1}, {0, 0.2, -1}, {0.2, -0.2, -1}, 1);
    face({1, -0.2, -0.2}, {1, 0.2, -0.2}, {1, 0, 0.2}, 2);
    face({-0.2, -1, -0.2}, {0.2, -1, -0.2}, {0, -1, 0.2}, 3);
    // Two far corners so that the bounds are the whole cube, centred on the origin.
    s.vertex({-1, 1, -1});
    s.vertex({1, 1, 1});
    return s;
}

// The lit view's red for a light value, the sRGB transfer written out here
// again: red is full in sRGB, so it shows as sRGB(0.995 · light + 0.005).
int redOfLight(double light)
{
    const double linear = 0.995 * light + 0.005;
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return static_cast<int>(std::round(255 * encoded));
}

TEST(RenderFraming, YawAndPitchTurnTheModelAsTheViewerExpects)
{
    const std::vector<TurnCase> cases = {
        {"straight on shows the front", 0, 0, 3, -1},
        {"positive pitch shows the top", 1.2, 1.45, 0, 1},
        {"negative pitch shows the bottom", 0.3, -1.45, 1, 0},
        {"a quarter turn back shows the right side", -std::numbers::pi / 2, 0, 2, 3},
    };
    const Soup faces = cardinalFaces();
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSettings settings = canvas();
        settings.yaw = c.yaw;
        settings.pitch = c.pitch;
        settings.lit = true;
        Renderer renderer;
        const auto batch = renderer.render(previewOf(faces), settings);
        ASSERT_TRUE(batch);
        std::vector<int> reds;
        for (Argb colour : batch->colors)
            reds.push_back(redOf(colour));
        EXPECT_NE(std::find(reds.begin(), reds.end(), redOfLight(c.shown / 4.0)), reds.end());
        if (c.hidden >= 0) {
            EXPECT_EQ(std::find(reds.begin(), reds.end(), redOfLight(c.hidden / 4.0)), reds.end());
        }
    }
}

// ---------------------------------------------------------------------------
// Culling.

TEST(RenderCulling, EdgeOnAndDegenerateTrianglesAreCulled)
{
    Soup s = frontTriangle();
    // In the plane x = 0, which holds the eye: seen exactly edge-on.
    s.tri({0, -2, -2}, {0, 2, -2}, {0, 0, 2});
    s.tri({0, -2, -2}, {0, 0, 2}, {0, 2, -2});
    // Three points on one line.
    s.tri({-1, 0, 0}, {0, 0, 0}, {1, 0, 0});
    Renderer renderer;
    const auto batch = renderer.render(previewOf(s), canvas());
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), 1u);
}

TEST(RenderCulling, ClosedBoxShowsOnlyFacesTurnedToTheEye)
{
    Mesh box;
    box.box(-1, -1, -1, 1, 1, 1);
    Renderer renderer;
    RenderSettings settings = canvas();
    // Straight on, the eye sees the front face only: the sides are seen from
    // behind their planes, thanks to the perspective.
    auto batch = renderer.render(previewOf(box), settings);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), 2u);
    // Turned and tilted, three faces.
    settings.yaw = 0.6;
    settings.pitch = 0.4;
    batch = renderer.render(previewOf(box), settings);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), 6u);
}

// ---------------------------------------------------------------------------
// Drawing order: the depth test decides what shows, so the batch keeps the
// mesh's order, which keeps neighbouring triangles together on the screen.

struct OrderCase {
    std::string name;
    struct Placed {
        double x, y, light; // y is the depth; the light value tags the triangle
        bool facingAway = false;
    };
    std::vector<Placed> meshOrder;
    std::vector<double> drawnOrder; // the tags, as drawn
};

TEST(RenderOrder, VisibleTrianglesInMeshOrderWhateverTheirDepth)
{
    const std::vector<OrderCase> cases = {
        {"nearest first stays first", {{0, 0, 0.0}, {0, 10, 1.0}, {0, 5, 0.5}}, {0.0, 1.0, 0.5}},
        {"equal depths", {{0, 0, 0.2}, {8, 0, 0.9}, {16, 0, 0.0}, {24, 0, 0.6}, {32, 0, 1.0}}, {0.2, 0.9, 0.0, 0.6, 1.0}},
        {"a culled triangle leaves no gap",
         {{0, 10, 0.25}, {0, 5, 0.5, true}, {0, 0, 0.75}, {0, -5, 1.0}},
         {0.25, 0.75, 1.0}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Soup s;
        for (const auto& t : c.meshOrder) {
            if (t.facingAway)
                s.tri({t.x - 3, t.y, -4}, {t.x, t.y, 4}, {t.x + 3, t.y, -4}, t.light, t.light, t.light);
            else
                s.tri({t.x - 3, t.y, -4}, {t.x + 3, t.y, -4}, {t.x, t.y, 4}, t.light, t.light, t.light);
        }
        RenderSettings settings = canvas();
        settings.lit = true;
        Renderer renderer;
        const auto batch = renderer.render(previewOf(s), settings);
        ASSERT_TRUE(batch);
        std::vector<int> drawn, expected;
        for (std::size_t i = 0; i < batch->size(); ++i)
            drawn.push_back(redOf(batch->colors[3 * i]));
        for (double light : c.drawnOrder)
            expected.push_back(redOfLight(light));
        EXPECT_EQ(drawn, expected);
    }
}

// ---------------------------------------------------------------------------
// Shading.

// A triangle through the origin whose normal (b - a) × (c - a) points along n;
// u must be at right angles to n.
Soup facing(Vec3 n, Vec3 u, double light = kNoLight)
{
    const Vec3 v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
    Soup s;
    s.tri({0, 0, 0}, u, v, light, light, light);
    return s;
}

struct ShadeCase {
    std::string name;
    Soup soup;
    bool lit;
    Rgb expected;
};
void PrintTo(const ShadeCase& c, std::ostream* out) { *out << c.name; }


std::vector<ShadeCase> shadeCases()
{
    const Vec3 towardLight{kLightX, kLightY, kLightZ};
    const Vec3 acrossLight{0.55, 0, 0.42};
    return {
        {"NormalViewHeadOnToTheEye", frontTriangle(), false, {192, 186, 175}}, // k = 0.68 · 0.72 + 0.32
        {"NormalViewHeadOnToTheLight", facing(towardLight, acrossLight), false, {237, 230, 216}},
        // Turned to the eye but away from the light (N · light < 0): ambient only.
        {"NormalViewTurnedAwayFromTheLight", facing({1, -0.5, 0}, {0, 0, 1}), false, {76, 74, 69}},
        // Each channel c of the warm colour (255, 205, 140) is shown as
        // sRGB(decode(c) · (0.995 · light + 0.005)): light values are linear light.
        {"LitViewLightOne", frontTriangle(0, 1, 1.0), true, {255, 205, 140}},
        {"LitViewLightZero", frontTriangle(0, 1, 0.0), true, {16, 10, 4}}, // 0.005 of the light: near black
        // A mid-grey mapped through the filament lets 0.216 through and is
        // seen as mid-grey: half the warm colour, not a seventh of it.
        {"LitViewFilamentMidGrey", frontTriangle(0, 1, 0.216), true, {129, 103, 68}},
        {"LitViewLightHalf", frontTriangle(0, 1, 0.5), true, {188, 150, 102}},
        {"LitViewLightAboveOneClamps", frontTriangle(0, 1, 2.0), true, {255, 205, 140}},
        {"LitViewNoLightHeadOnToTheLight", facing(towardLight, acrossLight), true, {48, 41, 34}},
        {"LitViewNoLightTurnedAwayFromTheLight", facing({1, -0.5, 0}, {0, 0, 1}), true, {18, 15, 13}},
    };
}

class RenderShading : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(RenderShading, EveryCornerHasTheExpectedColour)
{
    RenderSettings settings = canvas();
    settings.lit = GetParam().lit;
    Renderer renderer;
    const auto batch = renderer.render(previewOf(GetParam().soup), settings);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 1u);
    for (Argb c : batch->colors) {
        EXPECT_EQ(rgbOf(c), GetParam().expected);
        EXPECT_EQ(c >> 24, 0xFFu) << "colours are opaque";
    }
}

INSTANTIATE_TEST_SUITE_P(Render, RenderShading, ::testing::ValuesIn(shadeCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RenderShadingExtra, NormalViewShadesTheCallersColour)
{
    RenderSettings settings = canvas();
    settings.color = argb(100, 0, 255);
    const Soup s = facing({1, -0.5, 0}, {0, 0, 1});
    Renderer renderer;
    const auto batch = renderer.render(previewOf(s), settings);
    ASSERT_TRUE(batch);
    EXPECT_EQ(rgbOf(batch->colors[0]), (Rgb{32, 0, 82})); // 0.32 of each channel, 81.6 rounded up
}

TEST(RenderShadingExtra, LitViewColoursEachCornerByItsOwnVertex)
{
    Soup s;
    s.tri({-3, 0, -4}, {3, 0, -4}, {0, 0, 4}, 1.0, kNoLight, 0.0);
    RenderSettings settings = canvas();
    settings.lit = true;
    Renderer renderer;
    const auto batch = renderer.render(previewOf(s), settings);
    ASSERT_TRUE(batch);
    // Head-on to the eye, j = 0.72: brown g = round(39.6) = 40.
    EXPECT_EQ(cornerColors(*batch), (std::vector<Rgb>{{255, 205, 140}, {40, 34, 28}, {16, 10, 4}}));
    EXPECT_LT(batch->positions[0], batch->positions[2]) << "corner order follows the mesh triangle";
}

// ---------------------------------------------------------------------------
// Scratch arrays.

Mesh grid(int n)
{
    Mesh m;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.addVertex(i, 0, j);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = i + (n + 1) * j;
            m.quad(a, a + 1, a + n + 2, a + n + 1);
        }
    return m;
}

TEST(RenderScratch, ArraysGrowForLargerMeshesAndNeverShrink)
{
    Renderer renderer;
    EXPECT_EQ(renderer.vertexCapacity(), 0u);
    EXPECT_EQ(renderer.triangleCapacity(), 0u);

    const Mesh large = grid(20), small = grid(3), larger = grid(30);
    auto batch = renderer.render(previewOf(large), canvas());
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), 800u);
    EXPECT_EQ(renderer.vertexCapacity(), 441u);
    EXPECT_EQ(renderer.triangleCapacity(), 800u);

    batch = renderer.render(previewOf(small), canvas());
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), 18u) << "the batch holds exactly this frame's triangles";
    EXPECT_EQ(renderer.vertexCapacity(), 441u);
    EXPECT_EQ(renderer.triangleCapacity(), 800u);

    batch = renderer.render(previewOf(larger), canvas());
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->size(), 1800u);
    EXPECT_EQ(renderer.vertexCapacity(), 961u);
    EXPECT_EQ(renderer.triangleCapacity(), 1800u);
}

TEST(RenderScratch, ReusedRendererGivesTheSameBatchAsAFreshOne)
{
    Mesh box;
    box.box(0, 0, 0, 3, 2, 1);
    RenderSettings settings = canvas(200, 120);
    settings.yaw = -0.5;
    settings.pitch = 0.3;
    Renderer reused, fresh;
    ASSERT_TRUE(reused.render(previewOf(grid(12)), canvas()));
    const auto a = reused.render(previewOf(box), settings);
    const auto b = fresh.render(previewOf(box), settings);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(std::equal(a->positions.begin(), a->positions.end(), b->positions.begin(), b->positions.end()));
    EXPECT_TRUE(std::equal(a->colors.begin(), a->colors.end(), b->colors.begin(), b->colors.end()));
}

} // namespace
} // namespace vt
