#include "importer/gzip_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "importer/test_files.h"

namespace kvt {
namespace {

TEST(GzipPrefix, StopsAtTheLimitOrTheEnd) {
  ScratchDir dir;
  const std::string data(200000, 'x');  // more than one block of the reader
  write_gzip(dir.file("d.dz"), data);
  write_bytes(dir.file("d"), data);
  const struct {
    uint64_t limit;
    size_t expected;
  } cases[] = {{0, 0},           {1, 1},           {65536, 65536},      {65537, 65537},
               {200000, 200000}, {200001, 200000}, {UINT64_MAX, 200000}};
  for (const char* name : {"d.dz", "d"}) {
    for (const auto& c : cases) {
      std::string out, err;
      ASSERT_TRUE(read_maybe_gzip_prefix(dir.file(name), c.limit, &out, &err)) << err;
      EXPECT_EQ(out, data.substr(0, c.expected)) << name << " " << c.limit;
    }
  }
}

TEST(GzipPrefix, ABrokenStreamBehindTheLimitIsNotRead) {
  ScratchDir dir;
  // A megabyte that does not compress, so that its broken end lies far
  // behind the first blocks.
  std::string data(1 << 20, '\0');
  uint32_t state = 1;
  for (char& c : data) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  write_gzip(dir.file("d.dz"), data);
  std::string gz = read_bytes(dir.file("d.dz"));
  gz.resize(gz.size() - 100);  // the stream is cut short
  write_bytes(dir.file("d.dz"), gz);
  std::string out, err;
  EXPECT_TRUE(read_maybe_gzip_prefix(dir.file("d.dz"), 10, &out, &err)) << err;
  EXPECT_EQ(out, data.substr(0, 10));
  EXPECT_FALSE(read_maybe_gzip_prefix(dir.file("d.dz"), UINT64_MAX, &out, &err));
  // A name that says gzip is held to it whatever the limit.
  write_bytes(dir.file("raw.dz"), "plain");
  EXPECT_FALSE(read_maybe_gzip_prefix(dir.file("raw.dz"), 2, &out, &err));
  EXPECT_NE(err.find("not a gzip file"), std::string::npos) << err;
}

}  // namespace
}  // namespace kvt
