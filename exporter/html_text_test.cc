#include "exporter/html_text.h"

#include <gtest/gtest.h>

namespace kvt {
namespace {

TEST(HtmlTextTest, EscapesTheMarkupCharacters) {
  EXPECT_EQ(html_escaped("a < b && c > \"d\" 'e'"), "a &lt; b &amp;&amp; c &gt; \"d\" 'e'");
  EXPECT_EQ(html_escaped("&lt;"), "&amp;lt;");
}

TEST(HtmlTextTest, MarksTheWholeWordInAnyCase) {
  const struct {
    std::string sentence;
    std::string word;
    std::string marked;
  } cases[] = {
      {"\"Hello,\" he said.", "hello", "\"<b>Hello</b>,\" he said."},
      {"hello HELLO hello", "hello", "<b>hello</b> <b>HELLO</b> <b>hello</b>"},
      {"Othello said hellos", "hello", "Othello said hellos"},
      {"cat3 cat", "cat", "cat3 <b>cat</b>"},
      {"cat-like", "cat", "<b>cat</b>-like"},
      {"", "cat", ""},
      {"cat", "", "cat"},
      // Markup around and inside the sentence shows as text.
      {"<b>cat</b> & dog", "cat", "&lt;b&gt;<b>cat</b>&lt;/b&gt; &amp; dog"},
      {"a<cat>b", "cat", "a&lt;<b>cat</b>&gt;b"},
      // UTF-8 beside the word is no letter of it.
      {"\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xaemorning\xe3\x80\x82", "morning",
       "\xe6\x97\xa5\xe6\x9c\xac\xe3\x81\xae<b>morning</b>\xe3\x80\x82"},
      {"ca", "cat", "ca"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(marked_sentence(c.sentence, c.word), c.marked) << c.sentence;
}

}  // namespace
}  // namespace kvt
