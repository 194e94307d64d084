// The words that a look-up would not find: the dictionary's words in memory,
// and the distinct words of the text, gathered in the background.
//
// A word of the text is one that the converter counts (common/english_words.h),
// in the text as the converter reads it: an 8-bit text made UTF-8.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/english_words.h"
#include "common/known_words.h"
#include "common/letter_index.h"
#include "common/unique_fd.h"

namespace kvt {

// Calls take(start, length) for each word of a line that the converter
// counts, left to right (for_each_english_word, but the glued ones).
template <typename Take>
void for_each_word(std::string_view line, WordBytes bytes, Take take) {
  for_each_english_word(line, bytes, [&](EnglishWord w) {
    if (!w.glued) take(w.at, w.length);
  });
}

// The words that the viewer's look-up finds in a dictionary: those of the
// live entries at or behind the index slot of their first letter.
class KnownWords {
 public:
  // Takes the words of the dictionary's bytes raw.
  void take(std::string_view raw, const LetterIndex& index);
  // Whether the look-up finds word (letters in any case).
  bool knows(std::string_view word) const;

 private:
  std::unordered_set<std::string> words_;
  mutable std::string lower_;
};

// The distinct words of a text, in lower case, and the blocks of lines where
// each stands, gathered by a thread of its own from a descriptor of its own.
class WordCensus {
 public:
  static constexpr size_t kBlockLines = 1024;

  // Starts on the file open as fd, read from its start as the viewer reads it
  // (bytes: Shift-JIS or UTF-8; eight_bit: the iconv name of an 8-bit text's
  // encoding, its lines made UTF-8 first, or empty).
  WordCensus(UniqueFd fd, WordBytes bytes, std::string eight_bit = {});
  ~WordCensus();
  WordCensus(const WordCensus&) = delete;
  WordCensus& operator=(const WordCensus&) = delete;

  // Whether the census is complete; the results below may be read from then on.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Each word and the blocks (line / kBlockLines) it stands in, in order.
  const std::unordered_map<std::string, std::vector<uint32_t>>& words() const { return words_; }

 private:
  void run(int fd, WordBytes bytes, const std::string& eight_bit);

  std::unordered_map<std::string, std::vector<uint32_t>> words_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  UniqueFd fd_;
  std::thread thread_;
};

// What the census says under a dictionary and the reader's known words
// (none when reader is null): how many distinct words are unknown to both,
// and which blocks of lines hold one.
struct UnknownCount {
  size_t words = 0;
  std::vector<bool> blocks;
};
UnknownCount count_unknown(const WordCensus& census, const KnownWords& known,
                           const KnownWordList* reader = nullptr);

}  // namespace kvt
