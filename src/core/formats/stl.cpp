#include "core/formats/stl.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace vt {
namespace {

static_assert(std::endian::native == std::endian::little, "STL files are little-endian");

// One facet: unit normal (zero for a degenerate triangle) computed in double,
// then the three corners copied bit for bit, then the zero attribute.
void putFacet(unsigned char* out, const float* pa, const float* pb, const float* pc)
{
    const double ux = double(pb[0]) - pa[0], uy = double(pb[1]) - pa[1], uz = double(pb[2]) - pa[2];
    const double vx = double(pc[0]) - pa[0], vy = double(pc[1]) - pa[1], vz = double(pc[2]) - pa[2];
    double nx = uy * vz - uz * vy;
    double ny = uz * vx - ux * vz;
    double nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    const float normal[3] = {static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz)};
    std::memcpy(out, normal, 12);
    std::memcpy(out + 12, pa, 12);
    std::memcpy(out + 24, pb, 12);
    std::memcpy(out + 36, pc, 12);
    out[48] = 0;
    out[49] = 0;
}

} // namespace

std::uint64_t stlBytes(const Mesh& mesh)
{
    return 84 + kStlFacetBytes * static_cast<std::uint64_t>(mesh.triangleCount());
}

std::optional<std::string> writeStl(const Mesh& mesh, StagedFile& file, const Progress& progress)
{
    // The count field has 32 bits; a larger mesh cannot be written truthfully.
    if (mesh.triangleCount() > std::numeric_limits<std::uint32_t>::max())
        return file.target().string() + ": too many triangles for an STL file";
    const auto count = static_cast<std::uint32_t>(mesh.triangleCount());

    // One staging buffer, reused for every write; a small mesh needs only its
    // own size. Allocated before the file is created, so a failed allocation
    // leaves nothing behind.
    const std::size_t bufferFacets = std::max<std::size_t>(std::min<std::size_t>(count, kStlStagingFacets), 1);
    const FlatArray<unsigned char> staging = makeFlatArray<unsigned char>(bufferFacets * kStlFacetBytes);

    std::optional<std::string> error = file.open();
    if (error)
        return error;

    unsigned char header[84] = {};
    for (std::size_t i = 0; i < sizeof kStlHeaderText - 1 && i < 80; ++i)
        header[i] = static_cast<unsigned char>(kStlHeaderText[i]) & 0x7F;
    std::memcpy(header + 80, &count, 4);
    error = file.write(header, sizeof header);

    const auto pos = mesh.positions();
    const auto tris = mesh.triangles();
    std::size_t k = 0;
    for (std::size_t t = 0; t < tris.size() && !error; t += 3) {
        putFacet(staging.get() + k * kStlFacetBytes, &pos[static_cast<std::size_t>(tris[t]) * 3],
                 &pos[static_cast<std::size_t>(tris[t + 1]) * 3], &pos[static_cast<std::size_t>(tris[t + 2]) * 3]);
        if (++k == kStlStagingFacets) {
            error = file.write(staging.get(), k * kStlFacetBytes);
            k = 0;
            if (progress.stopRequested())
                file.discard();
            progress.report(t + 3, tris.size());
        }
    }
    if (!error && k > 0)
        error = file.write(staging.get(), k * kStlFacetBytes);
    if (!error)
        error = file.finish();
    if (error)
        file.discard();
    else
        progress.note(1.0);
    return error;
}

std::optional<std::string> writeStl(const Mesh& mesh, const std::filesystem::path& path)
{
    StagedFile file(path);
    if (auto error = writeStl(mesh, file))
        return error;
    return file.commit();
}

} // namespace vt
