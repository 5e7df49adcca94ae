#pragma once
// Reads a binary STL file back into an indexed mesh, joining corners whose
// coordinates are bit for bit equal, so the closed-solid checker can judge
// what was actually written.
#include <filesystem>

#include "core/mesh/mesh.h"

namespace vt::test {

Mesh readStl(const std::filesystem::path& path);

} // namespace vt::test
