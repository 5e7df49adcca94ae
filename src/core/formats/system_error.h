#pragma once
// The operating system's text for an errno value, safe to call from any
// thread: std::strerror may hand every caller the same static buffer, and the
// jobs write files on several threads at once.
#include <string>

namespace vt {

// The same text std::strerror gives ("No space left on device"), or
// "Unknown error N" for a value the system does not know.
std::string systemErrorText(int error);

} // namespace vt
