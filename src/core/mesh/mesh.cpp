/*
 * Implements the raw block allocator behind GrowBuffer and the out-of-line Mesh operations: a
 * closed box, shell bookkeeping, copying one mesh into another, and bounding-box placement. Shell
 * methods share shellStart: beginShell() records the triangle count, and endShell() measures and,
 * if needed, flips only the triangles after it, then moves it to the end. append() also moves
 * shellStart to the end, so a later endShell() leaves appended triangles alone.
 */
#include "core/mesh/mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vt {

void* flatAllocate(std::size_t bytes)
{
    // 2 << 20 = 2,097,152 bytes, one 2 MB huge page.
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    void* block = nullptr;
    if (bytes >= kHugePage) {
        // aligned_alloc wants a multiple of the alignment; the tail past
        // `bytes` is never touched, so it costs address space only.
        block = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
#ifdef __linux__
        if (block)
            ::madvise(block, bytes, MADV_HUGEPAGE); // a hint: ignored where huge pages are off
#endif
    } else {
        // malloc(0) may return null, which the check below would treat as failure; asking for one
        // byte avoids that.
        block = std::malloc(bytes > 0 ? bytes : 1);
    }
    if (!block)
        throw std::bad_alloc();
    return block;
}

void flatRelease(void* block) noexcept
{
    std::free(block);
}

void Mesh::box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    beginShell();
    const std::int32_t p0 = addVertex(x0, y0, z0);
    const std::int32_t p1 = addVertex(x1, y0, z0);
    const std::int32_t p2 = addVertex(x1, y1, z0);
    const std::int32_t p3 = addVertex(x0, y1, z0);
    const std::int32_t p4 = addVertex(x0, y0, z1);
    const std::int32_t p5 = addVertex(x1, y0, z1);
    const std::int32_t p6 = addVertex(x1, y1, z1);
    const std::int32_t p7 = addVertex(x0, y1, z1);
    // With x0<x1 and y0<y1, the bottom runs (x0,y0)→(x0,y1)→(x1,y1)→(x1,y0), clockwise seen from
    // above, so its normal points down and out; the other faces follow the same rule.
    quad(p0, p3, p2, p1);
    quad(p4, p5, p6, p7);
    quad(p0, p1, p5, p4);
    quad(p1, p2, p6, p5);
    quad(p2, p3, p7, p6);
    quad(p3, p0, p4, p7);
    endShell();
}

std::int32_t Mesh::beginShell()
{
    shellStart = triangleCount();
    return static_cast<std::int32_t>(shellStart);
}

void Mesh::endShell()
{
    const std::size_t first = static_cast<std::size_t>(shellStart) * 3;
    const std::size_t end = triangleBuffer.count();
    double sixVolume = 0;
    // Each term is det[a b c], six times the signed volume of the tetrahedron the triangle forms
    // with the origin. Over a closed shell the sum is six times the enclosed volume whatever the
    // origin, and it is positive when the triangles wind outward.
    for (std::size_t t = first; t < end; t += 3) {
        const float* a = &positionBuffer[static_cast<std::size_t>(triangleBuffer[t]) * 3];
        const float* b = &positionBuffer[static_cast<std::size_t>(triangleBuffer[t + 1]) * 3];
        const float* c = &positionBuffer[static_cast<std::size_t>(triangleBuffer[t + 2]) * 3];
        const double ax = a[0], ay = a[1], az = a[2];
        const double bx = b[0], by = b[1], bz = b[2];
        const double cx = c[0], cy = c[1], cz = c[2];
        sixVolume += ax * (by * cz - bz * cy) - ay * (cz * bx - bz * cx) + az * (bx * cy - by * cx);
    }
    // Swapping the second and third index reverses a triangle; a zero sum, as for an empty shell,
    // leaves the winding untouched.
    if (sixVolume < 0) {
        for (std::size_t t = first; t < end; t += 3)
            std::swap(triangleBuffer[t + 1], triangleBuffer[t + 2]);
    }
    shellStart = triangleCount();
}

void Mesh::append(const Mesh& other, double dz, bool flip)
{
    // Sizes first and reads by index: appending a mesh to itself reallocates the
    // very buffers being read, and must copy only what was there before.
    const std::int32_t base = vertexCount();
    // The light buffer holds one value per vertex, against three floats per vertex for positions.
    const std::size_t vertices = other.lightBuffer.count();
    const std::size_t indices = other.triangleBuffer.count();
    reserveMore(vertices, indices / 3);
    for (std::size_t v = 0; v < vertices; ++v) {
        const double x = other.positionBuffer[v * 3];
        double y = other.positionBuffer[v * 3 + 1];
        double z = other.positionBuffer[v * 3 + 2];
        // Negating y and z is a half turn about X, a proper rotation, so outward winding survives
        // without swapping indices.
        if (flip) {
            y = -y;
            z = -z;
        }
        addVertex(x, y, z + dz, other.lightBuffer[v]);
    }
    for (std::size_t i = 0; i < indices; ++i)
        triangleBuffer.add(base + other.triangleBuffer[i]);
    shellStart = triangleCount();
}

Bounds Mesh::bounds() const
{
    const auto pos = positions();
    if (pos.empty())
        return {0, 0, 0, 0, 0, 0};
    // Seeding from the first vertex, not from infinities, keeps every bound an actual coordinate.
    Bounds b{pos[0], pos[1], pos[2], pos[0], pos[1], pos[2]};
    for (std::size_t i = 0; i < pos.size(); i += 3) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            const float value = pos[i + axis];
            // Min in slots 0–2, max in 3–5: for example, points (1,5,2) and (3,0,2) give
            // {1,0,2,3,5,2}.
            if (value < b[axis])
                b[axis] = value;
            if (value > b[axis + 3])
                b[axis + 3] = value;
        }
    }
    return b;
}

void Mesh::placeOnBed()
{
    placeOnBed(bounds());
}

void Mesh::placeOnBed(const Bounds& b)
{
    // For example, x bounds 10…30 give dx = −20, which moves the centre to 0; dz lifts minZ onto z
    // = 0.
    const double dx = -(static_cast<double>(b[0]) + b[3]) / 2;
    const double dy = -(static_cast<double>(b[1]) + b[4]) / 2;
    const double dz = -static_cast<double>(b[2]);
    auto pos = positionBuffer.mutableView();
    for (std::size_t i = 0; i < pos.size(); i += 3) {
        // The sum is done in double and rounded back to float once per coordinate.
        pos[i] = static_cast<float>(pos[i] + dx);
        pos[i + 1] = static_cast<float>(pos[i + 1] + dy);
        pos[i + 2] = static_cast<float>(pos[i + 2] + dz);
    }
}

} // namespace vt
