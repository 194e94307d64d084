// The words that a look-up would not find: the dictionary's words in memory,
// and the distinct words of the text, gathered in the background.
//
// A word of the text is a run of ASCII letters (what Enter looks up); in a
// Shift-JIS text the trail byte of a double-byte character is no letter.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/letter_index.h"
#include "common/sjis.h"
#include "common/unique_fd.h"

namespace kvt {

// Calls take(start, length) for each word of a line, left to right.
template <typename Take>
void for_each_word(std::string_view line, bool sjis, Take take) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (size_t i = 0; i < line.size();) {
    if (letter(line[i])) {
      const size_t start = i;
      while (i < line.size() && letter(line[i])) ++i;
      take(start, i - start);
    } else {
      i += sjis && is_sjis_lead(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    }
  }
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
  // (sjis: a Shift-JIS text, else UTF-8).
  WordCensus(UniqueFd fd, bool sjis);
  ~WordCensus();
  WordCensus(const WordCensus&) = delete;
  WordCensus& operator=(const WordCensus&) = delete;

  // Whether the census is complete; the results below may be read from then on.
  bool done() const { return done_.load(std::memory_order_acquire); }
  // Each word and the blocks (line / kBlockLines) it stands in, in order.
  const std::unordered_map<std::string, std::vector<uint32_t>>& words() const { return words_; }

 private:
  void run(int fd, bool sjis);

  std::unordered_map<std::string, std::vector<uint32_t>> words_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  UniqueFd fd_;
  std::thread thread_;
};

// What the census says under a dictionary: how many distinct words are
// unknown, and which blocks of lines hold one.
struct UnknownCount {
  size_t words = 0;
  std::vector<bool> blocks;
};
UnknownCount count_unknown(const WordCensus& census, const KnownWords& known);

}  // namespace kvt
