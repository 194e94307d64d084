// The name of the converter's output file.
#pragma once

#include <string>
#include <string_view>

namespace kvt {

// The base name of path (behind its last '/') with its extension (from the
// last dot, unless that dot is the name's first character) replaced by
// extension. The output lies in the current directory unless the caller
// puts it elsewhere.
std::string output_name(std::string_view path, std::string_view extension = ".jap");

}  // namespace kvt
