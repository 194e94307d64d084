// What every entry the importer writes must be: one line that every reader
// of the dictionary takes as the entry it was meant to be.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/dictionary.h"
#include "common/sjis.h"
#include "fuzz/check.h"
#include "importer/entry_builder.h"

namespace kvt {

inline bool has_control_byte(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Ends the run unless english:japanese is a well-formed entry line.
inline void check_entry(const ImportEntry& e) {
  FUZZ_CHECK(can_be_looked_up(e.english) || is_phrase_key(e.english),
             "an entry's word is no word or phrase a reader looks up");
  FUZZ_CHECK(!e.japanese.empty(), "an entry without Japanese");
  FUZZ_CHECK(e.japanese.find(':') == std::string::npos, "an entry's Japanese holds a colon");
  FUZZ_CHECK(first_non_sjis(e.japanese) == std::string_view::npos, "an entry is no Shift-JIS");
  FUZZ_CHECK(!has_control_byte(e.japanese), "an entry holds a control byte");
  const std::string line = e.english + ":" + e.japanese;
  FUZZ_CHECK(line.size() <= kMaxEntryLine, "an entry longer than an entry line");
  FUZZ_CHECK(header_letter(line) < 0, "an entry that reads as a section header");
}

// The same for each of entries, which stand in the order of their words,
// each word once.
inline void check_entries(const std::vector<ImportEntry>& entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    check_entry(entries[i]);
    FUZZ_CHECK(i == 0 || entries[i - 1].english < entries[i].english,
               "entries out of order or a word twice");
  }
}

}  // namespace kvt
