#pragma once
// A fresh folder under the system's temp folder, removed with everything in it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vt::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The names of a folder's entries, sorted, hidden ones included: what a write
// left behind, temporary files too.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// The CRC-32 that PNG chunks and zip use, for test-made files.
std::uint32_t crc32(std::string_view bytes);

} // namespace vt::test
