// A text's lines as a DOS file holds them, for the targets that check that a
// reader takes CR LF line ends as LF.
#pragma once

#include <string>
#include <string_view>

namespace kvt {

// text with each LF turned into CR LF.
inline std::string dos_lines(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace kvt
