#pragma once
// Parameter maps, designs and job requests are JSON values that keep their key
// order and keep integers (3) apart from reals (3.0).
#include <nlohmann/json.hpp>

namespace vt {
using Json = nlohmann::ordered_json;
}
