// What a word table built from a dictionary's earlier bytes needs to answer
// as the table of its bytes now would: the answers for the few words that a
// registration in the viewer can have changed.
//
// The viewer changes a dictionary in two ways only: it appends lines behind
// the end of its text, and it retires lines in place by overwriting their
// first byte with '#'. A table records the sums of its dictionary's text in
// blocks (dictionary_sums()): of each block's bytes, and of its bytes with
// the first byte of every line that is not an LF set to 0. A block whose
// first sum still fits is unchanged; one whose second sum alone fits has
// nothing changed but the first bytes of its lines, so that every line in it
// is what it was except perhaps its first byte. Any other change (a block
// changed otherwise, a text that ends earlier, another index) leaves the
// table stale.
//
// The words that such a change can touch are those of the lines in changed
// blocks and behind the old text's end, each with any first letter that the
// line could have had before (a line of a letter's section: that letter; a
// line of the tail: any). For these words alone the answers are worked out
// from the dictionary as it is now, by the table built from just the lines
// that can answer them, laid out in their sections as in the dictionary:
// so every answer, the table's or one of these, is the fresh table's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/letter_index.h"

namespace kvt {

class LookupTable;

// A set of words that a view into other bytes can be looked up in.
struct TouchedWordHash {
  using is_transparent = void;
  size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
};
using TouchedWords = std::unordered_set<std::string, TouchedWordHash, std::equal_to<>>;

// The blocks of a dictionary's text that have one pair of sums each.
constexpr size_t kDictionaryBlock = 4096;

// The pairs of sums (two XXH3s of 8 bytes, in the machine's order) of every
// block of text, the last one as short as it is.
std::string dictionary_sums(std::string_view text);

class TailAnswers {
 public:
  // The answers for the words that the change from a dictionary whose text
  // was old_text_length bytes with the sums old_sums to the dictionary now
  // (its whole bytes, indexed by index as the old one was) can have
  // touched; null when the change is not one that the viewer makes, or
  // touches more than kMostWords words (a table built afresh costs less then).
  static std::unique_ptr<TailAnswers> of(std::string_view now, const LetterIndex& index,
                                         uint64_t old_text_length, std::string_view old_sums);
  ~TailAnswers();
  TailAnswers(const TailAnswers&) = delete;
  TailAnswers& operator=(const TailAnswers&) = delete;

  // The most words whose answers are worked out.
  static constexpr size_t kMostWords = 20000;

  // Whether word (in any case) is one of the touched words, whose answer is
  // then that of table().
  bool touches(std::string_view word) const;
  // The table that answers the touched words (any other word it may answer
  // too is not to be asked for).
  const LookupTable& table() const { return *table_; }
  // The touched words, in lower case.
  const TouchedWords& words() const { return words_; }
  // The longest touched word.
  size_t longest_word() const { return longest_; }

 private:
  TailAnswers() = default;
  TouchedWords words_;
  size_t longest_ = 0;
  std::unique_ptr<LookupTable> table_;
};

}  // namespace kvt
