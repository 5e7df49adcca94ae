/*
 * Writes a mesh as a binary STL file. The 84-byte header carrying the facet count goes out first.
 * Facets are then packed into one staging buffer, which is written out each time it fills, with a
 * final shorter write for whatever remains. The first write error stops the loop, and an error
 * from closing counts only when nothing failed before it. Any failure comes back as the path
 * followed by the system's error text, and an empty result means success.
 */
#include "core/stl.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace vt {
namespace {

// Floats and the count are copied in native byte order, so the file's little-endian layout holds
// only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "STL files are little-endian");

std::string systemError(const std::filesystem::path& path, int error)
{
    return path.string() + ": " + std::strerror(error);
}

// Writes every byte or returns the errno that stopped it.
int writeAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        // A write may take fewer bytes than asked; the loop moves on by what was written and
        // retries an interrupted call with the same pointer.
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

void putFloats(unsigned char* out, float a, float b, float c)
{
    const float values[3] = {a, b, c};
    std::memcpy(out, values, sizeof values);
}

} // namespace

std::uint64_t stlBytes(const Mesh& mesh)
{
    // 80 header bytes plus the 4-byte count, then 50 per facet: 1,000 triangles give 84 + 50,000 =
    // 50,084 bytes.
    return 84 + kStlFacetBytes * static_cast<std::uint64_t>(mesh.triangleCount());
}

std::optional<std::string> writeStl(const Mesh& mesh, const std::filesystem::path& path)
{
    // The count field has 32 bits; a larger mesh cannot be written truthfully.
    if (mesh.triangleCount() > std::numeric_limits<std::uint32_t>::max())
        return path.string() + ": too many triangles for an STL file";

    // Allocated before the file is opened, so a failed allocation leaves no descriptor behind.
    auto staging = std::make_unique_for_overwrite<unsigned char[]>(kStlStagingFacets * kStlFacetBytes);

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return systemError(path, errno);

    const auto pos = mesh.positions();
    const auto tris = mesh.triangles();
    // Fits in 32 bits, because larger counts were turned away before the file was opened.
    const std::uint32_t count = static_cast<std::uint32_t>(tris.size() / 3);

    unsigned char header[84] = {};
    // At most 80 characters are copied, without the terminating null, each masked to 7 bits; the
    // rest of the header stays zero.
    for (std::size_t i = 0; i < sizeof kStlHeaderText - 1 && i < 80; ++i)
        header[i] = static_cast<unsigned char>(kStlHeaderText[i]) & 0x7F;
    std::memcpy(header + 80, &count, 4);

    int error = writeAll(fd, header, sizeof header);
    std::size_t k = 0;
    for (std::size_t t = 0; t < tris.size() && error == 0; t += 3) {
        const float* pa = &pos[static_cast<std::size_t>(tris[t]) * 3];
        const float* pb = &pos[static_cast<std::size_t>(tris[t + 1]) * 3];
        const float* pc = &pos[static_cast<std::size_t>(tris[t + 2]) * 3];
        // The normal is the cross product (b − a) × (c − a), worked out in double.
        const double ux = double(pb[0]) - pa[0], uy = double(pb[1]) - pa[1], uz = double(pb[2]) - pa[2];
        const double vx = double(pc[0]) - pa[0], vy = double(pc[1]) - pa[1], vz = double(pc[2]) - pa[2];
        double nx = uy * vz - uz * vy;
        double ny = uz * vx - ux * vz;
        double nz = ux * vy - uy * vx;
        const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
        // A degenerate triangle keeps a zero normal instead of dividing by zero.
        if (length > 0) {
            nx /= length;
            ny /= length;
            nz /= length;
        }
        unsigned char* facet = staging.get() + k * kStlFacetBytes;
        putFloats(facet, static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz));
        std::memcpy(facet + 12, pa, 12);
        std::memcpy(facet + 24, pb, 12);
        std::memcpy(facet + 36, pc, 12);
        // The two attribute bytes are always zero.
        facet[48] = 0;
        facet[49] = 0;
        // With 20,000 facets per buffer, 45,000 triangles are written at 20,000 and 40,000, and
        // the last 5,000 go out after the loop.
        if (++k == kStlStagingFacets) {
            error = writeAll(fd, staging.get(), kStlStagingFacets * kStlFacetBytes);
            k = 0;
        }
    }
    if (error == 0 && k > 0)
        error = writeAll(fd, staging.get(), k * kStlFacetBytes);

    // The descriptor is closed even after a write error, and that earlier error is the one
    // reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return systemError(path, error);
    return std::nullopt;
}

} // namespace vt
