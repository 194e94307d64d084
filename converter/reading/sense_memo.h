// What the word table says of the sense lines of recent entries ("left/*",
// "left/d", "clay/p"), kept by where the entry's main rendering lies in the
// table and the line's letter: each entry has a place of its own there, and
// the words that find it differ in case alone, so the answers depend on the
// entry alone. A text asks of the same common words again and again; the
// memo's answers stay in the processor's caches where the table's do not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/lookup_table.h"

namespace kvt {

class SenseMemo {
 public:
  static constexpr size_t kSlotBits = 13;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;

  // words must outlive the memo.
  explicit SenseMemo(const LookupTable& words) : words_(words) {}

  // words.find() of word in lower case, '/' and letter ("left/d"), where
  // main is word's main rendering as the table gave it.
  std::optional<std::string_view> find(std::string_view word, std::string_view main, char letter);
  // Whether word's sense line "*" ("left/*") holds main, its main rendering
  // as the table gave it: reads_in_context() of word.
  bool made_beside(std::string_view word, std::string_view main);

 private:
  struct Slot {
    const char* main = nullptr;  // null: the slot is free
    char letter = 0;
    bool found = false;
    bool holds_main = false;  // of letter '*': the line holds the main rendering
    std::string_view sense;
  };
  // The slot of main's line of letter, filled from the table when it held another.
  Slot& slot_of(std::string_view word, std::string_view main, char letter);
  const LookupTable& words_;
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

// The key of word's sense line of letter: "left/d".
std::string sense_key(std::string_view word, char letter);

}  // namespace kvt
