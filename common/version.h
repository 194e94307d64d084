// The version that every program's --version prints.
#pragma once

#include <string_view>

namespace kvt {

constexpr std::string_view kVersion = "1.1.0";

}  // namespace kvt
