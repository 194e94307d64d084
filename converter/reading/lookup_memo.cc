#include "converter/reading/lookup_memo.h"

#include <cstring>

namespace kvt {

std::optional<std::string_view> LookupMemo::ask_table(std::string_view key) const {
  return !key.empty() && key.back() == ' ' ? table_->phrase_marks(key) : table_->find_phrase(key);
}

std::optional<std::string_view> LookupMemo::answer(std::string_view key) {
  if (key.size() > kLongestKey) return ask_table(key);
  char lower[kLongestKey];
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < key.size(); ++i) {
    lower[i] = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] | 0x20) : key[i];
    hash = (hash ^ static_cast<unsigned char>(lower[i])) * 0x100000001B3ull;
  }
  Slot& slot = slots_[(hash ^ hash >> 29) & (kSlots - 1)];
  if (slot.length == key.size() && std::memcmp(slot.key, lower, key.size()) == 0) {
    return slot.found ? std::optional<std::string_view>(slot.answer) : std::nullopt;
  }
  const std::optional<std::string_view> answer = ask_table(key);
  std::memcpy(slot.key, lower, key.size());
  slot.length = static_cast<uint8_t>(key.size());
  slot.found = answer.has_value();
  slot.answer = answer.value_or(std::string_view());
  return answer;
}

}  // namespace kvt
