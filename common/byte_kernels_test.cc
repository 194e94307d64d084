#include "common/byte_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/dos_text.h"
#include "common/line_store.h"

namespace kvt {
namespace {

// Every form of a kernel, the naive one first.
template <typename Kernel>
struct Form {
  const char* name;
  Kernel run;
};

// Heap bytes of exactly the size asked for, so that AddressSanitizer sees a
// kernel that touches a byte behind them.
class ExactBytes {
 public:
  explicit ExactBytes(size_t size) : bytes_(new char[size]), size_(size) {}
  char* data() { return bytes_.get(); }
  char* end() { return bytes_.get() + size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// Random bytes, half of them from the edges of the classes the kernels tell
// apart (the word characters, tab, CR, newline, Ctrl-Z, bytes from 0x80 on).
void fill(char* p, size_t n, std::mt19937* rng) {
  static constexpr char kEdges[] = "/09:@AZ[`az{\t\r\n\x1a\x7f\x80\xc1\xda\xff";
  for (size_t i = 0; i < n; ++i) {
    const auto r = (*rng)();
    p[i] = r % 2 ? kEdges[r / 2 % (sizeof kEdges - 1)] : static_cast<char>(r >> 8);
  }
}

uint64_t naive_word_mask64(const char* p) {
  uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i) {
    const char c = p[i];
    const bool word = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bits |= static_cast<uint64_t>(word) << i;
  }
  return bits;
}

TEST(ByteKernelsTest, WordMaskOfEveryFormAtEveryOffset) {
  const std::vector<Form<uint64_t (*)(const char*)>> forms = {
    {"naive", naive_word_mask64},
    {"portable", portable::word_mask64},
#if defined(KVT_BYTE_KERNELS_SSE2)
    {"sse2", sse2::word_mask64},
#endif
  };
  std::mt19937 rng(3);
  // The 64 bytes at every offset from the start of their memory and with
  // every count of bytes behind them, down to none.
  for (size_t before = 0; before <= 64; ++before) {
    for (size_t after = 0; after <= 64; ++after) {
      ExactBytes memory(before + 64 + after);
      fill(memory.data(), before + 64 + after, &rng);
      const char* const p = memory.data() + before;
      const uint64_t want = naive_word_mask64(p);
      for (const auto& form : forms) {
        ASSERT_EQ(form.run(p), want) << form.name << " " << before << "+" << after;
      }
    }
  }
}

using GapKernel = size_t (*)(const char*, size_t, size_t, char*);

// The gap with each tab expanded, one byte at a time.
size_t naive_expand(const char* src, size_t n, size_t column, char* dst) {
  std::string out;
  for (const char* p = src; p < src + n; ++p) {
    if (*p != '\t') {
      out += *p;
      continue;
    }
    do {
      out += ' ';
    } while ((column + out.size()) % kTabWidth != 0);
  }
  out.copy(dst, out.size());
  return out.size();
}

TEST(ByteKernelsTest, ShortGapOfEveryFormForEveryTabLayout) {
  const std::vector<Form<GapKernel>> forms = {
    {"naive", naive_expand},
    {"portable", portable::expand_short_gap<kTabWidth>},
#if defined(KVT_BYTE_KERNELS_SSE2)
    {"sse2", sse2::expand_short_gap<kTabWidth>},
#endif
  };
  // Exactly the bytes the kernel may read; the ones behind the gap are tabs,
  // which are no part of it.
  ExactBytes src(kShortGapReadable);
  ExactBytes dst(kShortGapRoom<kTabWidth>);
  char want[kShortGapRoom<kTabWidth>];
  // Every gap of up to kShortGap bytes with tabs at every set of its places,
  // starting at every column of a tab stop and far into a line.
  for (size_t n = 0; n <= kShortGap; ++n) {
    for (unsigned tabs = 0; tabs < 1u << n; ++tabs) {
      for (size_t i = 0; i < kShortGapReadable; ++i) {
        src.data()[i] = i < n && !(tabs >> i & 1) ? static_cast<char>('a' + i) : '\t';
      }
      for (size_t column : {0, 1, 2, 3, 1001}) {
        const size_t want_size = naive_expand(src.data(), n, column, want);
        for (const auto& form : forms) {
          const size_t size = form.run(src.data(), n, column, dst.data());
          ASSERT_EQ(std::string(dst.data(), size), std::string(want, want_size))
              << form.name << " n=" << n << " tabs=" << tabs << " column=" << column;
        }
      }
    }
  }
}

TEST(ByteKernelsTest, WideCopyOfEveryFormAtEveryOffset) {
  const std::vector<Form<void (*)(char*, const char*)>> forms = {
    {"portable", portable::copy_wide},
#if defined(KVT_BYTE_KERNELS_SSE2)
    {"sse2", sse2::copy_wide},
#endif
  };
  std::mt19937 rng(7);
  for (size_t before = 0; before <= 64; ++before) {
    ExactBytes src(before + kWideCopy);
    fill(src.data(), before + kWideCopy, &rng);
    for (const auto& form : forms) {
      // The bytes around the copy's place stay as they were.
      std::string dst(before + kWideCopy + 64, '.');
      std::string want = dst;
      want.replace(before, kWideCopy, src.data() + before, kWideCopy);
      form.run(dst.data() + before, src.data() + before);
      ASSERT_EQ(dst, want) << form.name << " " << before;
    }
  }
}

size_t naive_drop_cr(char* block, size_t n) {
  std::string kept;
  for (size_t i = 0; i < n; ++i) {
    if (block[i] != '\r') kept += block[i];
  }
  kept.copy(block, kept.size());
  return kept.size();
}

TEST(ByteKernelsTest, DropCrOfEveryFormAtEveryOffset) {
  const std::vector<Form<size_t (*)(char*, size_t)>> forms = {
    {"naive", naive_drop_cr},
    {"portable", portable::drop_cr},
#if defined(KVT_BYTE_KERNELS_SSE2)
    {"sse2", sse2::drop_cr},
#endif
  };
  std::mt19937 rng(9);
  // Blocks of every length up to five wide steps, at every offset, with no
  // byte behind them or with CRs there that stay as they are.
  for (size_t before = 0; before <= 64; ++before) {
    for (size_t n = 0; n <= 80; ++n) {
      for (size_t after : {0, 16}) {
        std::string bytes(before + n + after, '\r');
        fill(bytes.data(), before + n, &rng);
        std::string want = bytes;
        want.resize(before + naive_drop_cr(want.data() + before, n));
        want += bytes.substr(before + n);
        for (const auto& form : forms) {
          ExactBytes block(bytes.size());
          bytes.copy(block.data(), bytes.size());
          const size_t kept = form.run(block.data() + before, n);
          const std::string got = std::string(block.data(), before + kept) +
                                  std::string(block.data() + before + n, after);
          ASSERT_EQ(got, want) << form.name << " " << before << "+" << n << "+" << after;
        }
      }
    }
  }
}

NewlineCount naive_count_newlines(const char* p, size_t n) {
  NewlineCount count;
  for (; count.length < n && p[count.length] != kCtrlZ; ++count.length) {
    count.newlines += p[count.length] == '\n';
  }
  return count;
}

TEST(ByteKernelsTest, NewlineCountOfEveryFormAtEveryOffset) {
  const std::vector<Form<NewlineCount (*)(const char*, size_t)>> forms = {
    {"naive", naive_count_newlines},
    {"portable", portable::count_newlines},
#if defined(KVT_BYTE_KERNELS_SSE2)
    {"sse2", sse2::count_newlines},
#endif
  };
  std::mt19937 rng(13);
  // Texts of every length up to five wide steps at every offset, with no
  // byte behind them; one in two without a Ctrl-Z.
  for (size_t before = 0; before <= 64; ++before) {
    for (size_t n = 0; n <= 80; ++n) {
      for (bool ctrl_z : {false, true}) {
        ExactBytes text(before + n);
        fill(text.data(), before + n, &rng);
        if (!ctrl_z) std::replace(text.data(), text.end(), kCtrlZ, 'z');
        const char* const p = text.data() + before;
        const NewlineCount want = naive_count_newlines(p, n);
        for (const auto& form : forms) {
          const NewlineCount got = form.run(p, n);
          ASSERT_EQ(got.newlines, want.newlines) << form.name << " " << before << "+" << n;
          ASSERT_EQ(got.length, want.length) << form.name << " " << before << "+" << n;
        }
      }
    }
  }
}

size_t naive_first_high_byte(const char* p, size_t n) {
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

TEST(ByteKernelsTest, FirstHighByteOfEveryFormAtEveryOffset) {
  const std::vector<Form<size_t (*)(const char*, size_t)>> forms = {
    {"naive", naive_first_high_byte},
    {"portable", portable::first_high_byte},
#if defined(KVT_BYTE_KERNELS_SSE2)
    {"sse2", sse2::first_high_byte},
#endif
  };
  std::mt19937 rng(17);
  // ASCII texts of every length up to five wide steps at every offset, with
  // no byte behind them, and the same with one byte from 0x80 on (0x80 or
  // 0xff) at each place in turn.
  for (size_t before = 0; before <= 16; ++before) {
    for (size_t n = 0; n <= 80; ++n) {
      for (size_t high = 0; high <= n; ++high) {
        ExactBytes text(before + n);
        fill(text.data(), before + n, &rng);
        char* const p = text.data() + before;
        std::for_each(p, p + n, [](char& c) { c = static_cast<char>(c & 0x7f); });
        if (high < n) p[high] = static_cast<char>(high % 2 ? 0x80 : 0xff);
        for (const auto& form : forms) {
          ASSERT_EQ(form.run(p, n), high) << form.name << " " << before << "+" << n;
        }
      }
    }
  }
}

TEST(ByteKernelsTest, TooFewBytesEndTheProgramWhereTheBuildChecks) {
  if (!kChecksKernelBytes) GTEST_SKIP() << "this build does not check the kernels' bytes";
  // Each inline kernel given one byte too few to read or to write.
  ExactBytes short_mask(63);
  ExactBytes short_gap(kShortGapReadable - 1);
  ExactBytes gap(kShortGapReadable);
  ExactBytes short_room(kShortGapRoom<kTabWidth> - 1);
  ExactBytes room(kShortGapRoom<kTabWidth>);
  ExactBytes short_copy(kWideCopy - 1);
  ExactBytes copy(kWideCopy);
  for (ExactBytes* bytes : {&short_mask, &short_gap, &gap, &short_copy, &copy}) {
    std::fill(bytes->data(), bytes->end(), 'a');
  }
  const struct {
    const char* message;
    std::function<void()> call;
  } cases[] = {
      {"word mask", [&] { kernel::word_mask64(short_mask.data()); }},
      {"short gap: fewer than 33 bytes readable",
       [&] { kernel::expand_short_gap<kTabWidth>(short_gap.data(), 1, 0, room.data()); }},
      {"short gap: too little room",
       [&] { kernel::expand_short_gap<kTabWidth>(gap.data(), 1, 0, short_room.data()); }},
      {"wide copy: fewer than 16 bytes readable",
       [&] { kernel::copy_wide(copy.data(), short_copy.data()); }},
      {"wide copy: too little room", [&] { kernel::copy_wide(short_copy.data(), copy.data()); }},
  };
  for (const auto& c : cases) EXPECT_DEATH(c.call(), c.message) << c.message;
}

}  // namespace
}  // namespace kvt
