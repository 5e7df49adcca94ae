/*
 * Geometric checks for test meshes, read through Mesh's flat arrays: positions hold x, y, z for
 * each vertex and triangles hold three vertex indices each. isClosedSolid checks sizes and
 * indices, then counts each directed edge against its reverse. It then groups vertices into shells
 * with a union-find and requires every shell's signed volume, built from tripleProduct, to be
 * positive. windingNumber sums solid angles, and insideAlike compares two meshes' winding numbers
 * on a grid taken from the reference's own coordinates. standsOnBed reads only the mesh's bounds.
 */
#include "support/solid_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace vt::test {
namespace {

// Packs the ordered pair with a in the high 32 bits and b in the low, going through uint32 so sign
// bits never spill into the other half; edgeKey(1, 2) is 0x100000002 and edgeKey(2, 1) is
// 0x200000001, so a→b and b→a stay separate keys.
std::uint64_t edgeKey(std::int32_t a, std::int32_t b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

// Returns a·(b×c), which is six times the signed volume of the tetrahedron the triangle spans with
// the origin; summed over a closed surface, the origin's position cancels out.
double tripleProduct(const Mesh& mesh, std::int32_t a, std::int32_t b, std::int32_t c)
{
    const auto p = mesh.positions();
    const double ax = p[a * 3], ay = p[a * 3 + 1], az = p[a * 3 + 2];
    const double bx = p[b * 3], by = p[b * 3 + 1], bz = p[b * 3 + 2];
    const double cx = p[c * 3], cy = p[c * 3 + 1], cz = p[c * 3 + 2];
    return ax * (by * cz - bz * cy) - ay * (cz * bx - bz * cx) + az * (bx * cy - by * cx);
}

struct UnionFind {
    std::vector<std::int32_t> parent;
    explicit UnionFind(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    std::int32_t find(std::int32_t x)
    {
        while (parent[x] != x) {
            parent[x] = parent[parent[x]];
            x = parent[x];
        }
        return x;
    }
    void join(std::int32_t a, std::int32_t b) { parent[find(a)] = find(b); }
};

} // namespace

// By the divergence theorem the sum is the enclosed volume of a closed, consistently oriented
// surface, and it is negative when every triangle faces inward; an empty mesh gives 0.
double signedVolume(const Mesh& mesh)
{
    const auto t = mesh.triangles();
    double sum = 0;
    for (std::size_t i = 0; i < t.size(); i += 3)
        sum += tripleProduct(mesh, t[i], t[i + 1], t[i + 2]);
    return sum / 6;
}

::testing::AssertionResult isClosedSolid(const Mesh& mesh, EdgeRule rule)
{
    const auto t = mesh.triangles();
    const std::int32_t vertices = mesh.vertexCount();
    if (t.size() % 3 != 0)
        return ::testing::AssertionFailure() << "index count " << t.size() << " is not a multiple of 3";
    if (mesh.light().size() * 3 != mesh.positions().size())
        return ::testing::AssertionFailure() << "light values do not match the vertex count";
    if (t.empty())
        return ::testing::AssertionFailure() << "the mesh has no triangles";
    // Every later pass indexes positions or packs edges with these values, so the range check has
    // to come first.
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] < 0 || t[i] >= vertices)
            return ::testing::AssertionFailure() << "index " << t[i] << " at " << i << " is out of range [0, "
                                                 << vertices << ")";
    // A triangle that names one vertex twice has a self-loop edge that balances
    // itself, so the edge test alone would let it through.
    for (std::size_t i = 0; i < t.size(); i += 3)
        if (t[i] == t[i + 1] || t[i + 1] == t[i + 2] || t[i + 2] == t[i])
            return ::testing::AssertionFailure() << "triangle " << i / 3 << " (" << t[i] << ", " << t[i + 1] << ", "
                                                 << t[i + 2] << ") repeats a vertex";

    std::unordered_map<std::uint64_t, int> directed;
    directed.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            ++directed[edgeKey(t[i + k], t[i + (k + 1) % 3])];
    // In a box of 12 outward triangles each a→b occurs once and each b→a once, so count and back
    // are both 1 and either rule passes; a surface touching itself along an edge can give 2 and 2,
    // which only balanced accepts; a missing face leaves back at 0 and fails both rules.
    for (const auto& [key, count] : directed) {
        const auto a = static_cast<std::int32_t>(key >> 32);
        const auto b = static_cast<std::int32_t>(key & 0xffffffffu);
        const auto reverse = directed.find(edgeKey(b, a));
        const int back = reverse == directed.end() ? 0 : reverse->second;
        if (rule == EdgeRule::exactlyOnce && (count != 1 || back != 1))
            return ::testing::AssertionFailure() << "edge " << a << "->" << b << " occurs " << count
                                                 << " times and its reverse " << back << " times";
        if (rule == EdgeRule::balanced && count != back)
            return ::testing::AssertionFailure() << "edge " << a << "->" << b << " occurs " << count
                                                 << " times but its reverse " << back << " times";
    }

    // Joining each triangle's first vertex to its other two puts every vertex reachable through
    // shared vertices in one set; two boxes that share no vertex keep two roots.
    UnionFind shells(static_cast<std::size_t>(vertices));
    for (std::size_t i = 0; i < t.size(); i += 3) {
        shells.join(t[i], t[i + 1]);
        shells.join(t[i], t[i + 2]);
    }
    std::map<std::int32_t, double> volumes;
    for (std::size_t i = 0; i < t.size(); i += 3)
        volumes[shells.find(t[i])] += tripleProduct(mesh, t[i], t[i + 1], t[i + 2]) / 6;
    // !(volume > 0) rejects zero, negative and NaN volumes; two coincident triangles of opposite
    // winding pass the edge test, yet together they add 0 here.
    for (const auto& [root, volume] : volumes)
        if (!(volume > 0))
            return ::testing::AssertionFailure() << "the shell of vertex " << root << " has volume " << volume;
    return ::testing::AssertionSuccess();
}

