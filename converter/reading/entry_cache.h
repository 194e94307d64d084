// A yes-or-no answer per dictionary entry, keyed by where the entry's
// rendering lies in the word table: every found spelling of a word (The,
// the, THE) gives the same rendering bytes, and no two entries share them,
// so a found word is answered by one multiply and one slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvt {

class EntryCache {
 public:
  // Holds at most most answers; put() beyond them keeps nothing.
  explicit EntryCache(size_t most = size_t{1} << 18) : most_(most), slots_(kFirstSlots) {}

  // The answer kept for the entry whose rendering is rendering, if any.
  std::optional<bool> get(std::string_view rendering) const {
    const uint64_t key = key_of(rendering);
    for (size_t i = hash(key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const uint64_t s = slots_[i];
      if (s == 0) return std::nullopt;
      if ((s >> 1) == key) return (s & 1) != 0;
    }
  }
  // Keeps answer for the entry, which get() has not found.
  void put(std::string_view rendering, bool answer) {
    if (used_ >= most_) return;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place((key_of(rendering) << 1) | (answer ? 1 : 0));
    ++used_;
  }

 private:
  static constexpr size_t kFirstSlots = 4096;

  // The rendering's address, plus one so that no key is 0 (a free slot).
  static uint64_t key_of(std::string_view rendering) {
    return reinterpret_cast<uintptr_t>(rendering.data()) + 1;
  }
  static uint64_t hash(uint64_t key) { return (key * 0x9e3779b97f4a7c15ull) >> 20; }
  void place(uint64_t slot) {
    size_t i = hash(slot >> 1) & (slots_.size() - 1);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
  void grow() {
    std::vector<uint64_t> old(slots_.size() * 2);
    old.swap(slots_);
    for (const uint64_t s : old) {
      if (s != 0) place(s);
    }
  }

  size_t most_;
  size_t used_ = 0;
  std::vector<uint64_t> slots_;  // key << 1 | answer, 0 for free; a power of two, at most half used
};

}  // namespace kvt
