// What was worked out for recent tokens, by the token as it stands and
// whether it opened its sentence, for a value that depends on these alone
// (the tags a token may take): a text repeats its words, so most tokens'
// values are found here instead of being worked out again.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kvt {

template <class Value>
class TokenMemo {
 public:
  // The longest token remembered: a longer one is worked out each time.
  static constexpr size_t kLongest = 22;
  static constexpr size_t kEntries = 8192;

  // The value remembered for token, or null.
  const Value* find(std::string_view token, bool sentence_start) const {
    if (token.size() > kLongest) return nullptr;
    const Entry& e = entries_[slot(token, sentence_start)];
    if (e.size != token.size() || e.start != sentence_start ||
        std::string_view(e.token.data(), e.size) != token) {
      return nullptr;
    }
    return &e.value;
  }
  // Remembers value for token, in place of the token it shares a place with
  // (if any). A token longer than kLongest is not remembered.
  void put(std::string_view token, bool sentence_start, const Value& value) {
    if (token.size() > kLongest) return;
    Entry& e = entries_[slot(token, sentence_start)];
    std::copy(token.begin(), token.end(), e.token.begin());
    e.size = static_cast<uint8_t>(token.size());
    e.start = sentence_start;
    e.value = value;
  }

 private:
  struct Entry {
    std::array<char, kLongest> token{};
    uint8_t size = kLongest + 1;  // no token's: the entry is free
    bool start = false;
    Value value{};
  };
  static size_t slot(std::string_view token, bool sentence_start) {
    uint64_t h = 0xcbf29ce484222325ull ^ static_cast<uint64_t>(sentence_start);
    for (char c : token) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return static_cast<size_t>(h ^ (h >> 29)) % kEntries;
  }
  std::vector<Entry> entries_ = std::vector<Entry>(kEntries);
};

}  // namespace kvt
