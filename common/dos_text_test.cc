#include "common/dos_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace kvt {
namespace {

std::string read_back(int fd) {
  std::string out;
  char buf[4096];
  ::lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(DosTextTest, WriterStoresLineEndsAsCrLf) {
  char name[] = "/tmp/dos_text_test.XXXXXX";
  int fd = ::mkstemp(name);
  {
    DosWriter out(fd);
    out.write("a\nb");
    out.write("\n\n");
    out.write_raw("x\n");
    EXPECT_TRUE(out.flush());
  }
  EXPECT_EQ(read_back(fd), "a\r\nb\r\n\r\nx\n");
  ::close(fd);
  ::unlink(name);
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
  char name[] = "/tmp/dos_text_test.XXXXXX";
  int fd = ::mkstemp(name);
  std::string bytes =
      "a\r\nb\r\r\n\x1a"
      "after";
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::lseek(fd, 0, SEEK_SET);
  DosBlockReader reader(fd, 3);
  std::string text;
  std::string_view block;
  while (reader.next(&block)) text.append(block);
  EXPECT_EQ(text, "a\nb\n");
  EXPECT_EQ(text_length("ab\x1a"
                        "c"),
            2u);
  ::close(fd);
  ::unlink(name);
}

}  // namespace
}  // namespace kvt
