#include "common/table_tail.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/lookup_table.h"

namespace kvt {

namespace {

struct DictionaryBlockSums {
  uint64_t bytes;  // XXH3 of the block
  uint64_t lines;  // XXH3 of it with every line's first byte but an LF set to 0
};
static_assert(sizeof(DictionaryBlockSums) == 16);

size_t blocks_of(size_t text) { return (text + kDictionaryBlock - 1) / kDictionaryBlock; }

uint64_t bytes_sum(std::string_view text, size_t block) {
  const std::string_view bytes = text.substr(block * kDictionaryBlock, kDictionaryBlock);
  return XXH3_64bits(bytes.data(), bytes.size());
}

// A line's first byte is the text's first or the one behind an LF. An LF
// stays, so that the lines start where they started: blocks with the same
// sum differ in nothing but the first bytes of the same lines.
uint64_t lines_sum(std::string_view text, size_t block) {
  const size_t from = block * kDictionaryBlock;
  const std::string_view bytes = text.substr(from, kDictionaryBlock);
  char masked[kDictionaryBlock];
  std::memcpy(masked, bytes.data(), bytes.size());
  size_t at = 0;
  if (from > 0 && text[from - 1] != '\n') {
    const void* lf = std::memchr(masked, '\n', bytes.size());
    at = lf ? static_cast<size_t>(static_cast<const char*>(lf) - masked) + 1 : bytes.size();
  }
  while (at < bytes.size()) {
    if (masked[at] != '\n') masked[at] = 0;
    const void* lf = std::memchr(masked + at, '\n', bytes.size() - at);
    if (!lf) break;
    at = static_cast<size_t>(static_cast<const char*>(lf) - masked) + 1;
  }
  return XXH3_64bits(masked, bytes.size());
}

// A range of bytes [from, to) of the dictionary now that may differ from
// the old one.
using Range = std::pair<uint64_t, uint64_t>;

// The ranges of now's text that can differ from the old text's: its changed
// blocks, whose lines differ at most in their first bytes, and all behind
// the old text's end. nullopt when some block changed otherwise.
std::optional<std::vector<Range>> changed_ranges(std::string_view text, uint64_t old_text_length,
                                                 std::string_view old_sums) {
  const std::string_view old_part = text.substr(0, old_text_length);
  std::vector<Range> ranges;
  for (size_t b = 0; b < blocks_of(old_part.size()); ++b) {
    DictionaryBlockSums old;
    std::memcpy(&old, old_sums.data() + b * sizeof old, sizeof old);
    if (bytes_sum(old_part, b) == old.bytes) continue;
    if (lines_sum(old_part, b) != old.lines) return std::nullopt;
    const uint64_t from = b * kDictionaryBlock;
    const uint64_t to = std::min<uint64_t>(from + kDictionaryBlock, old_part.size());
    if (!ranges.empty() && ranges.back().second == from) {
      ranges.back().second = to;
    } else {
      ranges.emplace_back(from, to);
    }
  }
  if (text.size() > old_text_length) ranges.emplace_back(old_text_length, text.size());
  return ranges;
}

// Where the bytes that letter's section scan (scan_section()) reads end: behind
// the first line that ends at or behind the next slot.
uint64_t section_end(std::string_view text, const LetterIndex& index, int letter) {
  const uint64_t from = std::max(index[letter], index[letter + 1] > 0 ? index[letter + 1] - 1 : 0);
  if (from >= text.size()) return text.size();
  const void* lf = std::memchr(text.data() + from, '\n', text.size() - from);
  return lf ? static_cast<uint64_t>(static_cast<const char*>(lf) - text.data()) + 1 : text.size();
}

// The English part of the line at physical bytes line, as the scanner reads it:
// the bytes before the first colon, CRs dropped; nullopt when it has none.
std::optional<std::string> english_of(std::string_view line) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string english;
  append_without_cr(line.substr(0, colon), &english);
  return english;
}

// Adds to *words what the line at physical bytes line can have answered
// before and can answer now, of the words that the scan reading it can
// enter (those that start with one of letters): its English part, and,
// unless the line is new, that part with its first byte being any of letters
// (or a CR, or nothing changed behind it). Returns false for a line whose
// English part holds a blank or a slash, now or before: a phrase entry or a
// sense line, which the table answers through more than the word's slot (a
// phrase's beginnings), so that only a new table answers them right.
bool add_words_of(std::string_view line, std::string_view letters, bool new_line,
                  TouchedWords* words) {
  const auto add = [&](const std::string& word) {
    if (can_be_looked_up(word) && letters.find(word[0]) != std::string_view::npos) {
      words->insert(word);
    }
  };
  const auto plain = [](const std::string& english) {
    return english.find_first_of(" /") == std::string::npos;
  };
  const std::optional<std::string> now = english_of(line);
  if (now && !plain(*now)) return false;
  if (now) add(*now);
  if (line.empty() || new_line) return true;
  const std::optional<std::string> rest = english_of(line.substr(1));
  if (!rest) return true;
  if (!plain(*rest)) return false;
  add(*rest);
  for (char letter : letters) add(letter + *rest);
  return true;
}

constexpr std::string_view kAllLetters = "abcdefghijklmnopqrstuvwxyz";

// What one scan of the dictionary reads: from a slot up to end, and, for a
// section, no further than the first line that ends at or behind stop.
struct ScanSpan {
  uint64_t from, end, stop;
  std::string_view letters;  // the first letters of the words it enters
};

// Adds to *words the words of every line of span that lies in one of ranges.
// Only the lines around each range are read: a scan from the slot splits the
// text at the same LFs, so one from behind the last LF before a range reads
// the same lines there. Returns false when a line is one add_words_of()
// refuses.
bool add_words_in(std::string_view text, const std::vector<Range>& ranges, uint64_t old_text_length,
                  const ScanSpan& span, TouchedWords* words) {
  for (const Range& range : ranges) {
    if (range.second <= span.from || range.first >= span.end) continue;
    uint64_t at = span.from;
    if (range.first > span.from) {
      const void* lf = ::memrchr(text.data() + span.from, '\n', range.first - span.from);
      if (lf) at = static_cast<uint64_t>(static_cast<const char*>(lf) - text.data()) + 1;
    }
    DictScanner scanner(text, at);
    DictLine line;
    while (scanner.next(&line) && line.start < std::min(range.second, span.end)) {
      if (std::max(line.end, line.start + 1) > range.first &&
          !add_words_of(text.substr(line.start, line.end - line.start), span.letters,
                        line.start >= old_text_length, words)) {
        return false;
      }
      if (line.end >= span.stop) break;
    }
  }
  return true;
}

// The lines of now that can answer one of words, laid out as now has them:
// each section's (behind a blank line, so that an empty section takes no line
// of the next) and then the tail's, with their index.
std::pair<std::string, LetterIndex> lines_for(std::string_view now, const LetterIndex& index,
                                              const TouchedWords& words) {
  std::string lines;
  LetterIndex at{};
  const auto keep = [&](const DictLine& line) {
    if (line.is_entry && words.contains(line.english)) {
      lines.append(line.text);
      lines.append("\r\n");
    }
  };
  std::vector<bool> asked(kLetters, false);
  for (const std::string& word : words)
    asked[letter_slot(static_cast<unsigned char>(word[0]))] = true;
  for (int letter = 0; letter < kLetters; ++letter) {
    at[letter] = lines.size();
    lines.append("\r\n");
    if (asked[letter]) scan_section(now, index, letter, keep);
  }
  at[kLetters] = lines.size();
  scan_tail(now, index, keep);
  return {std::move(lines), at};
}

}  // namespace

