#include "importer/first_rendering.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// A character of at most 3 bytes as one number, its length in the top byte,
// so that two characters are equal when their numbers are; a longer one,
// which none of the marks above is, gives 0.
constexpr uint32_t code_of(std::string_view c) {
  if (c.size() > 3) return 0;
  uint32_t v = static_cast<uint32_t>(c.size()) << 24;
  for (size_t i = 0; i < c.size(); ++i) v |= uint32_t{static_cast<unsigned char>(c[i])} << (8 * i);
  return v;
}

struct Bracket {
  uint32_t opening, closing;
};

constexpr std::array<Bracket, kAnnotations.size()> kBracketCodes = [] {
  std::array<Bracket, kAnnotations.size()> codes{};
  for (size_t i = 0; i < kAnnotations.size(); ++i) {
    codes[i] = {code_of(kAnnotations[i].first), code_of(kAnnotations[i].second)};
  }
  return codes;
}();

constexpr std::array<uint32_t, std::size(kSeparators)> kSeparatorCodes = [] {
  std::array<uint32_t, std::size(kSeparators)> codes{};
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = code_of(kSeparators[i]);
  return codes;
}();

// The bytes that begin a bracket or a separator: a character beginning with
// any other byte is plain text.
constexpr std::array<bool, 256> kMarkLeads = [] {
  std::array<bool, 256> leads{};
  for (const auto& [opening, closing] : kAnnotations) {
    leads[static_cast<unsigned char>(opening[0])] = true;
    leads[static_cast<unsigned char>(closing[0])] = true;
  }
  for (std::string_view separator : kSeparators)
    leads[static_cast<unsigned char>(separator[0])] = true;
  return leads;
}();

bool is_brace(uint32_t opening) { return opening == code_of("{") || opening == code_of("｛"); }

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

bool is_separator(uint32_t code) {
  return std::find(kSeparatorCodes.begin(), kSeparatorCodes.end(), code) != kSeparatorCodes.end();
}

}  // namespace

std::string first_rendering(std::string_view definition) {
  std::string piece;
  std::vector<uint32_t> open;  // the closing brackets awaited, innermost last
  for (size_t i = 0; i < definition.size();) {
    const auto lead = static_cast<unsigned char>(definition[i]);
    const std::string_view c = definition.substr(i, utf8_sequence_length(lead));
    i += c.size();
    if (!kMarkLeads[lead]) {
      if (open.empty()) piece.append(c);
      continue;
    }
    const uint32_t code = code_of(c);
    if (!open.empty() && code == open.back()) {
      open.pop_back();
      continue;
    }
    bool opens = false;
    for (const Bracket& bracket : kBracketCodes) {
      if (code != bracket.opening) continue;
      opens = true;
      // A part-of-speech mark begins the next sense.
      if (open.empty() && is_brace(bracket.opening) && !trim_blanks(piece).empty()) {
        return std::string(trim_blanks(piece));
      }
      open.push_back(bracket.closing);
    }
    if (opens || !open.empty()) continue;
    if (is_separator(code)) {
      if (!trim_blanks(piece).empty()) break;
      piece.clear();
      continue;
    }
    piece.append(c);
  }
  return std::string(trim_blanks(piece));
}

}  // namespace kvt
