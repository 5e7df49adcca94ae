#include "core/formats/system_error.h"

#include <cstring>

namespace vt {
namespace {

// strerror_r comes in two forms: the GNU one returns the text (which may or
// may not be the buffer), the POSIX one fills the buffer and returns 0.
[[maybe_unused]] const char* textOf(const char* gnu, const char*)
{
    return gnu;
}

[[maybe_unused]] const char* textOf(int posix, const char* buffer)
{
    return posix == 0 ? buffer : nullptr;
}

} // namespace

std::string systemErrorText(int error)
{
    char buffer[256] = {};
    const char* text = textOf(strerror_r(error, buffer, sizeof buffer), buffer);
    if (text == nullptr || *text == '\0')
        return "Unknown error " + std::to_string(error);
    return text;
}

} // namespace vt
