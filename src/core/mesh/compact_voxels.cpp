#include "core/mesh/compact_voxels.h"

#include <array>
#include <bit>
#include <utility>

namespace vt {

VoxelGrid::VoxelGrid(int nx, int ny, int nz) : nx_(nx), ny_(ny), nz_(nz)
{
    if (!empty())
        bits_.assign((static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz) + 63) / 64,
                     0);
}

namespace {

// One merged rectangle of faces in the plane coordinate[axis] = k, spanning
// [u0, u1] × [v0, v1] of the plane's two other axes; `outward` when the solid
// lies below the plane (the face looks towards +axis).
struct Rectangle {
    int axis;
    bool outward;
    int k, u0, v0, u1, v1;
};

// The plane's first and second axes, chosen so that first × second = axis:
// counter-clockwise in (u, v) is then counter-clockwise seen from +axis.
constexpr std::array<std::array<int, 2>, 3> kPlaneAxes{{{1, 2}, {2, 0}, {0, 1}}};

// Lattice points (nx + 1) × (ny + 1) × (nz + 1), one bit each, with the
// number of set bits before each word, so a point's vertex index is its rank.
class LatticeMarks {
public:
    explicit LatticeMarks(const VoxelGrid& grid)
        : sx_(static_cast<std::size_t>(grid.nx()) + 1), sy_(static_cast<std::size_t>(grid.ny()) + 1),
          bits_((sx_ * sy_ * (static_cast<std::size_t>(grid.nz()) + 1) + 63) / 64, 0)
    {
    }

    std::size_t index(const std::array<int, 3>& p) const
    {
        return (static_cast<std::size_t>(p[2]) * sy_ + static_cast<std::size_t>(p[1])) * sx_ +
               static_cast<std::size_t>(p[0]);
    }
    void mark(std::size_t i) { bits_[i >> 6] |= std::uint64_t(1) << (i & 63); }
    bool marked(std::size_t i) const { return (bits_[i >> 6] >> (i & 63)) & 1; }

    // Gives every marked point its vertex, in lattice order.
    void addVertices(Mesh& mesh, double s, double z0)
    {
        before_.resize(bits_.size());
        std::uint32_t count = 0;
        for (std::size_t w = 0; w < bits_.size(); ++w) {
            before_[w] = count;
            count += static_cast<std::uint32_t>(std::popcount(bits_[w]));
        }
        mesh.reserveMore(count, 0);
        for (std::size_t w = 0; w < bits_.size(); ++w) {
            for (std::uint64_t word = bits_[w]; word != 0; word &= word - 1) {
                const std::size_t i = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
                const auto x = static_cast<int>(i % sx_);
                const auto y = static_cast<int>(i / sx_ % sy_);
                const auto z = static_cast<int>(i / (sx_ * sy_));
                mesh.addVertex(x * s, y * s, z0 + z * s);
            }
        }
    }

    std::int32_t rank(std::size_t i) const
    {
        const std::uint64_t below = bits_[i >> 6] & ((std::uint64_t(1) << (i & 63)) - 1);
        return static_cast<std::int32_t>(before_[i >> 6] + static_cast<std::uint32_t>(std::popcount(below)));
    }

private:
    std::size_t sx_, sy_;
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> before_;
};

// Greedy rectangles over one plane's face mask (nu × nv, row-major in v),
// which is cleared as its cells are taken.
template <typename Add>
void mergeFaces(std::vector<std::uint8_t>& mask, int nu, int nv, Add&& add)
{
    const auto at = [nu](int u, int v) { return static_cast<std::size_t>(v) * static_cast<std::size_t>(nu) + static_cast<std::size_t>(u); };
    for (int v = 0; v < nv; ++v) {
        for (int u = 0; u < nu; ++u) {
            if (!mask[at(u, v)])
                continue;
            int w = 1;
            while (u + w < nu && mask[at(u + w, v)])
                ++w;
            int h = 1;
            for (; v + h < nv; ++h) {
                bool whole = true;
                for (int i = 0; i < w && whole; ++i)
                    whole = mask[at(u + i, v + h)] != 0;
                if (!whole)
                    break;
            }
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i)
                    mask[at(u + i, v + j)] = 0;
            add(u, v, u + w, v + h);
            u += w - 1;
        }
    }
}