double windingNumber(const Mesh& mesh, const Vec3& p)
{
    const auto t = mesh.triangles();
    double sum = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        const Vec3 a0 = vertexAt(mesh, t[i]), b0 = vertexAt(mesh, t[i + 1]), c0 = vertexAt(mesh, t[i + 2]);
        const Vec3 a{a0.x - p.x, a0.y - p.y, a0.z - p.z};
        const Vec3 b{b0.x - p.x, b0.y - p.y, b0.z - p.z};
        const Vec3 c{c0.x - p.x, c0.y - p.y, c0.z - p.z};
        auto dot = [](const Vec3& u, const Vec3& v) { return u.x * v.x + u.y * v.y + u.z * v.z; };
        const double la = std::sqrt(dot(a, a)), lb = std::sqrt(dot(b, b)), lc = std::sqrt(dot(c, c));
        const double det = a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
        // The solid angle of the triangle seen from p (Van Oosterom and Strackee).
        sum += 2 * std::atan2(det, la * lb * lc + dot(a, b) * lc + dot(b, c) * la + dot(c, a) * lb);
    }
    // A closed outward surface around p adds up to 4π, so the quotient is 1; seen from outside,
    // the solid angles cancel to 0.
    return sum / (4 * std::numbers::pi);
}

::testing::AssertionResult insideAlike(const Mesh& reference, const Mesh& other, int points)
{
    const auto pos = reference.positions();
    std::array<std::vector<double>, 3> levels;
    for (std::size_t i = 0; i < pos.size(); ++i)
        levels[i % 3].push_back(pos[i]);
    std::array<std::vector<double>, 3> at;
    std::size_t total = 1;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<double>& l = levels[static_cast<std::size_t>(axis)];
        std::sort(l.begin(), l.end());
        l.erase(std::unique(l.begin(), l.end()), l.end());
        if (l.empty())
            return ::testing::AssertionFailure() << "the reference has no vertices";
        std::vector<double>& a = at[static_cast<std::size_t>(axis)];
        // The samples are one unit below the lowest value, the midpoint of each neighbouring pair
        // and one unit above the highest, so n distinct values give n + 1 samples and none equals
        // a vertex coordinate.
        a.push_back(l.front() - 1);
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            a.push_back((l[i] + l[i + 1]) / 2);
        a.push_back(l.back() + 1);
        total *= a.size();
    }
    // The same share of each axis's midpoints, every step-th.
    const double keep = std::cbrt(std::max(1.0, static_cast<double>(total) / std::max(points, 1)));
    // Worked example: 40 distinct values per axis give 41 samples each, 68921 in all; with points
    // = 2000 the ratio is about 34.5 and its cube root about 3.26, so step is 3 and each axis
    // keeps 14 indices, 2744 points in total. A points value of 0 or less counts as 1.
    const auto step = static_cast<std::size_t>(std::max(1.0, std::floor(keep)));
    for (std::size_t i = 0; i < at[0].size(); i += step)
        for (std::size_t j = 0; j < at[1].size(); j += step)
            for (std::size_t k = 0; k < at[2].size(); k += step) {
                const Vec3 p{at[0][i], at[1][j], at[2][k]};
                const double want = windingNumber(reference, p), got = windingNumber(other, p);
                // The reference must wind a whole number of times to within 1e-6, and other must
                // equal that whole number; the first point that fails either test ends the search.
                if (std::abs(got - std::round(want)) > 1e-6 || std::abs(want - std::round(want)) > 1e-6)
                    return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << ", " << p.z
                                                         << ") the reference winds " << want << " times, the other "
                                                         << got << " times";
            }
    return ::testing::AssertionSuccess();
}

std::vector<Triangle> triangleList(const Mesh& mesh)
{
    const auto t = mesh.triangles();
    std::vector<Triangle> list;
    list.reserve(t.size() / 3);
    for (std::size_t i = 0; i + 2 < t.size(); i += 3)
        list.push_back({t[i], t[i + 1], t[i + 2]});
    return list;
}

Vec3 vertexAt(const Mesh& mesh, std::int32_t i)
{
    const auto p = mesh.positions();
    const std::size_t at = static_cast<std::size_t>(i) * 3;
    return {p[at], p[at + 1], p[at + 2]};
}

::testing::AssertionResult standsOnBed(const Mesh& mesh, double tolerance)
{
    const Bounds b = mesh.bounds();
    if (std::abs(b[2]) > tolerance)
        return ::testing::AssertionFailure() << "lowest point at z = " << b[2];
    const double cx = (double(b[0]) + b[3]) / 2, cy = (double(b[1]) + b[4]) / 2;
    // Bounds keep the minima at 0 to 2 and the maxima at 3 to 5. The centre may stray by tolerance
    // times the larger XY extent, taken as no less than 1: with the default 1e-3, a part 200 wide
    // may sit 0.2 off centre.
    const double scale = std::max({1.0, double(b[3]) - b[0], double(b[4]) - b[1]});
    if (std::abs(cx) > tolerance * scale || std::abs(cy) > tolerance * scale)
        return ::testing::AssertionFailure() << "centre at (" << cx << ", " << cy << ")";
    return ::testing::AssertionSuccess();
}

} // namespace vt::test
