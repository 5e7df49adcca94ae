/*
 * The constructor creates a uniquely named folder with mkdtemp, and the destructor removes it with
 * everything inside; namesIn and crc32 are standalone helpers for inspecting what tests wrote.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vt::test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vitrelle-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the folder it
    // created.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temp folder");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::uint32_t crc32(std::string_view bytes)
{
    // Reflected CRC-32 with an all-ones start and a final inversion; 0u - (crc & 1u) is all ones
    // exactly when the low bit is set. Empty input returns ~0xFFFFFFFF, which is 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace vt::test
