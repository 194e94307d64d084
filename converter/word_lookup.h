// Dictionary look-up for the converter.
//
// A word is searched in its letter's section as the index records it: from
// the letter's slot up to and including the first line that ends at or behind
// the next slot; the first entry of that range with an equal English part
// wins. When the section has none, the first entry of the tail (from slot 26
// to the end of the text) wins, so that what the viewer appends is converted
// at once. The sections and the tail are read from the dictionary's bytes
// once, when the look-up is made, and every word is answered from memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/sjis.h"

namespace kvt {

class WordLookup {
 public:
  // Reads every letter's range out of the dictionary file's bytes. The
  // Japanese parts are kept as they stand (Shift-JIS), or converted once by
  // recode when it is given.
  WordLookup(std::string_view dictionary, const LetterIndex& index,
             const Recoder* recode = nullptr);

  // The Japanese part for a word token (ASCII letters and digits, the first a
  // letter), compared in lower case, or nullopt when neither the section of
  // its first letter nor the tail holds an entry for it.
  std::optional<std::string_view> find(std::string_view word) const;

  // The length of the longest word that find() can ever find.
  size_t longest_word() const { return longest_word_; }

 private:
  // A word as the table sees it: the word and its hash.
  struct Probe {
    std::string_view word;
    uint32_t tag;  // hash in the upper 24 bits, min(length, 255) in the lower 8
  };
  // One used slot: the probe's tag, and where the entry starts in entries_.
  struct Slot {
    uint32_t tag = 0;
    uint32_t entry = 0;  // offset + 1; 0 marks a free slot
  };

  static Probe probe(std::string_view word);
  void load(std::string_view dictionary, const LetterIndex& index, const Recoder* recode);
  // Enters a line that is a live entry, unless its word is in already.
  void take(const DictLine& line, const Recoder* recode);
  void insert(const Probe& key, std::string_view value);
  // The entry whose key equals the probe's word lower-cased. Keys hold only
  // lower-case letters and digits, which folding leaves as they are.
  std::optional<std::string_view> lookup(const Probe& p) const;

  size_t longest_word_ = 0;
  // Entries as [key length][key][value length][value], lengths as 4 bytes.
  std::string entries_;
  // Open addressing with linear probing; the size is a power of two.
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace kvt
