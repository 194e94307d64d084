// How many word tokens of a text the dictionary found, and which words it
// lacks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kvt {

class WordTally {
 public:
  // keep_unknown: remember each unknown word (in lower case) with its count;
  // without it only the counts are kept, which costs nothing per word.
  explicit WordTally(bool keep_unknown) : keep_unknown_(keep_unknown) {}

  void add(std::string_view word, bool found) {
    ++tokens_;
    if (found) {
      ++found_;
    } else if (keep_unknown_) {
      add_unknown(word);
    }
  }
  // A token that the reader knows, counted by add() too; found tells
  // whether the dictionary has it.
  void add_known(bool found) {
    ++known_;
    if (found) ++known_found_;
  }
  // Adds another text's figures to these.
  void merge(const WordTally& other);

  bool keeps_unknown() const { return keep_unknown_; }
  size_t tokens() const { return tokens_; }
  size_t found() const { return found_; }
  size_t known() const { return known_; }
  // The unknown words, most frequent first, then in byte order.
  std::vector<std::pair<std::string, size_t>> unknown_by_count() const;
  // "5,255 of 5,641 word tokens found (93.2 %); 211 distinct words unknown";
  // the distinct count only when unknown words are kept. "no words to look
  // up" when the text has no word token.
  std::string summary() const;
  // How the tokens stand for a reader who knows some words: the known share,
  // the glossed one (found, not known) and the unknown one (neither), then
  // whether known and glossed together reach 95 % (adequate reading) and 98 %
  // (comfortable reading); two lines, each ending with its line end. Empty
  // when the text has no word token.
  std::string reading_summary() const;

 private:
  void add_unknown(std::string_view word);

  bool keep_unknown_;
  size_t tokens_ = 0;
  size_t found_ = 0;
  size_t known_ = 0;
  size_t known_found_ = 0;  // of them, those the dictionary has
  std::unordered_map<std::string, size_t> unknown_;
};

// n with a comma between each group of three digits: 5,641.
std::string with_thousands(size_t n);

}  // namespace kvt
