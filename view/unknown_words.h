// The words that a look-up would not find: the dictionary's words in memory,
// and the distinct words of the text, gathered in the background.
//
// A word of the text is one that the converter counts (common/english_words.h),
// in the text as the converter reads it: an 8-bit text made UTF-8.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/english_words.h"
#include "common/known_words.h"
#include "common/letter_index.h"
#include "common/line_store.h"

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
// live entries at or behind the index slot of their first letter, each with
// the Japanese side of the first such entry, which the look-up shows. The
// phrase entries (is_phrase_key) are found so too, as the look-up finds the
// phrase around a word.
class KnownWords {
 public:
  // Takes the words of the dictionary's bytes raw.
  void take(std::string_view raw, const LetterIndex& index);
  // Whether the look-up finds word (letters in any case).
  bool knows(std::string_view word) const { return gloss(word) != nullptr; }
  // The Japanese side that the look-up shows for word, or for a phrase (its
  // words one blank apart), letters in any case; null when it finds none;
  // valid until the next take.
  const std::string* gloss(std::string_view word) const;
  // The gloss of word read with the sense letter reading (sense_letter_of):
  // the rendering of its sense line of that letter while its entry is still
  // the one its senses were made beside ("word/*"), else gloss(word).
  const std::string* gloss_in_context(std::string_view word, std::optional<char> reading) const;

 private:
  // The entries, phrase entries and sense lines that the look-up finds.
  std::unordered_map<std::string, std::string> words_;
  mutable std::string lower_;
};

// The distinct words of a text, in lower case, and the blocks of lines where
// each stands, gathered by a thread of its own. The thread begins the first
// time done() is asked, as the viewer asks only once a key needs the census
// (u, Tab): a text that is only read costs no time for it.
class WordCensus {
 public:
  static constexpr size_t kBlockLines = 1024;

  // The census of the text that text holds, read as the viewer reads it
  // (bytes: Shift-JIS or UTF-8; eight_bit: the iconv name of an 8-bit
  // text's encoding, its lines made UTF-8 first, or empty), from the store's
  // bytes: the text is not read again. text must hold its text while the
  // census lives; without one (null) the census never ends.
  WordCensus(const LineStore* text, WordBytes bytes, std::string eight_bit = {});
  ~WordCensus();
  WordCensus(const WordCensus&) = delete;
  WordCensus& operator=(const WordCensus&) = delete;

  // Whether the census is complete; the results below may be read from then
  // on. The first call starts it; one thread asks.
  bool done() const;
  // Each word and the blocks (line / kBlockLines) it stands in, in order.
  const std::unordered_map<std::string, std::vector<uint32_t>>& words() const { return words_; }

 private:
  // The thread's work; what it fills is mutable, as a const census is
  // filled once asked.
  void run() const;

  const LineStore* text_;
  WordBytes bytes_;
  std::string eight_bit_;
  mutable std::unordered_map<std::string, std::vector<uint32_t>> words_;
  std::atomic<bool> stop_{false};
  mutable std::atomic<bool> done_{false};
  mutable std::thread thread_;  // started by the first done()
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
