// Walking the lines of a text held in memory.
#pragma once

#include <string_view>

namespace kvt {

// Takes the next line off the front of *rest into *line, without its LF (a
// CR before it stays). Returns false when *rest is empty.
inline bool take_line(std::string_view* rest, std::string_view* line) {
  if (rest->empty()) return false;
  size_t nl = rest->find('\n');
  *line = rest->substr(0, nl);
  *rest = nl == std::string_view::npos ? std::string_view() : rest->substr(nl + 1);
  return true;
}

}  // namespace kvt
