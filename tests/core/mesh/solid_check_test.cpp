/*
 * Tests the support solid checker by feeding it damaged boxes that it must reject under both edge
 * rules, each with a failure message naming the fault. Further cases show which rule accepts
 * voxels that touch only along an edge, that separate outward shells pass with their volumes
 * summed, and how standsOnBed judges height and centring.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/mesh/voxels.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::EdgeRule;

// The checker is only as good as what it rejects: each case breaks a box in one
// way and names the words the failure message must contain.
struct Broken {
    std::string name;
    std::function<void(Mesh&)> damage;
    // A substring that the failure message must contain.
    std::string says;
};

void PrintTo(const Broken& c, std::ostream* os) { *os << c.name; }

class SolidCheckRejects : public ::testing::TestWithParam<Broken> {};

TEST_P(SolidCheckRejects, DamagedBox)
{
    Mesh m;
    m.box(0, 0, 0, 2, 3, 4);
    ASSERT_TRUE(test::isClosedSolid(m));
    GetParam().damage(m);
    // Every kind of damage must fail under both edge rules, not just the stricter one.
    for (const EdgeRule rule : {EdgeRule::exactlyOnce, EdgeRule::balanced}) {
        const ::testing::AssertionResult result = test::isClosedSolid(m, rule);
        EXPECT_FALSE(result);
        EXPECT_NE(std::string(result.message()).find(GetParam().says), std::string::npos) << result.message();
    }
}

// Removes the last `n` triangles.
void dropTriangles(Mesh& m, int n)
{
    // Rebuilds the mesh from all of its vertices, unused ones included, and all but the last n
    // triangles: with n = 2 and 36 indices, i runs to 27, keeping 10 triangles.
    Mesh kept;
    for (std::int32_t i = 0; i < m.vertexCount(); ++i)
        kept.addVertex(test::vertexAt(m, i));
    const auto t = m.triangles();
    for (std::size_t i = 0; i + 3 * static_cast<std::size_t>(n) < t.size(); i += 3)
        kept.tri(t[i], t[i + 1], t[i + 2]);
    m = std::move(kept);
}

INSTANTIATE_TEST_SUITE_P(
    SolidCheck, SolidCheckRejects,
    ::testing::ValuesIn(std::vector<Broken>{
        {"oneFlippedTriangle", [](Mesh& m) { std::swap(m.triangleBuffer[1], m.triangleBuffer[2]); }, "edge"},
        {"missingWall", [](Mesh& m) { dropTriangles(m, 2); }, "edge"},
        {"hole", [](Mesh& m) { dropTriangles(m, 1); }, "edge"},
        {"indexPastTheEnd", [](Mesh& m) { m.triangleBuffer[4] = 8; }, "out of range"},
        {"negativeIndex", [](Mesh& m) { m.triangleBuffer[0] = -1; }, "out of range"},
        {"insideOut",
         [](Mesh& m) {
             // Reversing every triangle keeps each edge matched, so only the sign of the volume
             // can reveal the fault.
             for (std::size_t i = 0; i < m.triangleBuffer.count(); i += 3)
                 std::swap(m.triangleBuffer[i + 1], m.triangleBuffer[i + 2]);
         },
         "volume"},
        {"duplicatedTriangle",
         [](Mesh& m) {
             const auto t = m.triangles();
             m.tri(t[0], t[1], t[2]);
         },
         "edge"},
        {"triangleRepeatingAVertex", [](Mesh& m) { m.tri(0, 0, 1); }, "repeats a vertex"},
        {"secondBoxInsideOut",
         [](Mesh& m) {
             Mesh inward;
             inward.box(10, 10, 10, 11, 11, 11);
             for (std::size_t i = 0; i < inward.triangleBuffer.count(); i += 3)
                 std::swap(inward.triangleBuffer[i + 1], inward.triangleBuffer[i + 2]);
             // The appended inward unit box adds −1 to the box's 24.
             m.append(inward);
         },
         "volume"},
        {"noTriangles", [](Mesh& m) { dropTriangles(m, 12); }, "no triangles"},
        {"flattenedToZeroVolume",
         [](Mesh& m) {
             // Corners 4–7 are the top ones; index 2 of each triple is z, so the box collapses
             // onto z = 0.
             for (std::size_t top = 4; top < 8; ++top)
                 m.positionBuffer[top * 3 + 2] = 0;
         },
         "volume"},
    }),
    [](const auto& info) { return info.param.name; });

TEST(SolidCheck, EdgeTouchingVoxelsAreBalancedButNotExactlyOnce)
{
    Mesh m;
    // Cells (0, 0) and (1, 1) share only the edge at x = y = 1, which four triangles then use.
    voxels(m, 2, 2, 1, [](int x, int y, int) { return x == y; }, 1, 0);
    EXPECT_TRUE(test::isClosedSolid(m, EdgeRule::balanced));
    EXPECT_FALSE(test::isClosedSolid(m, EdgeRule::exactlyOnce));
}

TEST(SolidCheck, SeparateOutwardShellsPass)
{
    Mesh m;
    m.box(0, 0, 0, 1, 1, 1);
    m.box(5, 5, 5, 6, 7, 8);
    EXPECT_TRUE(test::isClosedSolid(m));
    // 1 for the unit box plus 1 · 2 · 3 for the second.
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 7);
}

TEST(SolidCheck, StandsOnBed)
{
    Mesh m;
    m.box(-2, -1, 0, 2, 1, 3);
    EXPECT_TRUE(test::standsOnBed(m));
    Mesh raised;
    raised.box(-2, -1, 0.5, 2, 1, 3);
    EXPECT_FALSE(test::standsOnBed(raised));
    Mesh offCentre;
    offCentre.box(-2, -1, 0, 3, 1, 3);
    // x runs from −2 to 3, so the model is not centred.
    EXPECT_FALSE(test::standsOnBed(offCentre));
}

} // namespace
} // namespace vt
