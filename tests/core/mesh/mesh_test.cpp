/*
 * Exercises Mesh: its empty state, the doubling growth of the F32 and I32 buffers, vertex and quad
 * adding, box building, shell closing, appending, bounds and placeOnBed. Results are read back
 * through the support helpers triangleList, vertexAt, isClosedSolid, signedVolume and standsOnBed.
 * Several tests write straight into the public triangleBuffer or read shellStart to set up or
 * inspect state. endShell only considers the triangles added since the last beginShell, so call
 * order decides which triangles it may reverse.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/mesh/mesh.h"
#include "support/solid_check.h"

namespace vt {
namespace {

using test::Triangle;
using test::triangleList;

// The eight corners and six faces of a unit box wound inward: every face seen
// from outside runs clockwise.
void addInwardBox(Mesh& m)
{
    // Offsetting by the current count keeps the indices right when the mesh already holds
    // vertices, as when a box was added first.
    const std::int32_t o = m.vertexCount();
    for (int i = 0; i < 8; ++i)
        m.addVertex(i & 1, (i >> 1) & 1, (i >> 2) & 1);
    m.quad(o + 0, o + 1, o + 3, o + 2); // bottom
    m.quad(o + 4, o + 6, o + 7, o + 5); // top
    m.quad(o + 0, o + 4, o + 5, o + 1); // y = 0
    m.quad(o + 2, o + 3, o + 7, o + 6); // y = 1
    m.quad(o + 0, o + 2, o + 6, o + 4); // x = 0
    m.quad(o + 1, o + 5, o + 7, o + 3); // x = 1
}

TEST(Mesh, NewMeshIsEmpty)
{
    Mesh m;
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(m.triangleCount(), 0);
    EXPECT_TRUE(m.positions().empty());
    EXPECT_TRUE(m.triangles().empty());
    EXPECT_TRUE(m.light().empty());
    // An empty mesh reports all-zero bounds.
    EXPECT_EQ(m.bounds(), (Bounds{0, 0, 0, 0, 0, 0}));
    // Placing an empty mesh must leave it empty and its bounds still zero.
    m.placeOnBed();
    EXPECT_EQ(m.vertexCount(), 0);
    EXPECT_EQ(m.bounds(), (Bounds{0, 0, 0, 0, 0, 0}));
    // Each buffer starts with room for 1024 elements before anything is added.
    EXPECT_EQ(m.positionBuffer.capacity(), 1024u);
    EXPECT_EQ(m.triangleBuffer.capacity(), 1024u);
    EXPECT_EQ(m.lightBuffer.capacity(), 1024u);
    EXPECT_EQ(m.shellStart, 0);
}

TEST(GrowBuffer, DoublesWhenFullAndKeepsValues)
{
    F32 f;
    I32 n;
    // Exactly 1024 adds fill each buffer to its capacity without growing it.
    for (int i = 0; i < 1024; ++i) {
        f.add(static_cast<float>(i) + 0.25f);
        n.add(-i);
    }
    EXPECT_EQ(f.capacity(), 1024u);
    // The 1025th element is the first that does not fit, so capacity doubles to 2048.
    f.add(1024.25f);
    n.add(-1024);
    EXPECT_EQ(f.capacity(), 2048u);
    EXPECT_EQ(n.capacity(), 2048u);
    ASSERT_EQ(f.count(), 1025u);
    for (int i = 0; i <= 1024; ++i) {
        ASSERT_EQ(f[i], static_cast<float>(i) + 0.25f) << "element " << i;
        ASSERT_EQ(n[i], -i) << "element " << i;
    }
    // The count reaches 2049, one past 2048, which doubles capacity to 4096.
    for (int i = 1025; i <= 2048; ++i)
        f.add(0);
    EXPECT_EQ(f.capacity(), 4096u);

    // 2049 + 10000 = 12049 elements are needed, so capacity doubles twice: 4096 → 8192 → 16384.
    f.reserveMore(10000);
    EXPECT_EQ(f.capacity(), 16384u) << "reserving grows by doubling too";
    EXPECT_EQ(f[1024], 1024.25f);

    // Past 2 MB the array comes in huge-page-aligned blocks; values stay.
    f.reserveMore(3u << 20);
    EXPECT_EQ(f.capacity(), 4194304u);
    for (int i = 0; i <= 1024; ++i)
        ASSERT_EQ(f[i], static_cast<float>(i) + 0.25f) << "element " << i;
    for (int i = 0; i < (3 << 20); ++i)
        f.add(static_cast<float>(i));
    // Before this loop the count was 2049, so this is the last element the loop added.
    EXPECT_EQ(f[2049 + (3 << 20) - 1], static_cast<float>((3 << 20) - 1));
}

TEST(GrowBuffer, MovedFromBufferGrowsAgain)
{
    F32 a;
    a.add(1);
    F32 b = std::move(a);
    EXPECT_EQ(b.count(), 1u);
    // A moved-from buffer must accept adds again, starting over at the default capacity.
    a.add(2); // NOLINT(bugprone-use-after-move): a moved-from buffer is documented as empty
    EXPECT_EQ(a.count(), 1u);
    EXPECT_EQ(a[0], 2);
    EXPECT_EQ(a.capacity(), 1024u);
}

TEST(Mesh, AddVertexNumbersInOrderAndDefaultsLight)
{
    Mesh m;
    // addVertex returns the index of the vertex it created, counting from zero.
    EXPECT_EQ(m.addVertex(1, 2, 3), 0);
    EXPECT_EQ(m.addVertex(Vec3{4, 5, 6}), 1);
    // Vertices added without a light value get -1.
    EXPECT_EQ(m.addVertex(7, 8, 9, 0.5), 2);
    EXPECT_EQ(std::vector<float>(m.light().begin(), m.light().end()), (std::vector<float>{-1, -1, 0.5f}));
    EXPECT_EQ(std::vector<float>(m.positions().begin(), m.positions().end()),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(Mesh, QuadIsTwoTrianglesSharingTheFirstCorner)
{
    Mesh m;
    for (int i = 0; i < 4; ++i)
        m.addVertex(i, 0, 0);
    // quad(a, b, c, d) splits into (a, b, c) and (a, c, d).
    m.quad(3, 1, 0, 2);
    EXPECT_EQ(triangleList(m), (std::vector<Triangle>{{3, 1, 0}, {3, 0, 2}}));
}

TEST(Mesh, BoxHasItsCornersAndFacesInOrder)
{
    Mesh m;
    // The bottom corners 0–3 run round at z = 0 and 4–7 repeat them at z = 3; the volume is 1 · 2
    // · 3 = 6.
    m.box(0, 0, 0, 1, 2, 3);
    ASSERT_EQ(m.vertexCount(), 8);
    const std::vector<float> corners{0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0, 0, 0, 3, 1, 0, 3, 1, 2, 3, 0, 2, 3};
    EXPECT_EQ(std::vector<float>(m.positions().begin(), m.positions().end()), corners);
    EXPECT_EQ(triangleList(m), (std::vector<Triangle>{{0, 3, 2}, {0, 2, 1}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5},
                                                      {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6},
                                                      {3, 0, 4}, {3, 4, 7}}));
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 6);
    // box closes its own shell, so shellStart moves past its 12 triangles.
    EXPECT_EQ(m.shellStart, 12);
}

struct SwappedBox {
    std::string name;
    std::array<double, 6> corners;
    bool reversed; // an odd number of swapped axes turns the faces inward
};

void PrintTo(const SwappedBox& c, std::ostream* os) { *os << c.name; }

class BoxCorners : public ::testing::TestWithParam<SwappedBox> {};

// Passing a corner pair with min and max swapped must still give a unit box facing outward, with
// the plain box's triangles reversed when an odd number of axes were swapped.
TEST_P(BoxCorners, FacesOutwardWhateverTheCornerOrder)
{
    const auto& c = GetParam().corners;
    Mesh plain;
    plain.box(0, 0, 0, 1, 1, 1);
    Mesh m;
    m.box(c[0], c[1], c[2], c[3], c[4], c[5]);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 1);

    auto expected = triangleList(plain);
    if (GetParam().reversed)
        for (auto& t : expected)
            std::swap(t[1], t[2]);
    EXPECT_EQ(triangleList(m), expected);
}

// Swapping x and y mirrors twice, which cancels, so xySwapped keeps the plain winding; allSwapped
// mirrors three times and is reversed.
INSTANTIATE_TEST_SUITE_P(Mesh, BoxCorners,
                         ::testing::ValuesIn(std::vector<SwappedBox>{
                             {"inOrder", {0, 0, 0, 1, 1, 1}, false},
                             {"allSwapped", {1, 1, 1, 0, 0, 0}, true},
                             {"xSwapped", {1, 0, 0, 0, 1, 1}, true},
                             {"xySwapped", {1, 1, 0, 0, 0, 1}, false},
                         }),
                         [](const auto& info) { return info.param.name; });

TEST(Mesh, EndShellTurnsAnInwardShellOutward)
{
    Mesh m;
    m.beginShell();
    addInwardBox(m);
    const auto inward = triangleList(m);
    // Precondition: the box wound inward encloses negative volume.
    ASSERT_LT(test::signedVolume(m), 0);
    // endShell reverses every triangle of the shell because its volume is negative.
    m.endShell();
    auto expected = inward;
    for (auto& t : expected)
        std::swap(t[1], t[2]);
    EXPECT_EQ(triangleList(m), expected);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_EQ(m.shellStart, 12);
}

TEST(Mesh, EndShellTestsOnlyTheCurrentShell)
{
    Mesh m;
    m.box(0, 0, 0, 1, 1, 1);
    // The box closed its shell at 12 triangles, so these 12 inward triangles fall outside any
    // shell.
    addInwardBox(m); // added after the box's shell was closed, without a shell of its own
    m.beginShell();
    m.endShell();
    EXPECT_EQ(m.shellStart, 24) << "an empty shell only moves the start";
    // 1 for the outward box plus −1 for the inward one.
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 0) << "the inward box outside the shell stays inward";
}

TEST(Mesh, EndShellIsNoRepair)
{
    Mesh m;
    m.beginShell();
    addInwardBox(m);
    m.triangleBuffer[1] = 3; // flip the first triangle (0, 1, 3) to (0, 3, 1)
    m.triangleBuffer[2] = 1;
    const auto mixed = triangleList(m);
    m.endShell();
    auto expected = mixed;
    for (auto& t : expected)
        std::swap(t[1], t[2]);
    EXPECT_EQ(triangleList(m), expected) << "the whole shell is reversed, the odd triangle with it";
    EXPECT_FALSE(test::isClosedSolid(m));
}

TEST(Mesh, EndShellLeavesAFlatShellAlone)
{
    Mesh m;
    m.beginShell();
    m.addVertex(0, 0, 0);
    m.addVertex(0, 1, 0);
    m.addVertex(1, 0, 0);
    m.tri(0, 1, 2); // faces down, but encloses no volume
    // A single flat triangle encloses no volume, so endShell has no sign to act on and keeps its
    // winding.
    m.endShell();
    EXPECT_EQ(triangleList(m), (std::vector<Triangle>{{0, 1, 2}}));
}

TEST(Mesh, AppendOffsetsIndicesAndFlipsAboutX)
{
    Mesh other;
    other.addVertex(1, 2, 3, 0.25);
    other.addVertex(4, 5, 6);
    other.addVertex(7, 8, 9);
    other.tri(0, 2, 1);

    Mesh m;
    m.addVertex(0, 0, 0);
    m.addVertex(0, 0, 0);
    // With the flip, (x, y, z) becomes (x, −y, −z) before z is raised by 10, so (1, 2, 3) lands at
    // (1, −2, 7); indices shift by the 2 vertices already present.
    m.append(other, 10, true);
    ASSERT_EQ(m.vertexCount(), 5);
    const Vec3 p = test::vertexAt(m, 2);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.z, 7);
    EXPECT_EQ(m.light()[2], 0.25f);
    EXPECT_EQ(m.light()[3], -1);
    EXPECT_EQ(triangleList(m), (std::vector<Triangle>{{2, 4, 3}}));
    // After the append the mesh holds one triangle, and shellStart already points past it.
    EXPECT_EQ(m.shellStart, 1) << "appended triangles are not tested again by a later endShell";

    // Without the flip only the z offset applies: (1, 2, 3) becomes (1, 2, 3.5) at index 5.
    m.append(other, 0.5);
    const Vec3 q = test::vertexAt(m, 5);
    EXPECT_EQ(q.y, 2);
    EXPECT_EQ(q.z, 3.5);
}

TEST(Mesh, AppendKeepsAFlippedSolidClosedAndOutward)
{
    Mesh box;
    box.box(0, 0, 0, 2, 3, 4);
    Mesh m;
    // The flip is a half turn about x, which keeps orientation, so the volume stays +2 · 3 · 4 =
    // 24.
    m.append(box, 0, true);
    EXPECT_TRUE(test::isClosedSolid(m));
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 24);
}

TEST(Mesh, AppendToItselfDuplicatesWhatWasThere)
{
    Mesh m;
    m.box(0, 0, 0, 1, 1, 1);
    // Enough vertices that the copy must reallocate the buffers it reads from.
    for (int i = 0; i < 400; ++i)
        m.addVertex(i, i, i);
    // The 408 vertices and 12 triangles are copied once with z raised by 5: copy 414 of corner 6
    // (1, 1, 1) has z = 6, triangle 12 is (0, 3, 2) shifted by 408, and the volume is 1 + 1 = 2.
    m.append(m, 5);
    ASSERT_EQ(m.vertexCount(), 816);
    ASSERT_EQ(m.triangleCount(), 24);
    EXPECT_EQ(test::vertexAt(m, 408 + 6).z, 6);
    EXPECT_EQ(test::vertexAt(m, 408 + 407).x, 399);
    EXPECT_EQ(triangleList(m)[12], (Triangle{408, 411, 410}));
    EXPECT_DOUBLE_EQ(test::signedVolume(m), 2);
}

TEST(Mesh, BoundsCountUnreferencedVertices)
{
    Mesh m;
    m.box(-1, 2, 3, 4, 5, 6);
    m.addVertex(10, -20, 0.5);
    // Bounds are ordered min x, y, z then max x, y, z; the loose vertex sets max x, min y and min
    // z.
    EXPECT_EQ(m.bounds(), (Bounds{-1, -20, 0.5f, 10, 5, 6}));
}

TEST(Mesh, PlaceOnBedCentresAndLowersTheModel)
{
    Mesh m;
    m.box(10.5, -3, 7, 13, 8, 9.25);
    m.box(11, 0, 2, 12, 1, 3);
    // The two boxes span x 10.5–13, y −3–8 and z 2–9.25, so centring gives ±1.25 and ±5.5 and
    // lowering gives z from 0 to 7.25.
    m.placeOnBed();
    const Bounds b = m.bounds();
    EXPECT_EQ(b[2], 0);
    EXPECT_FLOAT_EQ(b[0], -b[3]);
    EXPECT_FLOAT_EQ(b[1], -b[4]);
    EXPECT_FLOAT_EQ(b[3], 1.25f);
    EXPECT_FLOAT_EQ(b[5], 7.25f);
    EXPECT_TRUE(test::standsOnBed(m));
    EXPECT_TRUE(test::isClosedSolid(m));
}

} // namespace
} // namespace vt
