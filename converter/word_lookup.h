// Dictionary look-up for the converter.
//
// A word is searched only in its letter's section as the index records it:
// from the letter's slot up to and including the first line that ends at or
// behind the next slot; the first entry of that range with an equal English
// part wins. Each letter's range is read from the dictionary's bytes once, the
// first time a word of that letter is asked for, and every later word of the
// letter is answered from memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/letter_index.h"

namespace kvt {

class WordLookup {
 public:
  // dictionary holds the dictionary file's bytes; it must outlive the lookup.
  WordLookup(std::string_view dictionary, const LetterIndex& index);

  // The Japanese part for a lower-case word that begins with a letter a-z, or
  // nullopt when the word's range holds no entry for it.
  std::optional<std::string_view> find(std::string_view word);

 private:
  // One letter's entries in an open-addressing hash table.
  struct Section {
    struct Slot {
      uint64_t hash = 0;
      uint32_t key = 0, key_len = 0, value = 0, value_len = 0;
      bool used = false;
    };
    bool loaded = false;
    std::string bytes;  // keys and values, one after another
    std::vector<Slot> slots;
    size_t count = 0;
  };

  void load(int letter);
  static std::optional<std::string_view> lookup(const Section& section, std::string_view word,
                                                uint64_t hash);
  static void insert(Section* section, std::string_view key, std::string_view value, uint64_t hash);

  std::string_view dictionary_;
  LetterIndex index_;
  std::vector<Section> sections_;
};

// The hash that the look-up tables use.
uint64_t word_hash(std::string_view word);

}  // namespace kvt
