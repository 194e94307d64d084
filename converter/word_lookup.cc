#include "converter/word_lookup.h"

#include <algorithm>
#include <cstring>

#include "common/dictionary.h"

namespace kvt {

namespace {

constexpr uint64_t kFold = 0x2020202020202020ull;
constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;

uint32_t read_length(const char* p) {
  uint32_t n;
  std::memcpy(&n, p, sizeof n);
  return n;
}

void append_length(std::string* out, size_t n) {
  uint32_t v = static_cast<uint32_t>(n);
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Whether key equals word with bit 5 of every byte of word set.
bool equal_folded(std::string_view key, std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (key[i] != (word[i] | 0x20)) return false;
  }
  return true;
}

}  // namespace

// Folding sets bit 5 of every byte: it lower-cases letters and leaves digits
// as they are, so it lower-cases every word token.
WordLookup::Probe WordLookup::probe(std::string_view word) {
  uint64_t h = word.size() * kMix;
  const char* p = word.data();
  size_t n = word.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    v |= kFold;
    h = (h ^ v) * kMix;
    h ^= h >> 29;
  }
  if (n > 0) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
      v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i]) | 0x20) << (8 * i);
    }
    h = (h ^ v) * kMix;
    h ^= h >> 29;
  }
  uint32_t length = word.size() < 255 ? static_cast<uint32_t>(word.size()) : 255;
  return {word, (static_cast<uint32_t>(h) & 0xFFFFFF00u) | length};
}

WordLookup::WordLookup(std::string_view dictionary, const LetterIndex& index, const Recoder* recode)
    : slots_(1024) {
  load(dictionary, index, recode);
}

void WordLookup::insert(const Probe& key, std::string_view value) {
  if ((count_ + 1) * 3 > slots_.size() * 2) {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.entry == 0) continue;
      size_t mask = slots_.size() - 1;
      size_t i = (s.tag >> 8) & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }
  Slot slot{key.tag, static_cast<uint32_t>(entries_.size() + 1)};
  append_length(&entries_, key.word.size());
  entries_.append(key.word);
  append_length(&entries_, value.size());
  entries_.append(value);
  size_t mask = slots_.size() - 1;
  size_t i = (key.tag >> 8) & mask;
  while (slots_[i].entry != 0) i = (i + 1) & mask;
  slots_[i] = slot;
  ++count_;
}

void WordLookup::take(const DictLine& line, const Recoder* recode) {
  // Of two entries for one word only the first can win.
  if (!line.is_live_entry()) return;
  Probe p = probe(line.english);
  if (lookup(p)) return;
  if (recode) {
    insert(p, recode->convert(line.japanese, "?"));
  } else {
    insert(p, line.japanese);
  }
  longest_word_ = std::max(longest_word_, line.english.size());
}

void WordLookup::load(std::string_view dictionary, const LetterIndex& index,
                      const Recoder* recode) {
  for (int letter = 0; letter < kLetters; ++letter) {
    // Only a word of the section's own letter can ever be asked for there.
    scan_section(dictionary, index, letter, [&](const DictLine& line) {
      if (letter_slot(static_cast<unsigned char>(line.english[0])) == letter) take(line, recode);
    });
  }
  // The tail comes last, so that a word's section wins over it.
  scan_tail(dictionary, index, [&](const DictLine& line) { take(line, recode); });
}

std::optional<std::string_view> WordLookup::lookup(const Probe& p) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = (p.tag >> 8) & mask; slots_[i].entry != 0; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.tag != p.tag) continue;
    const char* entry = entries_.data() + (s.entry - 1);
    std::string_view key(entry + 4, read_length(entry));
    if (key.size() != p.word.size() || !equal_folded(key, p.word)) continue;
    const char* value = key.data() + key.size();
    return std::string_view(value + 4, read_length(value));
  }
  return std::nullopt;
}

std::optional<std::string_view> WordLookup::find(std::string_view word) const {
  if (word.size() > longest_word_) return std::nullopt;
  return lookup(probe(word));
}

}  // namespace kvt
