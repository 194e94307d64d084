#include "importer/word_set.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace kvt {
namespace {

// An empty word must not read as a free slot.
constexpr char kEmpty[] = "";

// Slots for n words: at most half of them taken, so that a search ends soon.
size_t slots_for(size_t n) { return std::bit_ceil(std::max<size_t>(2 * n, 16)); }

uint32_t hash_of(std::string_view word) {
  return static_cast<uint32_t>(std::hash<std::string_view>()(word));
}

}  // namespace

void WordSet::reserve(size_t n) {
  if (slots_for(n) > slots_.size()) rehash(slots_for(n));
}

size_t WordSet::find(std::string_view word, uint32_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.data == nullptr) return i;
    if (s.hash == hash && std::string_view(s.data, s.size) == word) {
      return i;
    }
  }
}

bool WordSet::insert(std::string_view word) {
  if (word.data() == nullptr) word = std::string_view(kEmpty, kEmpty);
  if (2 * (size_ + 1) > slots_.size()) rehash(slots_for(size_ + 1));
  const uint32_t hash = hash_of(word);
  Slot& s = slots_[find(word, hash)];
  if (s.data != nullptr) return false;
  s = {word.data(), static_cast<uint32_t>(word.size()), hash};
  ++size_;
  return true;
}

bool WordSet::contains(std::string_view word) const {
  if (slots_.empty()) return false;
  return slots_[find(word, hash_of(word))].data != nullptr;
}

void WordSet::prefetch(std::string_view word) const {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash_of(word) & (slots_.size() - 1)]);
}

void WordSet::rehash(size_t slots) {
  std::vector<Slot> old(slots, Slot{});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.data == nullptr) continue;
    size_t i = s.hash & mask;
    while (slots_[i].data != nullptr) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace kvt
