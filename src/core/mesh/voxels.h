#pragma once
// The closed surface of the filled cells of an nx × ny × nz grid of cubes of
// edge s, the lowest layer starting at height z0: one quad per face of a
// filled cell that borders an empty cell or the grid's outside. Lattice points
// are shared through two layers of vertex indices, so memory beyond the mesh is
// 2 × (nx + 1)(ny + 1) integers whatever nz is. Cells touching only along an
// edge share its vertices: the surface may touch itself there, but every
// directed edge is still balanced by its reverse.
//
// filled(x, y, z) -> bool is called once per cell and at most six more times per
// filled cell (its neighbours inside the grid); never outside the grid.
// `progress` hears of every row of cells done.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/mesh/mesh.h"
#include "core/work/progress.h"

namespace vt {

template <typename FilledFn>
void voxels(Mesh& mesh, int nx, int ny, int nz, FilledFn&& filled, double s, double z0,
            const Progress& progress = {})
{
    if (nx <= 0 || ny <= 0 || nz <= 0)
        return;
    mesh.beginShell();
    const int stride = nx + 1;
    const std::size_t layerSize = static_cast<std::size_t>(stride) * static_cast<std::size_t>(ny + 1);
    std::vector<std::int32_t> lower(layerSize, -1);
    std::vector<std::int32_t> upper(layerSize, -1);

    for (int z = 0; z < nz; ++z) {
        // A corner at lattice (x, y) on level `top` (0: this layer's floor, 1: its ceiling).
        auto vertex = [&](int x, int y, int top) {
            std::int32_t& slot = (top ? upper : lower)[static_cast<std::size_t>(y * stride + x)];
            if (slot < 0)
                slot = mesh.addVertex(x * s, y * s, z0 + (z + top) * s);
            return slot;
        };
        auto face = [&](int ax, int ay, int az, int bx, int by, int bz, int cx, int cy, int cz, int dx, int dy,
                        int dz) {
            const std::int32_t a = vertex(ax, ay, az);
            const std::int32_t b = vertex(bx, by, bz);
            const std::int32_t c = vertex(cx, cy, cz);
            const std::int32_t d = vertex(dx, dy, dz);
            mesh.quad(a, b, c, d);
        };
        for (int y = 0; y < ny; ++y) {
            progress.report(static_cast<std::size_t>(z) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(y),
                            static_cast<std::size_t>(nz) * static_cast<std::size_t>(ny));
            for (int x = 0; x < nx; ++x) {
                if (!filled(x, y, z))
                    continue;
                if (z == 0 || !filled(x, y, z - 1))
                    face(x, y, 0, x, y + 1, 0, x + 1, y + 1, 0, x + 1, y, 0);
                if (z == nz - 1 || !filled(x, y, z + 1))
                    face(x, y, 1, x + 1, y, 1, x + 1, y + 1, 1, x, y + 1, 1);
                if (x == 0 || !filled(x - 1, y, z))
                    face(x, y, 0, x, y, 1, x, y + 1, 1, x, y + 1, 0);
                if (x == nx - 1 || !filled(x + 1, y, z))
                    face(x + 1, y, 0, x + 1, y + 1, 0, x + 1, y + 1, 1, x + 1, y, 1);
                if (y == 0 || !filled(x, y - 1, z))
                    face(x, y, 0, x + 1, y, 0, x + 1, y, 1, x, y, 1);
                if (y == ny - 1 || !filled(x, y + 1, z))
                    face(x, y + 1, 0, x, y + 1, 1, x + 1, y + 1, 1, x + 1, y + 1, 0);
            }
        }
        std::swap(lower, upper);
        std::fill(upper.begin(), upper.end(), -1);
    }
    mesh.endShell();
    progress.report(1.0);
}

} // namespace vt
