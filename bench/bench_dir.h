#pragma once
// A folder for the files of one benchmark run, removed afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace vt::bench {

struct BenchDir {
    std::filesystem::path path;
    BenchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vitrelle-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~BenchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

} // namespace vt::bench
