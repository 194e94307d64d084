#include "common/dos_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "common/testing.h"

namespace kvt {
namespace {

TEST(DosTextTest, WriterStoresLineEndsAsCrLf) {
  TempFile file;
  {
    DosWriter out(file.fd());
    out.write("a\nb");
    out.write("\n\n");
    out.write_raw("x\n");
    EXPECT_TRUE(out.flush());
  }
  EXPECT_EQ(file.contents(), "a\r\nb\r\n\r\nx\n");
}

TEST(DosTextTest, WriterKeepsTheOrderOfWritesOfAnySize) {
  // Small writes fill the buffer; one that does not fit behind them, or is
  // larger than the whole buffer, goes out behind what was buffered.
  std::string expected;
  std::string memory;
  {
    DosWriter out(&memory);
    char next = 'a';
    for (size_t size : {1u, 100u, 70000u, 3u, 300000u, 1u, 262143u, 262144u, 262145u, 5u}) {
      const std::string bytes(size, next);
      next = next == 'z' ? 'a' : static_cast<char>(next + 1);
      out.write_raw(bytes);
      expected += bytes;
    }
    EXPECT_TRUE(out.flush());
  }
  EXPECT_EQ(memory.size(), expected.size());
  EXPECT_TRUE(memory == expected);
}

TEST(DosTextTest, ShortPiecesCopiedPastTheirEndKeepTheOrder) {
  // Pieces of every short length, with memory readable behind them or not,
  // many enough to fill the buffer more than once.
  std::string source;
  for (int i = 0; i < 4096; ++i) source += static_cast<char>('a' + i % 26);
  std::string expected;
  std::string memory;
  {
    DosWriter out(&memory);
    for (size_t i = 0; i < 60000; ++i) {
      const size_t at = (i * 131) % (source.size() - 20);
      const std::string_view piece(source.data() + at, i % 21);
      const bool readable_behind = i % 5 != 0;
      out.write_raw_padded(readable_behind ? PaddedView(piece, source.data() + source.size())
                                           : PaddedView::exact(piece));
      expected += piece;
    }
    EXPECT_TRUE(out.flush());
  }
  EXPECT_EQ(memory.size(), expected.size());
  EXPECT_TRUE(memory == expected);
}

TEST(DosTextTest, CrBytesDropTheSameEveryWay) {
  // CRs alone, in runs, at every place of a 16-byte block, at both ends.
  std::string text;
  for (size_t i = 0; i < 400; ++i) {
    text += std::string(i % 23, 'a' + static_cast<char>(i % 26)) + std::string(1 + i % 3, '\r');
    if (i % 5 == 0) text += '\n';
  }
  for (size_t from : {size_t{0}, size_t{1}, size_t{7}, size_t{22}}) {
    for (size_t to = from; to <= text.size(); to += 1 + to % 37) {
      std::string expected = text.substr(from, to - from);
      expected.erase(std::remove(expected.begin(), expected.end(), '\r'), expected.end());
      std::string portable = text.substr(from, to - from);
      portable.resize(portable::drop_cr(portable.data(), portable.size()));
      ASSERT_EQ(portable, expected) << from << ".." << to;
#if defined(KVT_BYTE_KERNELS_SSE2)
      std::string blocks = text.substr(from, to - from);
      blocks.resize(sse2::drop_cr(blocks.data(), blocks.size()));
      ASSERT_EQ(blocks, expected) << from << ".." << to;
#endif
    }
  }
}

TEST(DosTextTest, WriterReportsWriteErrors) {
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  DosWriter out(fd);
  out.write(std::string(3 << 20, 'x'));
  EXPECT_FALSE(out.flush());
  EXPECT_FALSE(out.error().empty());
  ::close(fd);
}

TEST(DosTextTest, BlockReaderDropsCrAndStopsAtCtrlZ) {
  TempFile file(
      "a\r\nb\r\r\n\x1a"
      "after");
  DosBlockReader reader(file.fd(), 3);
  std::string text;
  std::string_view block;
  while (reader.next(&block)) text.append(block);
  EXPECT_EQ(text, "a\nb\n");
  EXPECT_EQ(text_length("ab\x1a"
                        "c"),
            2u);
}

TEST(DosTextTest, EmptyTextWithoutBytesHasLengthZero) {
  EXPECT_EQ(text_length(std::string_view()), 0u);
}

}  // namespace
}  // namespace kvt
