#include "common/newline_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/byte_kernels.h"

namespace kvt {
namespace {

// What counting byte by byte gives.
NewlineCount reference(const std::string& text) {
  const size_t length = std::min(text.find('\x1a'), text.size());
  return {static_cast<size_t>(std::count(text.begin(), text.begin() + length, '\n')), length};
}

// A text of n bytes, newlines dense or sparse, bytes above 0x7F among them
// (whose top bit the word form must not take for a match).
std::string random_text(size_t n, int newline_in, std::mt19937* rng) {
  std::string text(n, 'a');
  for (char& c : text) {
    const auto r = (*rng)();
    c = r % newline_in == 0 ? '\n' : static_cast<char>(0x20 + r % 0xE0);
    if (c == '\x1a') c = 'z';
  }
  return text;
}

using Counter = NewlineCount (*)(const char*, size_t);

std::vector<std::pair<const char*, Counter>> counters() {
  std::vector<std::pair<const char*, Counter>> all = {{"portable", portable::count_newlines},
                                                      {"chosen", count_newlines}};
#if defined(KVT_BYTE_KERNELS_SSE2)
  all.emplace_back("sse2", sse2::count_newlines);
#endif
  return all;
}

TEST(NewlineCountTest, EveryFormAgreesWithCountingByteByByte) {
  std::mt19937 rng(11);
  // Sizes around the wide forms' stretches (255 steps of 8 and of 16 bytes),
  // every start offset within a word, newlines from every byte to rare.
  for (size_t n : {0, 1, 7, 8, 15, 16, 2039, 2040, 2041, 4079, 4080, 4081, 65536, 100003}) {
    for (int newline_in : {1, 2, 40, 5000}) {
      const std::string text = random_text(n + 8, newline_in, &rng);
      for (size_t offset = 0; offset < 8; ++offset) {
        const std::string part = text.substr(offset, n);
        const NewlineCount want = reference(part);
        for (const auto& [name, count] : counters()) {
          const NewlineCount got = count(text.data() + offset, n);
          EXPECT_EQ(got.newlines, want.newlines) << name << " n=" << n << " offset=" << offset;
          EXPECT_EQ(got.length, want.length) << name << " n=" << n << " offset=" << offset;
        }
      }
    }
  }
}

TEST(NewlineCountTest, StopsAtTheFirstCtrlZ) {
  std::mt19937 rng(5);
  const std::string text = random_text(10000, 3, &rng);
  // A Ctrl-Z at the start, inside the first stretch, on a stretch's edge,
  // in the plain tail; a second one behind the first changes nothing.
  for (size_t at : {0, 1, 2039, 2040, 4080, 8159, 9999}) {
    std::string stopped = text;
    stopped[at] = '\x1a';
    stopped[std::min<size_t>(at + 300, 9999)] = '\x1a';
    const NewlineCount want = reference(stopped);
    ASSERT_EQ(want.length, at);
    for (const auto& [name, count] : counters()) {
      const NewlineCount got = count(stopped.data(), stopped.size());
      EXPECT_EQ(got.newlines, want.newlines) << name << " Ctrl-Z at " << at;
      EXPECT_EQ(got.length, at) << name;
    }
  }
}

}  // namespace
}  // namespace kvt
