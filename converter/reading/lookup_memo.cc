#include "converter/reading/lookup_memo.h"

#include <algorithm>
#include <cstring>

namespace kvt {

std::optional<std::string_view> LookupMemo::ask_table(std::string_view key) const {
  return !key.empty() && key.back() == ' ' ? table_->phrase_marks(key) : table_->find_phrase(key);
}

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;

// The eight bytes of word with the capitals A-Z in lower case, every other
// byte (those of Shift-JIS among them) as it was.
uint64_t lower_bytes(uint64_t word) {
  const uint64_t low7 = word & (0x7F * kOnes);
  const uint64_t from_a = low7 + (0x80 - 'A') * kOnes;      // high bit: at least 'A'
  const uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;  // high bit: past 'Z'
  const uint64_t capital = from_a & ~past_z & ~word & (0x80 * kOnes);
  return word | capital >> 2;
}

}  // namespace

LookupMemo::Packed LookupMemo::pack(std::string_view key, bool blank_behind) {
  char bytes[2 * sizeof(uint64_t)] = {};
  std::memcpy(bytes, key.data(), key.size());
  if (blank_behind) bytes[key.size()] = ' ';
  Packed packed{{0, 0}, static_cast<uint8_t>(key.size() + blank_behind)};
  std::memcpy(packed.words, bytes, sizeof bytes);
  packed.words[0] = lower_bytes(packed.words[0]);
  packed.words[1] = lower_bytes(packed.words[1]);
  return packed;
}

LookupMemo::Slot& LookupMemo::slot_of(const Packed& key) {
  const uint64_t hash = (key.words[0] * 0x9E3779B97F4A7C15ull) ^
                        ((key.words[1] + key.length) * 0xC2B2AE3D27D4EB4Full);
  return slots_[(hash ^ hash >> 31) >> 20 & (kSlots - 1)];
}

bool LookupMemo::holds(const Slot& slot, const Packed& key) {
  return slot.length == key.length && slot.key[0] == key.words[0] && slot.key[1] == key.words[1];
}

std::optional<std::string_view> LookupMemo::answer_of(const Slot& slot) {
  return slot.found ? std::optional<std::string_view>(std::in_place, slot.answer, slot.answer_size)
                    : std::nullopt;
}

void LookupMemo::keep(Slot* slot, const Packed& key, std::optional<std::string_view> answer) {
  slot->key[0] = key.words[0];
  slot->key[1] = key.words[1];
  slot->length = key.length;
  slot->found = answer.has_value();
  slot->answer = answer ? answer->data() : nullptr;
  slot->answer_size = answer ? static_cast<uint32_t>(answer->size()) : 0;
}

template <class Ask>
std::optional<std::string_view> LookupMemo::remembered(const Packed& key, Ask ask) {
  Slot& slot = slot_of(key);
  if (holds(slot, key)) return answer_of(slot);
  const std::optional<std::string_view> answer = ask();
  keep(&slot, key, answer);
  return answer;
}

std::optional<std::string_view> LookupMemo::answer(std::string_view key) {
  const auto ask = [&] { return ask_table(key); };
  return key.size() > kLongestKey ? ask() : remembered(pack(key), ask);
}

std::optional<std::string_view> LookupMemo::marks_after(std::string_view word,
                                                        std::string* scratch) {
  const auto ask = [&] {
    scratch->assign(word);
    *scratch += ' ';
    return table_->phrase_marks(*scratch);
  };
  return word.size() + 1 > kLongestKey ? ask() : remembered(pack(word, true), ask);
}

LookupMemo::PrefixAnswers LookupMemo::ask_table_both(std::string_view prefix) const {
  const std::string_view phrase = prefix.substr(0, prefix.size() - 1);
  const LookupTable::Probe goes_on = table_->prepare(prefix);
  const LookupTable::Probe whole = table_->prepare(phrase);
  return {table_->find(prefix, goes_on), table_->find(phrase, whole)};
}

LookupMemo::PrefixAnswers LookupMemo::marks_and_phrase(std::string_view prefix) {
  if (prefix.size() > kLongestKey) return ask_table_both(prefix);
  const Packed packed_prefix = pack(prefix);
  const Packed packed_phrase = pack(prefix.substr(0, prefix.size() - 1));
  Slot& prefix_slot = slot_of(packed_prefix);
  Slot& phrase_slot = slot_of(packed_phrase);
  if (holds(prefix_slot, packed_prefix) && holds(phrase_slot, packed_phrase)) {
    return {answer_of(prefix_slot), answer_of(phrase_slot)};
  }
  const PrefixAnswers answers = ask_table_both(prefix);
  // The two keys may share a slot: the phrase's answer is kept then.
  keep(&prefix_slot, packed_prefix, answers.marks);
  keep(&phrase_slot, packed_phrase, answers.phrase);
  return answers;
}

}  // namespace kvt
