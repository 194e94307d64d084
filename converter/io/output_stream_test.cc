#include "converter/io/output_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kvt {
namespace {

// The bytes that out gives for pieces written as write() and line_end() take
// them, or with write_lines() when lines holds the pieces' line ends.
std::string written(std::string_view head, std::string_view body, bool as_lines, TextEncoding from,
                    TextEncoding to, bool crlf) {
  std::string bytes;
  OutputStream out(&bytes, from, to, crlf);
  out.write(head);
  if (as_lines) {
    out.write_lines(body);
  } else {
    for (size_t end; (end = body.find('\n')) != std::string_view::npos;) {
      out.write(body.substr(0, end));
      out.line_end();
      body.remove_prefix(end + 1);
    }
    out.write(body);
  }
  out.flush();
  return bytes;
}

TEST(OutputStreamTest, LinesWrittenAtOnceGiveTheBytesOfLineByLine) {
  const struct {
    const char* name;
    std::string head;  // written before the lines: may end inside a character
    std::string body;
    TextEncoding from;
  } cases[] = {
      {"ASCII", "a", "b\ncd\n\ne", TextEncoding::kShiftJis},
      // "あ" is 0x82 0xA0: the lead byte waits in the stream for its second one.
      {"a character cut before the lines", "x\x82", "\xa0y\nz\n", TextEncoding::kShiftJis},
      {"a character behind the last line end", "", "\x82\xa0\n\x82", TextEncoding::kShiftJis},
      {"no line end", "\x82", "\xa0", TextEncoding::kShiftJis},
      {"UTF-8 out as it stands", "\xe3\x81", "\x82\nb\n", TextEncoding::kUtf8},
  };
  for (const auto& c : cases) {
    for (const bool crlf : {false, true}) {
      EXPECT_EQ(written(c.head, c.body, true, c.from, TextEncoding::kUtf8, crlf),
                written(c.head, c.body, false, c.from, TextEncoding::kUtf8, crlf))
          << c.name << (crlf ? ", CR LF" : ", LF");
    }
  }
}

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
