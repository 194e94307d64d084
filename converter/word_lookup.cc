#include "converter/word_lookup.h"

#include <cstring>

#include "common/dictionary.h"

namespace kvt {

uint64_t word_hash(std::string_view word) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : word) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

WordLookup::WordLookup(std::string_view dictionary, const LetterIndex& index)
    : dictionary_(dictionary), index_(index), sections_(kLetters) {}

void WordLookup::insert(Section* section, std::string_view key, std::string_view value,
                        uint64_t hash) {
  if ((section->count + 1) * 2 > section->slots.size()) {
    std::vector<Section::Slot> old(section->slots.size() ? section->slots.size() * 2 : 64);
    old.swap(section->slots);
    section->count = 0;
    for (const Section::Slot& s : old) {
      if (!s.used) continue;
      size_t mask = section->slots.size() - 1;
      size_t i = s.hash & mask;
      while (section->slots[i].used) i = (i + 1) & mask;
      section->slots[i] = s;
      ++section->count;
    }
  }
  size_t mask = section->slots.size() - 1;
  size_t i = hash & mask;
  while (section->slots[i].used) i = (i + 1) & mask;
  Section::Slot& slot = section->slots[i];
  slot.used = true;
  slot.hash = hash;
  slot.key = static_cast<uint32_t>(section->bytes.size());
  slot.key_len = static_cast<uint32_t>(key.size());
  section->bytes.append(key);
  slot.value = static_cast<uint32_t>(section->bytes.size());
  slot.value_len = static_cast<uint32_t>(value.size());
  section->bytes.append(value);
  ++section->count;
}

void WordLookup::load(int letter) {
  Section& section = sections_[letter];
  section.loaded = true;
  const uint32_t end = index_[letter + 1];
  DictScanner scanner(dictionary_, index_[letter]);
  DictLine line;
  while (scanner.next(&line)) {
    // An entry whose word is already known lies behind the first one and can never win.
    if (line.is_entry) {
      uint64_t hash = word_hash(line.english);
      if (!lookup(section, line.english, hash)) insert(&section, line.english, line.japanese, hash);
    }
    if (line.end >= end) break;
  }
}

std::optional<std::string_view> WordLookup::lookup(const Section& section, std::string_view word,
                                                   uint64_t hash) {
  if (section.slots.empty()) return std::nullopt;
  size_t mask = section.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Section::Slot& slot = section.slots[i];
    if (!slot.used) return std::nullopt;
    if (slot.hash == hash && slot.key_len == word.size() &&
        std::memcmp(section.bytes.data() + slot.key, word.data(), word.size()) == 0) {
      return std::string_view(section.bytes).substr(slot.value, slot.value_len);
    }
  }
}

std::optional<std::string_view> WordLookup::find(std::string_view word) {
  int letter = letter_slot(static_cast<unsigned char>(word[0]));
  if (!sections_[letter].loaded) load(letter);
  return lookup(sections_[letter], word, word_hash(word));
}

}  // namespace kvt
