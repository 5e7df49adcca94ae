#pragma once
// Binary STL: 80-byte header, uint32 facet count, 50 bytes per facet
// (unit normal, three corners as float32, uint16 zero), little-endian.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/mesh.h"

namespace vt {

inline constexpr char kStlHeaderText[] = "Vitrelle - Tesselon Marrowind";
inline constexpr std::size_t kStlFacetBytes = 50;
inline constexpr std::size_t kStlStagingFacets = 20000;

// Size of the file writeStl produces: 84 + 50 × triangles.
std::uint64_t stlBytes(const Mesh& mesh);

// Writes the mesh through one reused staging buffer of 20,000 facets
// (1,000,000 bytes), in writes of that size one after another, the last one
// shorter; memory beyond the mesh stays at that one buffer whatever the mesh.
// Returns the operating system's error text (prefixed with the path) when
// opening or writing fails; the file is closed on every path and a partly
// written file stays on disk.
[[nodiscard]] std::optional<std::string> writeStl(const Mesh& mesh, const std::filesystem::path& path);

} // namespace vt