std::vector<Rectangle> mergedFaces(const VoxelGrid& grid)
{
    const std::array<int, 3> n{grid.nx(), grid.ny(), grid.nz()};
    std::vector<Rectangle> rectangles;
    for (const int axis : {2, 0, 1}) {
        const int ua = kPlaneAxes[static_cast<std::size_t>(axis)][0];
        const int va = kPlaneAxes[static_cast<std::size_t>(axis)][1];
        const int nu = n[static_cast<std::size_t>(ua)], nv = n[static_cast<std::size_t>(va)];
        const std::size_t cells = static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv);
        std::vector<std::uint8_t> up(cells), down(cells);
        for (int k = 0; k <= n[static_cast<std::size_t>(axis)]; ++k) {
            bool any = false;
            std::array<int, 3> c{};
            for (int v = 0; v < nv; ++v) {
                c[static_cast<std::size_t>(va)] = v;
                for (int u = 0; u < nu; ++u) {
                    c[static_cast<std::size_t>(ua)] = u;
                    c[static_cast<std::size_t>(axis)] = k - 1;
                    const bool below = grid.filled(c[0], c[1], c[2]);
                    c[static_cast<std::size_t>(axis)] = k;
                    const bool above = grid.filled(c[0], c[1], c[2]);
                    const std::size_t i = static_cast<std::size_t>(v) * static_cast<std::size_t>(nu) + static_cast<std::size_t>(u);
                    up[i] = below && !above;
                    down[i] = above && !below;
                    any = any || below != above;
                }
            }
            if (!any)
                continue;
            for (const bool outward : {false, true})
                mergeFaces(outward ? up : down, nu, nv, [&](int u0, int v0, int u1, int v1) {
                    rectangles.push_back({axis, outward, k, u0, v0, u1, v1});
                });
        }
    }
    return rectangles;
}

// A lattice point of a rectangle's plane at (u, v).
std::array<int, 3> point(const Rectangle& r, int u, int v)
{
    std::array<int, 3> p{};
    p[static_cast<std::size_t>(r.axis)] = r.k;
    p[static_cast<std::size_t>(kPlaneAxes[static_cast<std::size_t>(r.axis)][0])] = u;
    p[static_cast<std::size_t>(kPlaneAxes[static_cast<std::size_t>(r.axis)][1])] = v;
    return p;
}

// A point of a rectangle's outline: its vertex and how far along the outline
// from the lower left corner it lies (either way round, the same measure).
struct OutlinePoint {
    std::int32_t vertex;
    int along;
};

} // namespace

void compactVoxels(Mesh& mesh, const VoxelGrid& grid, double s, double z0)
{
    if (grid.empty())
        return;
    const std::vector<Rectangle> rectangles = mergedFaces(grid);
    LatticeMarks marks(grid);
    for (const Rectangle& r : rectangles)
        for (const auto& [u, v] : {std::pair{r.u0, r.v0}, std::pair{r.u1, r.v0}, std::pair{r.u1, r.v1}, std::pair{r.u0, r.v1}})
            marks.mark(marks.index(point(r, u, v)));

    mesh.beginShell();
    const std::int32_t first = mesh.vertexCount();
    marks.addVertices(mesh, s, z0);
    mesh.reserveMore(0, 2 * rectangles.size());
    // The two halves of the outline from the lower left corner to the upper
    // right one: along the bottom and up the right side; up the left side and
    // along the top. Only marked points are on them.
    std::vector<OutlinePoint> right, left;
    for (const Rectangle& r : rectangles) {
        right.clear();
        left.clear();
        auto take = [&](std::vector<OutlinePoint>& half, int u, int v) {
            const std::size_t i = marks.index(point(r, u, v));
            if (marks.marked(i))
                half.push_back({first + marks.rank(i), (u - r.u0) + (v - r.v0)});
        };
        for (int u = r.u0; u <= r.u1; ++u)
            take(right, u, r.v0);
        for (int v = r.v0 + 1; v <= r.v1; ++v)
            take(right, r.u1, v);
        for (int v = r.v0; v <= r.v1; ++v)
            take(left, r.u0, v);
        for (int u = r.u0 + 1; u <= r.u1; ++u)
            take(left, u, r.v1);

        // Counter-clockwise in (u, v); turned over for faces looking towards −axis.
        auto tri = [&](const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& c) {
            if (r.outward)
                mesh.tri(a.vertex, b.vertex, c.vertex);
            else
                mesh.tri(a.vertex, c.vertex, b.vertex);
        };
        // Every triangle takes one edge of one half and a point of the other
        // that is neither end corner, so no two of its corners lie on a common
        // side with the third.
        const std::size_t endR = right.size() - 1, endL = left.size() - 1;
        tri(right[0], right[1], left[1]);
        std::size_t i = 1, j = 1;
        while (i + 1 < endR || j + 1 < endL) {
            if (j + 1 == endL || (i + 1 < endR && right[i + 1].along <= left[j + 1].along)) {
                tri(right[i], right[i + 1], left[j]);
                ++i;
            } else {
                tri(right[i], left[j + 1], left[j]);
                ++j;
            }
        }
        tri(right[i], right[endR], left[j]);
    }
    mesh.endShell();
}

} // namespace vt
