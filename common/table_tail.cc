#include "common/table_tail.h"

#include <algorithm>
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

bool overlaps(const std::vector<Range>& ranges, uint64_t from, uint64_t to) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& r) { return r.first < to && from < r.second; });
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

// Adds to *words what the line at physical bytes line, read by a scan
// whose entries may start with any of letters, can have answered before
// and can answer now: its English part, and, unless letters is empty (the
// line is new), that part with its first byte being any of letters (or a
// CR, or nothing changed behind it).
void add_words_of(std::string_view line, std::string_view letters,
                  std::unordered_set<std::string>* words) {
  const auto add = [words](const std::string& word) {
    if (can_be_looked_up(word)) words->insert(word);
  };
  if (const std::optional<std::string> now = english_of(line)) add(*now);
  if (line.empty() || letters.empty()) return;
  const std::optional<std::string> rest = english_of(line.substr(1));
  if (!rest) return;
  add(*rest);
  for (char letter : letters) add(letter + *rest);
}

constexpr std::string_view kAllLetters = "abcdefghijklmnopqrstuvwxyz";

// Adds to *words the words of every line that scan delivers and that lies
// in one of ranges. A line that starts behind old_text_length is new: only
// its English part now counts.
template <typename Scan>
void add_words_in(std::string_view text, const std::vector<Range>& ranges, uint64_t old_text_length,
                  std::string_view letters, Scan scan, std::unordered_set<std::string>* words) {
  scan([&](const DictLine& line) {
    const uint64_t end = std::max(line.end, line.start + 1);
    if (overlaps(ranges, line.start, end)) {
      add_words_of(text.substr(line.start, line.end - line.start),
                   line.start < old_text_length ? letters : std::string_view(), words);
    }
  });
}

// The lines of now that can answer one of words, laid out as now has them:
// each section's (behind a blank line, so that an empty section takes no line
// of the next) and then the tail's, with their index.
std::pair<std::string, LetterIndex> lines_for(std::string_view now, const LetterIndex& index,
                                              const std::unordered_set<std::string>& words) {
  std::string lines;
  LetterIndex at{};
  const auto keep = [&](const DictLine& line) {
    if (line.is_entry && words.contains(std::string(line.english))) {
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
  if (text.size() < old_text_length || old_sums.size() != blocks_of(old_text_length) * 16) {
    return nullptr;
  }
  const std::optional<std::vector<Range>> ranges = changed_ranges(text, old_text_length, old_sums);
  if (!ranges) return nullptr;
  std::unique_ptr<TailAnswers> answers(new TailAnswers());
  std::unordered_set<std::string>& words = answers->words_;
  for (int letter = 0; letter < kLetters; ++letter) {
    if (index[letter] >= text.size() ||
        !overlaps(*ranges, index[letter], section_end(text, index, letter))) {
      continue;
    }
    add_words_in(
        text, *ranges, old_text_length, kAllLetters.substr(static_cast<size_t>(letter), 1),
        [&](auto take) { scan_section(text, index, letter, take); }, &words);
  }
  if (overlaps(*ranges, index[kLetters], text.size())) {
    add_words_in(
        text, *ranges, old_text_length, kAllLetters,
        [&](auto take) { scan_tail(text, index, take); }, &words);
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
