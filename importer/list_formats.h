// The line formats of the user's word lists: how each is told from the first
// line that holds a word, and how a line of it is cut into its word and its
// Japanese field.
//
//   tab      word<TAB>japanese[<TAB>anything ...], extra columns ignored
//   comma    word,japanese; a field may stand in double quotes ("" inside
//            stands for one), extra fields are ignored
//   slashes  word /// definition
//   bullet   ■word {part of speech} : definition
//
// A list's format is the first of bullet (the line opens with ■), tab (it
// holds a tab), slashes (it holds "///") and comma (it holds a comma) that
// its first line with a word is; tab when it is none of them.
#pragma once

#include <string>
#include <string_view>

namespace kvt {

enum class ListFormat { kDetect, kTab, kComma, kSlashes, kBullet, kStarDict, kDictd };

// A line cut into its fields.
struct LineFields {
  std::string word;        // as written, part-of-speech marks in braces taken off; blanks kept
  std::string japanese;    // as written, blanks kept
  bool separated = false;  // the format's separator follows the word
  // Why the line cannot be cut at all ("a quote is not closed"); empty when it can.
  std::string broken;
};

struct LineFormat {
  ListFormat format;
  std::string_view name;  // on the command line: "tsv", "csv", "slashes", "bullet"
  // Its second field is a definition, which gives its first rendering.
  bool definition;
  // Whether a list whose first line with a word is line is of this format.
  bool (*detect)(std::string_view line);
  // Cuts line (its CR taken off; no comment, no blank line); utf8 tells the
  // list's encoding, UTF-8 or else Shift-JIS.
  LineFields (*split)(std::string_view line, bool utf8);
  // Why a line that lacks the separator holds no entry.
  std::string_view no_separator;
};

// The line format f; f is one of kTab, kComma, kSlashes, kBullet.
const LineFormat& line_format(ListFormat f);
// The line format named name (exactly as LineFormat::name), or nullptr.
const LineFormat* line_format_named(std::string_view name);
// The format of a list whose first line with a word is line.
ListFormat detect_line_format(std::string_view line);

// s without the blanks (spaces and tabs) around it, as every field is taken.
std::string_view trim_field(std::string_view s);

}  // namespace kvt
