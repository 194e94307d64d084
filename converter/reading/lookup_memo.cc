#include "converter/reading/lookup_memo.h"

#include <algorithm>
#include <cstring>

namespace kvt {

std::optional<std::string_view> LookupMemo::ask_table(std::string_view key) const {
  return !key.empty() && key.back() == ' ' ? table_->phrase_marks(key) : table_->find_phrase(key);
}

LookupMemo::Slot& LookupMemo::slot_of(std::string_view key, char* lower) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < key.size(); ++i) {
    lower[i] = key[i] >= 'A' && key[i] <= 'Z' ? static_cast<char>(key[i] | 0x20) : key[i];
    hash = (hash ^ static_cast<unsigned char>(lower[i])) * 0x100000001B3ull;
  }
  return slots_[(hash ^ hash >> 29) & (kSlots - 1)];
}

bool LookupMemo::holds(const Slot& slot, const char* lower, size_t size) {
  return slot.length == size && std::memcmp(slot.key, lower, size) == 0;
}

std::optional<std::string_view> LookupMemo::answer_of(const Slot& slot) {
  return slot.found ? std::optional<std::string_view>(slot.answer) : std::nullopt;
}

void LookupMemo::keep(Slot* slot, const char* lower, size_t size,
                      std::optional<std::string_view> answer) {
  std::memcpy(slot->key, lower, size);
  slot->length = static_cast<uint8_t>(size);
  slot->found = answer.has_value();
  slot->answer = answer.value_or(std::string_view());
}

std::optional<std::string_view> LookupMemo::answer(std::string_view key) {
  if (key.size() > kLongestKey) return ask_table(key);
  char lower[kLongestKey];
  Slot& slot = slot_of(key, lower);
  if (holds(slot, lower, key.size())) return answer_of(slot);
  const std::optional<std::string_view> answer = ask_table(key);
  keep(&slot, lower, key.size(), answer);
  return answer;
}

LookupMemo::PrefixAnswers LookupMemo::ask_table_both(std::string_view prefix) const {
  const std::string_view phrase = prefix.substr(0, prefix.size() - 1);
  const LookupTable::Probe goes_on = table_->prepare(prefix);
  const LookupTable::Probe whole = table_->prepare(phrase);
  return {table_->find(prefix, goes_on), table_->find(phrase, whole)};
}

LookupMemo::PrefixAnswers LookupMemo::marks_and_phrase(std::string_view prefix) {
  if (prefix.size() > kLongestKey) return ask_table_both(prefix);
  const std::string_view phrase = prefix.substr(0, prefix.size() - 1);
  char lower_prefix[kLongestKey], lower_phrase[kLongestKey];
  Slot& prefix_slot = slot_of(prefix, lower_prefix);
  Slot& phrase_slot = slot_of(phrase, lower_phrase);
  if (holds(prefix_slot, lower_prefix, prefix.size()) &&
      holds(phrase_slot, lower_phrase, phrase.size())) {
    return {answer_of(prefix_slot), answer_of(phrase_slot)};
  }
  const PrefixAnswers answers = ask_table_both(prefix);
  // The two keys may share a slot: the phrase's answer is kept then.
  keep(&prefix_slot, lower_prefix, prefix.size(), answers.marks);
  keep(&phrase_slot, lower_phrase, phrase.size(), answers.phrase);
  return answers;
}

}  // namespace kvt