std::string dictionary_sums(std::string_view text) {
  std::string sums(blocks_of(text.size()) * sizeof(DictionaryBlockSums), '\0');
  for (size_t b = 0; b < blocks_of(text.size()); ++b) {
    const DictionaryBlockSums block{bytes_sum(text, b), lines_sum(text, b)};
    std::memcpy(sums.data() + b * sizeof block, &block, sizeof block);
  }
  return sums;
}

TailAnswers::~TailAnswers() = default;

std::unique_ptr<TailAnswers> TailAnswers::of(std::string_view now, const LetterIndex& index,
                                             uint64_t old_text_length, std::string_view old_sums) {
  const std::string_view text = now.substr(0, text_length(now));
  if (text.size() < old_text_length ||
      old_sums.size() != blocks_of(old_text_length) * sizeof(DictionaryBlockSums)) {
    return nullptr;
  }
  const std::optional<std::vector<Range>> ranges = changed_ranges(text, old_text_length, old_sums);
  if (!ranges) return nullptr;
  std::unique_ptr<TailAnswers> answers(new TailAnswers());
  TouchedWords& words = answers->words_;
  for (int letter = 0; letter < kLetters; ++letter) {
    if (index[letter] >= text.size()) continue;
    if (!add_words_in(text, *ranges, old_text_length,
                      ScanSpan{index[letter], section_end(text, index, letter), index[letter + 1],
                               kAllLetters.substr(static_cast<size_t>(letter), 1)},
                      &words)) {
      return nullptr;
    }
  }
  if (!add_words_in(text, *ranges, old_text_length,
                    ScanSpan{index[kLetters], text.size(), UINT64_MAX, kAllLetters}, &words)) {
    return nullptr;
  }
  if (words.size() > kMostWords) return nullptr;
  for (const std::string& word : words)
    answers->longest_ = std::max(answers->longest_, word.size());
  const auto [lines, lines_index] = lines_for(text, index, words);
  answers->table_ = std::make_unique<LookupTable>(lines, lines_index);
  return answers;
}

bool TailAnswers::touches(std::string_view word) const {
  if (word.size() > longest_) return false;
  std::string lower(word);
  lower_ascii(&lower);
  return words_.contains(lower);
}

}  // namespace kvt
