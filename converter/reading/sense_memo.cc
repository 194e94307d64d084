#include "converter/reading/sense_memo.h"

#include <string>

#include "common/dictionary.h"

namespace kvt {

std::string sense_key(std::string_view word, char letter) {
  std::string key(word);
  lower_ascii(&key);
  key += '/';
  key += letter;
  return key;
}

SenseMemo::Slot& SenseMemo::slot_of(std::string_view word, std::string_view main, char letter) {
  const uint64_t key =
      reinterpret_cast<uintptr_t>(main.data()) ^ static_cast<unsigned char>(letter);
  Slot& slot = slots_[(key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits)];
  if (slot.main != main.data() || slot.letter != letter) {
    const std::optional<std::string_view> sense = words_.find(sense_key(word, letter));
    slot = Slot{main.data(), letter, sense.has_value(), letter == '*' && sense && *sense == main,
                sense.value_or(std::string_view())};
  }
  return slot;
}

std::optional<std::string_view> SenseMemo::find(std::string_view word, std::string_view main,
                                                char letter) {
  const Slot& slot = slot_of(word, main, letter);
  return slot.found ? std::optional<std::string_view>(slot.sense) : std::nullopt;
}

bool SenseMemo::made_beside(std::string_view word, std::string_view main) {
  return slot_of(word, main, '*').holds_main;
}

}  // namespace kvt
