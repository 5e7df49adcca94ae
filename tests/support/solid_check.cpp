#include "support/solid_check.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <unordered_map>
#include <vector>

namespace vt::test {
namespace {

std::uint64_t edgeKey(std::int32_t a, std::int32_t b)
{
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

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

    UnionFind shells(static_cast<std::size_t>(vertices));
    for (std::size_t i = 0; i < t.size(); i += 3) {
        shells.join(t[i], t[i + 1]);
        shells.join(t[i], t[i + 2]);
    }
    std::map<std::int32_t, double> volumes;
    for (std::size_t i = 0; i < t.size(); i += 3)
        volumes[shells.find(t[i])] += tripleProduct(mesh, t[i], t[i + 1], t[i + 2]) / 6;
    for (const auto& [root, volume] : volumes)
        if (!(volume > 0))
            return ::testing::AssertionFailure() << "the shell of vertex " << root << " has volume " << volume;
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
    const double scale = std::max({1.0, double(b[3]) - b[0], double(b[4]) - b[1]});
    if (std::abs(cx) > tolerance * scale || std::abs(cy) > tolerance * scale)
        return ::testing::AssertionFailure() << "centre at (" << cx << ", " << cy << ")";
    return ::testing::AssertionSuccess();
}

} // namespace vt::test
