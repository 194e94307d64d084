// A memo of a word table's answers for short keys, for a reading stage that
// asks the table again and again for the same few keys ("in ", "of the"):
// the memo's slots stay in the processor's caches where the table's do not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/lookup_table.h"

namespace kvt {

class LookupMemo {
 public:
  // table must outlive the memo.
  explicit LookupMemo(const LookupTable* table) : table_(table) {}

  // What the table answers, compared in lower case as it compares: from the
  // memo when it holds the key, else from the table, and kept.
  std::optional<std::string_view> find_phrase(std::string_view words) { return answer(words); }
  bool phrase_goes_on(std::string_view prefix) { return answer(prefix).has_value(); }
  std::optional<std::string_view> phrase_marks(std::string_view prefix) { return answer(prefix); }
  // phrase_marks() of word with a blank behind it ("give "), a key that is
  // built in *scratch only when the table is asked.
  std::optional<std::string_view> marks_after(std::string_view word, std::string* scratch);
  // phrase_marks() of prefix (words and a blank behind them) and
  // find_phrase() of its words: when the memo lacks either, both go to the
  // table at once, so that their fetches from memory overlap.
  struct PrefixAnswers {
    std::optional<std::string_view> marks, phrase;
  };
  PrefixAnswers marks_and_phrase(std::string_view prefix);

 private:
  // find_phrase() for a key without a blank at its end, else phrase_marks().
  std::optional<std::string_view> answer(std::string_view key);
  std::optional<std::string_view> ask_table(std::string_view key) const;
  PrefixAnswers ask_table_both(std::string_view prefix) const;
  // The longest key the memo keeps; longer ones go to the table each time.
  static constexpr size_t kLongestKey = 16;
  // A key of at most kLongestKey bytes in lower case, as two words of eight
  // bytes, zeros behind it, so that it is hashed and compared a word at a time.
  struct Packed {
    uint64_t words[2];
    uint8_t length;
  };
  struct Slot {
    uint64_t key[2] = {0, 0};
    const char* answer = nullptr;
    uint32_t answer_size = 0;
    uint8_t length = 0xFF;  // 0xFF: empty
    bool found = false;
  };
  static constexpr size_t kSlots = 4096;  // a power of two
  // blank_behind: a blank follows key's bytes (in its length too).
  static Packed pack(std::string_view key, bool blank_behind = false);
  Slot& slot_of(const Packed& key);
  static bool holds(const Slot& slot, const Packed& key);
  static std::optional<std::string_view> answer_of(const Slot& slot);
  static void keep(Slot* slot, const Packed& key, std::optional<std::string_view> answer);
  // The answer kept for key, else ask()'s, then kept.
  template <class Ask>
  std::optional<std::string_view> remembered(const Packed& key, Ask ask);

  const LookupTable* table_;
  std::array<Slot, kSlots> slots_{};
};

}  // namespace kvt
