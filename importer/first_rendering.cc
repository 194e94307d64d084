#include "importer/first_rendering.h"

#include <array>
#include <utility>
#include <vector>

#include "common/utf8.h"

namespace kvt {
namespace {

// The brackets that set off an annotation, opening and closing.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kAnnotations = {{
    {"〔", "〕"},
    {"《", "》"},
    {"【", "】"},
    {"［", "］"},
    {"（", "）"},
    {"＜", "＞"},
    {"(", ")"},
    {"[", "]"},
    {"<", ">"},
    {"{", "}"},
    {"｛", "｝"},
}};
constexpr std::string_view kSeparators[] = {"、", "，", ",", ";", "；", "/",  "／",
                                            "＝", "=",  "◆", "■", "\\", "\n", "\r"};
constexpr std::string_view kBlanks[] = {" ", "\t", "　"};

bool is_brace(std::string_view opening) { return opening == "{" || opening == "｛"; }

std::string_view trim_blanks(std::string_view s) {
  for (bool trimmed = true; trimmed && !s.empty();) {
    trimmed = false;
    for (std::string_view blank : kBlanks) {
      if (s.starts_with(blank)) {
        s.remove_prefix(blank.size());
        trimmed = true;
      }
      if (s.ends_with(blank)) {
        s.remove_suffix(blank.size());
        trimmed = true;
      }
    }
  }
  return s;
}

template <size_t N>
bool is_one_of(std::string_view c, const std::string_view (&set)[N]) {
  for (std::string_view s : set) {
    if (c == s) return true;
  }
  return false;
}

}  // namespace

std::string first_rendering(std::string_view definition) {
  std::string piece;
  std::vector<std::string_view> open;  // the closing brackets awaited, innermost last
  for (size_t i = 0; i < definition.size();) {
    const size_t n = utf8_sequence_length(static_cast<unsigned char>(definition[i]));
    const std::string_view c = definition.substr(i, n);
    i += n;
    if (!open.empty() && c == open.back()) {
      open.pop_back();
      continue;
    }
    bool opens = false;
    for (auto [opening, closing] : kAnnotations) {
      if (c != opening) continue;
      opens = true;
      // A part-of-speech mark begins the next sense.
      if (open.empty() && is_brace(opening) && !trim_blanks(piece).empty()) {
        return std::string(trim_blanks(piece));
      }
      open.push_back(closing);
    }
    if (opens || !open.empty()) continue;
    if (is_one_of(c, kSeparators)) {
      if (!trim_blanks(piece).empty()) break;
      piece.clear();
      continue;
    }
    piece.append(c);
  }
  return std::string(trim_blanks(piece));
}

}  // namespace kvt
