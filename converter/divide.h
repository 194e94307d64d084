// The word splitter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/byte_kernels.h"
#include "common/padded_view.h"

namespace kvt {

// One run of word characters.
struct WordRun {
  const char* start;
  size_t length;
};

// Finds the runs of word characters (is_word_char) in a text, in order, from
// the bit masks of 64 bytes at a time (kMask, a form of word_mask64): a run starts at a set bit
// behind a clear one and ends at the next clear bit, so that finding a word costs no branch on the
// bytes themselves. A last, shorter block is classified where it stands when
// the view lets 64 bytes be read there, else from a copy padded with bytes
// that are no word characters.
template <uint64_t (*kMask)(const char*) = kernel::word_mask64>
class BasicWordScanner {
 public:
  explicit BasicWordScanner(PaddedView text)
      : next_(text.data()), end_(text.data() + text.size()), text_(text) {}
  BasicWordScanner(const BasicWordScanner&) = delete;
  BasicWordScanner& operator=(const BasicWordScanner&) = delete;

  // The next run into *run; false behind the last.
  bool next(WordRun* run) {
    while (starts_ == 0) {
      if (!advance()) return false;
    }
    const unsigned at = static_cast<unsigned>(__builtin_ctzll(starts_));
    starts_ &= starts_ - 1;
    run->start = block_ + at;
    const uint64_t rest = ~word_ >> at;  // the bytes from the start on that end a word
    if (rest != 0) {
      run->length = static_cast<size_t>(__builtin_ctzll(rest));
      return true;
    }
    // The run goes on into the next blocks.
    while (advance()) {
      if (~word_ != 0) {
        run->length = static_cast<size_t>(block_ + __builtin_ctzll(~word_) - run->start);
        return true;
      }
    }
    run->length = static_cast<size_t>(end_ - run->start);
    return true;
  }

 private:
  // Classifies the next block; false when none is left.
  bool advance() {
    if (next_ >= end_) return false;
    block_ = next_;
    const size_t left = static_cast<size_t>(end_ - next_);
    if (left >= 64) {
      word_ = kMask(next_);
    } else if (text_.readable(next_, 64)) {
      word_ = kMask(next_) & ((uint64_t{1} << left) - 1);
    } else {
      char padded[64] = {};
      std::memcpy(padded, next_, left);
      word_ = kMask(padded);
    }
    next_ += 64;
    starts_ = word_ & ~(word_ << 1 | static_cast<uint64_t>(after_word_));
    after_word_ = (word_ >> 63) != 0;
    return true;
  }

  const char* next_;  // the start of the block behind the current one
  const char* end_;
  PaddedView text_;
  const char* block_ = nullptr;
  uint64_t word_ = 0;        // bit i: block_[i] is a word character
  uint64_t starts_ = 0;      // the starts of the runs in the block not yet given
  bool after_word_ = false;  // the byte before the block is a word character
};
using WordScanner = BasicWordScanner<>;

// Cuts text (a stored line, or a piece of one) into tokens and calls
// on_token(token) for each in order: each maximal run of word characters is
// one token, every other byte a one-byte token of its own. The newline ends
// the line: it is no token, but when no word ends right before it, it leaves
// an empty token. Tokens are views into text, one right behind the other, so
// joining them gives back the text up to its newline.
template <typename OnToken>
void divide(std::string_view text, OnToken&& on_token) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    if (is_word_char(static_cast<unsigned char>(*p))) {
      const char* start = p;
      while (++p < end && is_word_char(static_cast<unsigned char>(*p))) {
      }
      on_token(std::string_view(start, static_cast<size_t>(p - start)));
      if (p < end && *p == '\n') return;
    } else if (*p == '\n') {
      on_token(std::string_view(p, p));
      return;
    } else {
      on_token(std::string_view(p++, 1));
    }
  }
}

}  // namespace kvt
