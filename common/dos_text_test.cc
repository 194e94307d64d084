#include "common/dos_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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
