// Merging imported entries into a user's dictionary.
//
// Nothing of the user's is lost: every line of the existing dictionary's text
// stays, except the lines that an earlier import wrote and that still stand
// unchanged (its record holds them), which the new import replaces. The
// user's entries stand first in their letter's sections, so they win over
// imported ones (the first matching line wins). The entries of the user's
// word lists join them as new lines of the user's. Live entries that stand
// outside their letter's section move into it, in file order, behind the
// section's own lines: those of the tail (appended behind the end that the
// index records), those under another letter's header (the right one was
// missing, or the user filed them there) and those before the first header.
// Retired entries, lines without a colon and every other line stay where they
// stand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/letter_index.h"
#include "importer/entry_builder.h"
#include "importer/import_record.h"
#include "importer/word_set.h"

namespace kvt {

// What a merge found and did. The per-letter counts are indexed 0 for a to 25 for z.
struct MergeCounts {
  size_t user_lines = 0;      // the user's lines kept, headers not counted
  size_t earlier_import = 0;  // lines of the earlier import dropped, as its record lists them
  // The user's live entries moved into their letter's section, by letter and
  // by where they stood.
  std::array<size_t, kLetters> moved_from_tail{};
  std::array<size_t, kLetters> moved_from_other_section{};
  std::array<size_t, kLetters> moved_from_before_headers{};
  // The letters ("QX") whose headers the old dictionary lacked; empty when it had no text.
  std::string headers_added;
  size_t added = 0;          // imported entries written
  size_t user_has_word = 0;  // imported entries left out: the user has an entry for the word
  size_t bytes_dropped = 0;  // bytes behind the first Ctrl-Z, which no reader ever sees

  size_t moved() const;
};

struct MergeResult {
  std::string dictionary;                   // the merged dictionary's bytes (Shift-JIS, CR LF)
  std::vector<const ImportEntry*> written;  // the imported entries written, in file order
  // For each listed entry, whether it was written: false when the word was
  // the user's already, in the old dictionary or by an earlier listed entry.
  std::vector<bool> listed_written;
  MergeCounts counts;
};

// The lines of an old dictionary, sorted by where the merge puts them.
// Lines and words are views into the dictionary's bytes where they stand
// there whole; a piece the scanner had to copy (a CR stood in it) is held in owned.
struct ClassifiedLines {
  size_t size = 0;  // the old dictionary's bytes
  std::deque<std::string> owned;
  // Slot 0 holds the lines that stay before the first header, slot 1 + k
  // those that stay in the section of letter k, in file order.
  std::array<std::vector<std::string_view>, kLetters + 1> staying;
  // The live entries moved into each letter's section: those of the tail,
  // and those filed elsewhere (under another header or before the first).
  std::array<std::vector<std::string_view>, kLetters> moved_tail, moved;
  // Each section's header line as the user wrote it, where it had one.
  std::array<std::string, kLetters> headers;
  std::array<bool, kLetters> had_header{};
  // The words of the user's live entries.
  WordSet user_words;
};

// Sorts the lines of the old dictionary existing (as merge_dictionary takes
// it) into *lines, and counts into *counts the user's lines kept, the lines
// of the earlier import dropped, the entries moved, the headers missing and
// the bytes behind the Ctrl-Z; the other counts stay as they are. *lines
// must be empty and views into existing. Returns false and sets *err when
// existing holds a line behind its Ctrl-Z, a header twice or its headers out
// of order.
bool classify_lines(std::string_view existing, std::optional<uint64_t> indexed_end,
                    const ImportRecord& earlier, ClassifiedLines* lines, MergeCounts* counts,
                    std::string* err);

// Writes into out->dictionary the old lines of lines, each section opened by
// its header (made when it was missing) and followed by the listed and the
// imported entries whose words the user has no entry for, as merge_dictionary
// says; fills out->written and out->listed_written and counts out->counts.added
// and user_has_word. The words of the listed entries written join
// lines->user_words.
void assemble(ClassifiedLines* lines, const std::vector<const ImportEntry*>& listed,
              const std::vector<ImportEntry>& imported, MergeResult* out);

// Merges imported into the old dictionary existing (its bytes, empty when
// there is none; its text ends at the first Ctrl-Z). indexed_end is slot 26
// of its index when that could be read: the lines starting at or behind it
// form the tail. earlier is the record of the import that wrote existing.
// listed are the entries of the user's lists, first wins: each whose word
// the user has no entry for becomes a line of the user's in its section,
// behind the old lines there. imported must be sorted by English part, one
// entry per word; the entries whose word the user has (listed ones too) are
// left out, the others follow in their sections. Headers missing from the old
// dictionary are added in their places. Returns false and sets *err when the
// old dictionary holds a header twice or its headers are out of order, since
// its sections are then unknown.
bool merge_dictionary(std::string_view existing, std::optional<uint64_t> indexed_end,
                      const ImportRecord& earlier, const std::vector<const ImportEntry*>& listed,
                      const std::vector<ImportEntry>& imported, MergeResult* out, std::string* err);

}  // namespace kvt
