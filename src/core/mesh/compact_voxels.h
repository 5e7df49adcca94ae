#pragma once
// The surface voxels() builds, with far fewer triangles and exactly the same
// solid: the faces of each plane that look the same way are merged into
// rectangles (greedily, row by row, then as many rows as match), and each
// rectangle is cut into triangles through every lattice point on its outline
// that any rectangle has as a corner. Where two faces meet, both outlines
// then pass through the same points, so no vertex lies inside another
// triangle's edge and every directed edge is balanced by its reverse, as on
// the full surface; cells that touch only along an edge or at a corner share
// its lattice points as they do there. The rectangle's triangles zip its two
// outline halves together (bottom and right side against left side and top),
// so none of them is degenerate, whatever points the sides carry.
#include <cstdint>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt {

// Filled cells of an nx × ny × nz grid, one bit each.
class VoxelGrid {
public:
    VoxelGrid(int nx, int ny, int nz);

    int nx() const { return nx_; }
    int ny() const { return ny_; }
    int nz() const { return nz_; }
    bool empty() const { return nx_ <= 0 || ny_ <= 0 || nz_ <= 0; }

    void set(int x, int y, int z)
    {
        const std::size_t i = index(x, y, z);
        bits_[i >> 6] |= std::uint64_t(1) << (i & 63);
    }
    // Cells outside the grid are empty.
    bool filled(int x, int y, int z) const
    {
        if (x < 0 || y < 0 || z < 0 || x >= nx_ || y >= ny_ || z >= nz_)
            return false;
        const std::size_t i = index(x, y, z);
        return (bits_[i >> 6] >> (i & 63)) & 1;
    }

private:
    std::size_t index(int x, int y, int z) const
    {
        return (static_cast<std::size_t>(z) * static_cast<std::size_t>(ny_) + static_cast<std::size_t>(y)) *
                   static_cast<std::size_t>(nx_) +
               static_cast<std::size_t>(x);
    }

    int nx_, ny_, nz_;
    std::vector<std::uint64_t> bits_;
};

// Adds the merged surface of the grid's filled cells as one shell, cells of
// edge s, the lowest layer starting at z0, at the very lattice positions
// voxels() gives its vertices. An empty grid adds nothing.
void compactVoxels(Mesh& mesh, const VoxelGrid& grid, double s, double z0);

// The same for a filled(x, y, z) -> bool called once per cell.
template <typename FilledFn>
void compactVoxels(Mesh& mesh, int nx, int ny, int nz, FilledFn&& filled, double s, double z0)
{
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return;
    VoxelGrid grid(nx, ny, nz);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                if (filled(x, y, z))
                    grid.set(x, y, z);
    compactVoxels(mesh, grid, s, z0);
}

} // namespace vt
