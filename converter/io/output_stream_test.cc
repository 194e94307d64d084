#include "converter/io/output_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kvt {
namespace {

TEST(OutputStreamTest, BytesInTheOutputsEncodingGoOutAsTheyStandAfterThoseBefore) {
  const struct {
    const char* name;
    std::string head;  // written and converted first
    std::string output_lines;
    bool crlf;
    std::string expected;
  } cases[] = {
      {"after a converted character", "\x82\xa0", "\xe3\x81\x82\n", false,
       "\xe3\x81\x82\xe3\x81\x82\n"},
      // Shift-JIS bytes among them are not converted again: 0x82 0xA0 is no UTF-8.
      {"unconverted", "", "\x82\xa0", false, "\x82\xa0"},
      {"a lead byte cut off before them", "x\x82", "y", false, "x?y"},
      {"CR LF", "a", "b\n\nc", true, "ab\r\n\r\nc"},
  };
  for (const auto& c : cases) {
    std::string bytes;
    {
      OutputStream out(&bytes, TextEncoding::kShiftJis, TextEncoding::kUtf8, c.crlf);
      out.write(c.head);
      out.write_output_lines(c.output_lines);
    }
    EXPECT_EQ(bytes, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace kvt
