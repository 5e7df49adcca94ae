#pragma once
// Bad data from outside (a file, a stored value) is answered with a Failure
// that says why, in words a user can act on; misuse by our own code is an
// assert instead.
#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace vt {

struct Failure {
    std::string reason; // English, one sentence without a final full stop
};

template <typename T>
using Expected = tl::expected<T, Failure>;

inline tl::unexpected<Failure> fail(std::string reason) { return tl::unexpected<Failure>(Failure{std::move(reason)}); }

} // namespace vt
