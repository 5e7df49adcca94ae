#pragma once
// Binary STL: 80-byte header, uint32 facet count, 50 bytes per facet
// (unit normal, three corners as float32, uint16 zero), little-endian.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/mesh/mesh.h"
#include "core/formats/staged_file.h"
#include "core/work/progress.h"

namespace vt {

inline constexpr char kStlHeaderText[] = "Vitrelle - Tesselon Marrowind";
inline constexpr std::size_t kStlFacetBytes = 50;
inline constexpr std::size_t kStlStagingFacets = 20000;

// Size of the file writeStl produces: 84 + 50 × triangles.
std::uint64_t stlBytes(const Mesh& mesh);

// Writes the mesh through one reused staging buffer of 20,000 facets
// (1,000,000 bytes), in writes of that size one after another, the last one
// shorter; memory beyond the mesh stays at that one buffer whatever the mesh.
// The bytes go to a temporary file beside `path` that replaces it only once
// complete (see StagedFile): on any failure the temporary file is removed and
// whatever `path` held before stays as it was. Returns the operating system's
// error text (prefixed with the path) when creating, writing or renaming
// fails; no descriptor stays open on any path.
[[nodiscard]] std::optional<std::string> writeStl(const Mesh& mesh, const std::filesystem::path& path);

// The same into `file`, which is opened, written and finished but not
// committed: several files can then replace their names together. On failure
// the temporary file is already removed. `progress` hears of every buffer
// written; a stop asked removes the temporary file and throws Cancelled.
[[nodiscard]] std::optional<std::string> writeStl(const Mesh& mesh, StagedFile& file, const Progress& progress = {});

} // namespace vt
