/*
 * Parses binary STL bytes: an 80-byte header, a 32-bit facet count, then 50-byte facets whose
 * three corners follow a 12-byte normal. Corners are keyed by their raw 12 bytes, so corners that
 * are equal bit for bit share one vertex index, given in order of first appearance, while 0.0 and
 * -0.0 stay apart.
 */
#include "support/stl_read.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>
#include <vector>

namespace vt::test {

Mesh readStl(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 84)
        throw std::runtime_error("not an STL file: " + path.string());
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    // Writing 50ull keeps 50 × count from overflowing 32 bits; a file holding 2 facets must be
    // exactly 184 bytes.
    if (bytes.size() != 84 + 50ull * count)
        throw std::runtime_error("STL size does not match its count: " + path.string());

    Mesh mesh;
    std::map<std::array<std::uint32_t, 3>, std::int32_t> corners;
    for (std::uint32_t t = 0; t < count; ++t) {
        const char* facet = bytes.data() + 84 + 50ull * t;
        std::int32_t index[3];
        for (int k = 0; k < 3; ++k) {
            std::array<std::uint32_t, 3> key;
            std::memcpy(key.data(), facet + 12 + 12 * k, 12);
            const auto [it, added] = corners.try_emplace(key, mesh.vertexCount());
            if (added) {
                float xyz[3];
                std::memcpy(xyz, facet + 12 + 12 * k, 12);
                mesh.addVertex(xyz[0], xyz[1], xyz[2]);
            }
            index[k] = it->second;
        }
        mesh.tri(index[0], index[1], index[2]);
    }
    return mesh;
}

} // namespace vt::test
