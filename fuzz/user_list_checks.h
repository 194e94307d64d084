// What holds of every list the importer reads, whatever its source: shared
// by the targets of the line formats and of the dictionary files.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "common/dictionary.h"
#include "common/sjis.h"
#include "common/utf8.h"
#include "fuzz/check.h"
#include "importer/user_list.h"

namespace kvt {

inline bool has_control_byte(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Whether UTF-8 text holds a control character: C0, DEL or C1.
inline bool has_control_character(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = next_code_point(utf8, &i);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
  }
  return false;
}

// An entry is one well-formed line of the dictionary: it reads back through
// the dictionary's own scanner as the live entry of its word and its
// Japanese, opens no section, and fits an entry line.
inline void check_entry(const ImportEntry& e) {
  FUZZ_CHECK(can_be_looked_up(e.english) || is_phrase_key(e.english),
             "a listed word that no reader looks up");
  FUZZ_CHECK(first_non_sjis(e.japanese) == std::string_view::npos,
             "a listed entry is no Shift-JIS");
  FUZZ_CHECK(!has_control_byte(e.japanese), "a listed entry holds a control byte");
  FUZZ_CHECK(!e.japanese.empty(), "a listed entry without Japanese");
  const std::string line = e.english + ":" + e.japanese;
  FUZZ_CHECK(line.size() <= kMaxEntryLine, "a listed entry longer than an entry line");
  const std::string dos = line + "\r\n";
  DictScanner scanner(dos);
  DictLine read;
  FUZZ_CHECK(scanner.next(&read) && (read.is_live_entry() || read.is_live_phrase()) &&
                 read.header < 0 && read.english == e.english && read.japanese == e.japanese,
             "a listed entry does not read back as itself");
  FUZZ_CHECK(!scanner.next(&read), "a listed entry reads as more than one line");
}

// Every entry is well formed, every line with a word is accounted for once
// (an entry, a later sense, not filled in, or refused), and what the summary
// shows of a refused line is UTF-8 (the word as written) without a control
// byte.
inline void check_list(const UserList& list, size_t lines_with_word) {
  for (const ImportEntry& e : list.entries) check_entry(e);
  FUZZ_CHECK(list.entries.size() + list.later_senses + list.not_filled_in + list.refused_lines() ==
                 lines_with_word,
             "the lines read and the lines accounted for differ");
  size_t last_line = 0, examples = 0;
  for (const ListRefusal& r : list.refusals) {
    FUZZ_CHECK(r.line > last_line && !r.reason.empty(), "a refusal out of order or without reason");
    last_line = r.line;
    FUZZ_CHECK(is_utf8(r.shown) && !has_control_character(r.shown),
               "a refused line is shown other than as plain UTF-8");
  }
  for (const RefusalKind& kind : list.refused) {
    FUZZ_CHECK(kind.count >= kind.examples.size() && kind.examples.size() <= kRefusalExamples &&
                   (kind.count == kind.examples.size() || kind.examples.size() == kRefusalExamples),
               "a kind of refusal keeps too few or too many examples");
    for (size_t at : kind.examples) {
      FUZZ_CHECK(at < list.refusals.size(), "a refusal's example is not kept");
    }
    examples += kind.examples.size();
  }
  FUZZ_CHECK(examples == list.refusals.size(), "a kept refusal is no example of its kind");
}

}  // namespace kvt
