#include "exporter/card_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kvt {
namespace {

TEST(CardFileTest, QuotesAFieldTheImporterWouldSplitOrSkip) {
  const struct {
    std::string field;
    char separator;
    std::string written;
  } cases[] = {
      {"plain text", '\t', "plain text"},
      {"", '\t', ""},
      {"a\tb", '\t', "\"a\tb\""},
      {"a,b", '\t', "a,b"},
      {"a,b", ',', "\"a,b\""},
      {"a\tb", ',', "a\tb"},
      {"say \"hi\"", '\t', "\"say \"\"hi\"\"\""},
      {"\"", ',', "\"\"\"\""},
      {"one\ntwo", '\t', "\"one\ntwo\""},
      {"one\r\ntwo", ',', "\"one\r\ntwo\""},
      {"#1 fan", '\t', "\"#1 fan\""},
      {"fan #1", '\t', "fan #1"},
      {"<b>x</b>; y", ',', "<b>x</b>; y"},
  };
  for (const auto& c : cases) EXPECT_EQ(quoted_field(c.field, c.separator), c.written) << c.field;
}

TEST(CardFileTest, HeadersSayHowToReadTheFile) {
  const struct {
    CardFileOptions options;
    std::string headers;
  } cases[] = {
      {{Separator::kTab, "", ""},
       "#separator:tab\n#html:true\n#columns:Word\tRendering\tSentence\tSource\tTags\n"
       "#tags column:5\n"},
      {{Separator::kComma, "", ""},
       "#separator:comma\n#html:true\n#columns:Word,Rendering,Sentence,Source,Tags\n"
       "#tags column:5\n"},
      {{Separator::kTab, "Study card", "English::Story"},
       "#separator:tab\n#html:true\n#notetype:Study card\n#deck:English::Story\n"
       "#columns:Word\tRendering\tSentence\tSource\tTags\n#tags column:5\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(card_file({}, c.options), c.headers);
}

Card card(std::string word, std::string rendering, std::string file, std::string sentence) {
  return Card{std::move(word), std::move(rendering),
              CardPlace{std::move(file), 12, std::move(sentence)}};
}

TEST(CardFileTest, WritesEachCardAsOneRecordOfUtf8Html) {
  const struct {
    Card card;
    std::string tab_line;
    std::string comma_line;
  } cases[] = {
      // "こんにちは" in Shift-JIS; a quote and a comma in the sentence.
      {card("hello", "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd", "story.txt",
            "\"Hello,\" he said."),
       "hello\t\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf\t"
       "\"\"\"<b>Hello</b>,\"\" he said.\"\tstory.txt:12\tkvt\n",
       "hello,\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf,"
       "\"\"\"<b>Hello</b>,\"\" he said.\",story.txt:12,kvt\n"},
      // A TAB in the sentence, markup in it and in the rendering and file.
      {card("cat", "A&B", "<x>.txt", "a\t<cat>"),
       "cat\tA&amp;B\t\"a\t&lt;<b>cat</b>&gt;\"\t&lt;x&gt;.txt:12\tkvt\n",
       "cat,A&amp;B,a\t&lt;<b>cat</b>&gt;,&lt;x&gt;.txt:12,kvt\n"},
      // A line end left in a sentence, and a byte that is no Shift-JIS.
      {card("dog", "\x82", "s", "dog\rday"), "dog\t?\t\"<b>dog</b>\rday\"\ts:12\tkvt\n",
       "dog,?,\"<b>dog</b>\rday\",s:12,kvt\n"},
      {Card{"owl", "O", std::nullopt}, "owl\tO\t\t\tkvt\n", "owl,O,,,kvt\n"},
      // A word that is no ASCII is found in the sentence by its UTF-8 form: its
      // Shift-JIS byte (half-width katakana) is the last byte of the UTF-8 one.
      {card("\xab", "x", "s", "\xab"), "\xef\xbd\xab\tx\t<b>\xef\xbd\xab</b>\ts:12\tkvt\n",
       "\xef\xbd\xab,x,<b>\xef\xbd\xab</b>,s:12,kvt\n"},
  };
  const std::string tab_headers = card_file({}, {Separator::kTab, "", ""});
  const std::string comma_headers = card_file({}, {Separator::kComma, "", ""});
  for (const auto& c : cases) {
    const std::vector<Note> notes = {note_of(c.card)};
    EXPECT_EQ(card_file(notes, {Separator::kTab, "", ""}), tab_headers + c.tab_line);
    EXPECT_EQ(card_file(notes, {Separator::kComma, "", ""}), comma_headers + c.comma_line);
  }
}

}  // namespace
}  // namespace kvt
