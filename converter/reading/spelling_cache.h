// A yes-or-no answer per spelling, kept in one flat table so that asking
// again costs a hash of the word's bytes and one or two slots: the reading
// stages ask the same few thousand spellings millions of times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvt {

class SpellingCache {
 public:
  // Holds at most most answers; put() beyond them keeps nothing.
  explicit SpellingCache(size_t most = size_t{1} << 18) : most_(most) {
    slots_.resize(kFirstSlots);
  }

  // The answer kept for spelling, if any.
  std::optional<bool> get(std::string_view spelling) const {
    const uint64_t head = head_of(spelling);
    const uint64_t h = hash(spelling, head);
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[i];
      if (s.state == kEmpty) return std::nullopt;
      if (s.head == head && s.length == spelling.size() && same_tail(s, spelling)) {
        return s.state == kYes;
      }
    }
  }
  // Keeps answer for spelling, which get() has not found.
  void put(std::string_view spelling, bool answer) {
    if (used_ >= most_ || spelling.size() > UINT16_MAX ||
        tails_.size() > UINT32_MAX - spelling.size()) {
      return;
    }
    if ((used_ + 1) * 2 > slots_.size()) grow();
    place(Slot{head_of(spelling), tail_at(spelling), static_cast<uint16_t>(spelling.size()),
               answer ? kYes : kNo},
          hash(spelling, head_of(spelling)));
    ++used_;
  }

 private:
  static constexpr size_t kFirstSlots = 4096;
  enum State : uint8_t { kEmpty, kNo, kYes };
  struct Slot {
    uint64_t head = 0;    // the first 8 bytes, zeros behind a shorter spelling
    uint32_t tail = 0;    // where its bytes behind the first 8 begin in tails_
    uint16_t length = 0;  // of the spelling
    State state = kEmpty;
  };

  // Loaded a byte at a time when shorter than 8: no byte behind the
  // spelling may be read.
  static uint64_t head_of(std::string_view s) {
    uint64_t head = 0;
    if (s.size() >= 8) {
      std::memcpy(&head, s.data(), 8);
      return head;
    }
    for (size_t i = 0; i < s.size(); ++i) {
      head |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    }
    return head;
  }
  static uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }
  static uint64_t hash(std::string_view s, uint64_t head) {
    uint64_t h = mix(head ^ (s.size() * 0x9e3779b97f4a7c15ull));
    for (size_t at = 8; at < s.size(); at += 8) h = mix(h ^ head_of(s.substr(at)));
    return h;
  }
  bool same_tail(const Slot& s, std::string_view spelling) const {
    return spelling.size() <= 8 ||
           std::memcmp(tails_.data() + s.tail, spelling.data() + 8, spelling.size() - 8) == 0;
  }
  uint32_t tail_at(std::string_view spelling) {
    const size_t at = tails_.size();
    if (spelling.size() > 8) tails_.append(spelling.substr(8));
    return static_cast<uint32_t>(at);
  }
  void place(const Slot& slot, uint64_t h) {
    size_t i = h & (slots_.size() - 1);
    while (slots_[i].state != kEmpty) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = slot;
  }
  // Doubles the table: each slot's hash is made again from its bytes.
  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.state == kEmpty) continue;
      std::string spelling(reinterpret_cast<const char*>(&s.head), s.length < 8 ? s.length : 8);
      if (s.length > 8) spelling.append(tails_, s.tail, s.length - 8);
      place(s, hash(spelling, s.head));
    }
  }

  size_t most_;
  size_t used_ = 0;
  std::vector<Slot> slots_;  // a power of two, never more than half used
  std::string tails_;        // the bytes of the spellings behind their first 8
};

}  // namespace kvt
