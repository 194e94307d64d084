// A set of words made for millions of them: the words are views of bytes
// that outlive the set, kept in one array of slots (open addressing), with
// no allocation per word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kvt {

class WordSet {
 public:
  // Room for n words in all without growing.
  void reserve(size_t n);
  // Adds word (its bytes must outlive the set, shorter than 4 GiB); false
  // when it is in the set already.
  bool insert(std::string_view word);
  bool contains(std::string_view word) const;
  // Has the processor fetch the slot where insert(word) or contains(word)
  // starts to look, so that a caller that goes through many words can have
  // the fetches of the next ones overlap.
  void prefetch(std::string_view word) const;
  size_t size() const { return size_; }

 private:
  struct Slot {
    const char* data = nullptr;  // nullptr: the slot is free
    uint32_t size = 0;
    uint32_t hash = 0;  // 32 bits of the word's hash: its place, checked before its bytes
  };
  // The slot that holds word, or the free one where it belongs.
  size_t find(std::string_view word, uint32_t hash) const;
  // Moves every word into an array of slots slots long (a power of two, at
  // most 2^32: a word's place comes from 32 bits of its hash).
  void rehash(size_t slots);

  std::vector<Slot> slots_;
  size_t size_ = 0;
};

}  // namespace kvt
