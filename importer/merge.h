// Merging imported entries into a user's dictionary.
//
// Nothing of the user's is lost: every line of the existing dictionary's text
// stays. The user's entries stand first in their letter's sections, so they
// win over imported ones (the first matching line wins). Entries of the tail
// (appended behind the end that the index records) move into their letters'
// sections in their order, behind the section's own lines, so that the
// converter finds them too. Retired entries, lines without a colon and every
// other line stay in the section they stand in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "importer/entry_builder.h"

namespace kvt {

struct MergeCounts {
  size_t user_lines = 0;     // lines of the existing text kept, headers not counted
  size_t tail_moved = 0;     // tail entries moved into their sections
  size_t added = 0;          // imported entries written
  size_t user_has_word = 0;  // imported entries left out: the user has an entry for the word
  size_t bytes_dropped = 0;  // bytes from the first Ctrl-Z on, which no reader ever sees
};

// Builds the physical bytes (Shift-JIS, CR LF) of the merged dictionary.
// existing is the old dictionary's bytes, empty when there is none; its text
// ends at the first Ctrl-Z. indexed_end is slot 26 of its index when that
// could be read: the lines starting at or behind it form the tail. imported
// must be sorted by English part, one entry per word. Headers missing from
// the old dictionary are added in their places. Returns false and sets *err
// when the old dictionary holds a header twice or its headers are out of
// order, since its sections are then unknown.
bool merge_dictionary(std::string_view existing, std::optional<size_t> indexed_end,
                      const std::vector<ImportEntry>& imported, std::string* out,
                      MergeCounts* counts, std::string* err);

}  // namespace kvt
