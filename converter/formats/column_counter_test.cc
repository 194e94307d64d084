#include "converter/formats/column_counter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvt {
namespace {

TEST(ColumnCounterTest, CountsPiecesCutAnywhere) {
  struct Case {
    TextEncoding encoding;
    std::vector<std::string> pieces;
    size_t columns;
    bool after_lead;
  };
  const std::vector<Case> cases = {
      {TextEncoding::kUtf8, {"ab c"}, 4, false},
      // 日本 is wide, é one column, the combining acute none.
      {TextEncoding::kUtf8, {"日本 e\xCC\x81 \xC3\xA9"}, 8, false},
      // A sequence cut by a piece is counted once it is whole...
      {TextEncoding::kUtf8, {"a\xE6", "\x97", "\xA5"}, 3, false},
      {TextEncoding::kUtf8, {"\xF0\x9F", "\x8D\xA3x"}, 3, false},
      // ...and, read where a word begins, one cut short counts as it stands.
      {TextEncoding::kUtf8, {"a\xE6", "\x97"}, 3, false},
      // A lead byte that a sequence does not follow stands alone.
      {TextEncoding::kUtf8, {"\xE6", "x"}, 2, false},
      // 日 (0x93 0xFA); the second byte of 、 (0x81 0x41) is a letter, and
      // that of ＝ (0x81 0x81) in the range of lead bytes.
      {TextEncoding::kShiftJis, {"\x93\xFA", "\x81", "A", "\x81\x81", "\xB1z"}, 8, false},
      {TextEncoding::kShiftJis, {"x\x81"}, 1, true},
  };
  for (const Case& c : cases) {
    ColumnCounter counter(c.encoding);
    std::string shown;
    for (const std::string& piece : c.pieces) {
      counter.add(piece);
      shown += "[" + piece + "]";
    }
    EXPECT_EQ(counter.columns(), c.columns) << shown;
    EXPECT_EQ(counter.after_lead_byte(), c.after_lead) << shown;
  }
}

TEST(ColumnCounterTest, LineEndEndsCharacters) {
  ColumnCounter counter(TextEncoding::kShiftJis);
  counter.add("ab\x81");
  counter.new_line();
  counter.add("A");
  EXPECT_EQ(counter.columns(), 1u);
  EXPECT_FALSE(counter.after_lead_byte());
}

}  // namespace
}  // namespace kvt
