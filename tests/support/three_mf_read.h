#pragma once
// Reads a 3MF package back with lib3mf, a reader written elsewhere, and the
// ZIP entries themselves with libzip, so tests judge what a slicer would get.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/mesh/mesh.h"

namespace vt::test {

struct ThreeMfRead {
    struct Object {
        std::uint32_t id = 0;
        std::string name;
        Mesh mesh; // vertices and triangles as lib3mf hands them over
    };
    struct Item {
        std::uint32_t objectId = 0;
        // Row-major 4 × 3 (lib3mf's layout): m[row][column], translation in row 3.
        std::array<float, 12> transform{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    };
    std::map<std::string, std::string> metadata;
    std::vector<Object> objects;
    std::vector<Item> items;
    std::string thumbnail;             // the package thumbnail's bytes
    std::vector<std::string> warnings; // what lib3mf found wrong but read past
};

// Throws std::runtime_error with lib3mf's message when it refuses the file.
ThreeMfRead readThreeMf(const std::filesystem::path& path);

struct ZipEntry {
    std::string name;
    bool deflated = false;
    bool stored = false;
    std::uint64_t size = 0;
    std::string bytes;      // as read back (libzip checks the CRC)
    std::string compressed; // as stored in the file
};

// Every entry of a ZIP file, in order; throws when it is not one.
std::vector<ZipEntry> readZipEntries(const std::filesystem::path& path);

// What a strict XML parser (expat, as several slicers read 3MF) refuses in
// each XML entry of the package, as "entry:line: message"; empty when every
// entry is well-formed.
std::vector<std::string> xmlFaults(const std::filesystem::path& path);

// The bounds of an item's mesh moved by its transform's translation.
Bounds placedBounds(const ThreeMfRead& package, const ThreeMfRead::Item& item);

} // namespace vt::test
