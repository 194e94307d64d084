#include "importer/list_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(ListEncoding, SniffsTheEncodingInPiecesCutAnywhere) {
  const auto kAny = ListEncoding::kDetect;
  const struct {
    const char* name;
    std::string bytes;
    ListEncoding named;
    ListEncoding encoding;  // kDetect: cannot be read
    size_t mark_length;
    bool decided;
    size_t lines;
  } cases[] = {
      {"ASCII", "a\tb\nc\td\n", kAny, ListEncoding::kUtf8, 0, false, 3},
      {"UTF-8", "a\t\xE3\x81\x82\n", kAny, ListEncoding::kUtf8, 0, true, 2},
      {"Shift-JIS", "a\t\x82\xA0\n", kAny, ListEncoding::kShiftJis, 0, true, 2},
      {"a UTF-8 mark",
       "\xEF\xBB\xBF"
       "a\t\x82\xA0",
       kAny, ListEncoding::kUtf8, 3, true, 1},
      {"a UTF-16LE mark",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       kAny, ListEncoding::kUtf16Le, 2, true, 1},
      {"a UTF-16BE mark", std::string("\xFE\xFF\0a", 4), kAny, ListEncoding::kUtf16Be, 2, true, 1},
      {"named, its own mark skipped",
       "\xEF\xBB\xBF"
       "a",
       ListEncoding::kUtf8, ListEncoding::kUtf8, 3, false, 1},
      {"named, another mark kept",
       "\xFF\xFE"
       "a",
       ListEncoding::kShiftJis, ListEncoding::kShiftJis, 0, false, 1},
      {"neither", "\xE3\x81\x82\x82\xA0\x80", kAny, kAny, 0, false, 1},
      {"UTF-8 cut at the end", "a\xE3\x81", kAny, ListEncoding::kShiftJis, 0, true, 1},
      {"nothing checked behind a Ctrl-Z", "a\n\x1a\xFF\n", kAny, ListEncoding::kUtf8, 0, false, 2},
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      EncodingSniffer sniffer(c.named);
      sniffer.feed(std::string_view(c.bytes).substr(0, cut));
      sniffer.feed(std::string_view(c.bytes).substr(cut));
      const Status status = sniffer.finish("list.txt");
      const std::string at = std::string(c.name) + ", cut at " + std::to_string(cut);
      ASSERT_EQ(status.ok(), c.encoding != kAny) << at;
      if (!status.ok()) continue;
      EXPECT_EQ(sniffer.encoding(), c.encoding) << at;
      EXPECT_EQ(sniffer.mark_length(), c.mark_length) << at;
      EXPECT_EQ(sniffer.decided(), c.decided) << at;
      EXPECT_EQ(sniffer.lines(), c.lines) << at;
    }
  }
}

TEST(ListEncoding, SaysWhereEachEncodingBreaks) {
  EncodingSniffer sniffer(ListEncoding::kDetect);
  sniffer.feed("ok\nab\xE3\x81\x82\xFF");
  EXPECT_EQ(sniffer.finish("list.txt").message(),
            "cannot read list.txt: neither UTF-8 (line 2, byte 6: 0xFF) nor Shift-JIS (line 2, "
            "byte 5: 0x82); name its encoding with --list-encoding");
}

}  // namespace
}  // namespace kvt
