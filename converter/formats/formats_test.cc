#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/testing.h"
#include "converter/divide.h"
#include "converter/formats/gloss_writer.h"
#include "converter/formats/writers.h"

namespace kvt {
namespace {

using Dictionary = std::map<std::string, std::string>;

// Renderings in UTF-8; an empty one drops its word.
const Dictionary kDictionary = {
    {"morning", "朝"}, {"sun", "太陽"}, {"an", "ひとつ"},
    {"of", ""},        {"tab", "x\ty"}, {"lt", "<&>"},
};

std::string to_sjis(std::string_view utf8) { return Recoder("UTF-8", "CP932").convert(utf8, "?"); }

Dictionary in_encoding(TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) return kDictionary;
  Dictionary sjis;
  for (const auto& [word, rendering] : kDictionary) sjis[word] = to_sjis(rendering);
  return sjis;
}

// Gives writer the tokens of text as the conversion pass does: each word
// whose first byte is a letter with its rendering, looked up in lower case;
// the other bytes one call each, so that the writer sees runs and characters
// cut between calls.
void feed(std::string_view text, const Dictionary& dictionary, GlossWriter* writer) {
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    divide(text.substr(start, end - start), [&](std::string_view token) {
      if (token.empty()) return;
      if (!std::isalpha(static_cast<unsigned char>(token[0]))) {
        writer->other(token);
        return;
      }
      std::string lower(token);
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const auto found = dictionary.find(lower);
      const std::string_view rendering =
          found == dictionary.end() ? std::string_view() : std::string_view(found->second);
      writer->word(token, found == dictionary.end() ? nullptr : &rendering);
    });
    if (end == std::string_view::npos) break;
    writer->line_end();
    start = end + 1;
  }
  writer->finish();
}

struct Output {
  std::string bytes;
  Status status;
};

Output write_format(Format format, TextEncoding encoding, std::string_view text, bool crlf = false,
                    const std::string& title = "text.txt", size_t body_in_memory = 0,
                    size_t width = kDefaultWidth) {
  TempFile file;
  Status status;
  {
    const TextEncoding to = format == Format::kHtml ? TextEncoding::kUtf8 : encoding;
    OutputStream out(file.fd(), encoding, to, crlf);
    const GlossContext context{title, encoding, width};
    std::unique_ptr<GlossWriter> writer = body_in_memory > 0
                                              ? make_html_writer(&out, context, body_in_memory)
                                              : make_gloss_writer(format, &out, context);
    feed(text, in_encoding(encoding), writer.get());
    status = writer->status();
    out.flush();
  }
  return {file.contents(), status};
}

TEST(FormatsTest, TextFormats) {
  struct Case {
    Format format;
    TextEncoding encoding;
    std::string text;      // in UTF-8, converted for a Shift-JIS case
    std::string expected;  // likewise
    bool crlf = false;
    size_t width = kDefaultWidth;  // of interlinear lines
  };
  const auto kUtf8 = TextEncoding::kUtf8;
  const auto kSjis = TextEncoding::kShiftJis;
  const std::string kHeader = "line\tcolumn\tword\trendering\tknown\n";
  const std::vector<Case> cases = {
      {Format::kReplace, kUtf8, "The morning sun(s).\n", "The 朝 太陽(s).\n"},
      {Format::kReplace, kSjis, "Top of the sun", "Top  the 太陽"},

      {Format::kBracket, kUtf8, "The morning sun(s).\n", "The morning(朝) sun(太陽)(s).\n"},
      // A dropped word stands alone, like an unknown one; case stays as it is.
      {Format::kBracket, kUtf8, "Morning of 3an\n", "Morning(朝) of 3an\n"},
      // 、 is 0x81 0x41: "An" begins inside it and is no word.
      {Format::kBracket, kSjis, "、n an", "、n an(ひとつ)"},

      {Format::kInterlinear, kUtf8, "The morning sun(s).\n",
       "The morning sun(s).\n    朝      太陽\n"},
      // A rendering wider than its room pushes the next word right, in both lines.
      {Format::kInterlinear, kUtf8, "an an an\n", "an     an     an\nひとつ ひとつ ひとつ\n"},
      // A line that reaches beyond the width wraps into pairs; an empty one is a pair.
      {Format::kInterlinear, kSjis, "The sun an sun\n\nsun",
       "The sun\n    太陽\nan     sun\nひとつ 太陽\n\n\nsun\n太陽", true, 12},
      {Format::kInterlinear, kUtf8, "The sun an sun\n",
       "The sun  an     sun\n    太陽 ひとつ 太陽\n", false, 0},
      // Every line gets its gloss line; the last one ends as its text line does.
      {Format::kInterlinear, kUtf8, "Hi.\n\nsun", "Hi.\n\n\n\nsun\n太陽"},
      {Format::kInterlinear, kUtf8, "日本の sun\n", "日本の sun\n       太陽\n"},
      {Format::kInterlinear, kSjis, "日本の sun\n、n\n", "日本の sun\n       太陽\n、n\n\n", true},
      {Format::kInterlinear, kUtf8, "tab sun\n", "tab sun\nx y 太陽\n"},

      {Format::kTsv, kUtf8, "The morning sun(s).\n日本 sun\n",
       kHeader + "1\t1\tThe\t\t\n1\t5\tmorning\t朝\t\n1\t13\tsun\t太陽\t\n1\t17\ts\t\t\n2\t6\tsun\t"
                 "太陽\t\n"},
      {Format::kTsv, kSjis, "、n of\n\ntab", kHeader + "1\t5\tof\t\t\n3\t1\ttab\tx y\t\n", true},
      // A UTF-8 sequence that a word breaks off takes its bytes' columns.
      {Format::kTsv, kUtf8, "\xE6\x97sun", kHeader + "1\t3\tsun\t太陽\t\n"},
  };
  for (const Case& c : cases) {
    const bool sjis = c.encoding == kSjis;
    std::string expected = sjis ? to_sjis(c.expected) : c.expected;
    if (c.crlf) {
      for (size_t at = 0; (at = expected.find('\n', at)) != std::string::npos; at += 2) {
        expected.insert(at, "\r");
      }
    }
    const Output out = write_format(c.format, c.encoding, sjis ? to_sjis(c.text) : c.text, c.crlf,
                                    "text.txt", 0, c.width);
    EXPECT_EQ(out.bytes, expected) << static_cast<int>(c.format) << " " << c.text;
  }
}

std::string between(const std::string& page, std::string_view open, std::string_view close) {
  const size_t begin = page.find(open);
  if (begin == std::string::npos) return "(no " + std::string(open) + ")";
  const size_t end = page.find(close, begin + open.size());
  return page.substr(begin + open.size(), end - begin - open.size());
}

// The body with each block of the text shown as [ and ], its height left out.
std::string blocks_marked(std::string body) {
  constexpr std::string_view kOpen = "<div style=\"contain-intrinsic-block-size:auto ";
  std::string out;
  std::vector<bool> open;  // the divs open: a block or a run of preformatted lines
  for (size_t at = 0; at < body.size();) {
    if (body.compare(at, kOpen.size(), kOpen) == 0) {
      out += '[';
      open.push_back(true);
      at = body.find('>', at) + 1;
    } else if (body.compare(at, 5, "<div ") == 0) {
      open.push_back(false);
      out += body[at++];
    } else if (body.compare(at, 6, "</div>") == 0 && !open.empty()) {
      out += open.back() ? "]" : "</div>";
      open.pop_back();
      at += 6;
    } else {
      out += body[at++];
    }
  }
  return out;
}

TEST(FormatsTest, HtmlBody) {
  struct Case {
    TextEncoding encoding;
    std::string text;  // bytes in the encoding
    std::string body;  // in UTF-8
    std::string figures;
  };
  const auto kUtf8 = TextEncoding::kUtf8;
  const auto kSjis = TextEncoding::kShiftJis;
  const std::vector<Case> cases = {
      {kUtf8, "The morning sun(s).\n",
       "<mark>The</mark> <ruby>morning<rt>朝</ruby> "
       "<ruby>sun<rt>太陽</ruby>(<mark>s</mark>).\n",
       "2 of 4 word tokens found (50.0 %); 2 distinct words unknown"},
      // The page is UTF-8 whatever the text's encoding.
      {kSjis, to_sjis("日本の sun\n  of"), "日本の <ruby>sun<rt>太陽</ruby>\n  of",
       "2 of 2 word tokens found (100.0 %); 0 distinct words unknown"},
      // Words are unknown in lower case.
      {kUtf8, "The the THE",
       "<mark>The</mark> <mark>the</mark> "
       "<mark>THE</mark>",
       "0 of 3 word tokens found (0.0 %); 1 distinct word unknown"},
      // Markup and control bytes of the text and of a rendering stay text.
      {kUtf8, "1<2> & \"3\"\x1B[0m\x7F lt",
       "1&lt;2&gt; &amp; &quot;3&quot;&#x241B;[0m&#x2421; "
       "<ruby>lt<rt>&lt;&amp;&gt;</ruby>",
       "1 of 1 word tokens found (100.0 %); 0 distinct words unknown"},
      // 、 is 0x81 0x41: "An" begins inside it and is no word.
      {kSjis,
       "\x81"
       "An",
       "、n", "no words to look up"},
      // Lines indented as code and lines of a box-drawn table stand in a block.
      {kUtf8, "sun\n    of\n\u2502 9 \u2502\n  sun",
       "<ruby>sun<rt>太陽</ruby>\n<div class=\"pre\">    of\n│ 9 │\n</div>  "
       "<ruby>sun<rt>太陽</ruby>",
       "3 of 3 word tokens found (100.0 %); 0 distinct words unknown"},
      {kSjis, to_sjis("\u2503"), "<div class=\"pre\">┃</div>", "no words to look up"},
      // A lead byte that lost its second byte cannot take markup into it.
      {kSjis, "\x81<\x81\n7\x81", "&#xFFFD;&lt;&#xFFFD;\n7&#xFFFD;", "no words to look up"},
      // A half-width kana is one byte; a pair without a character becomes '?', as the
      // conversion of any Shift-JIS output to UTF-8 writes it; markup and control bytes
      // beside double-byte characters stay text.
      {kSjis, "\xB1\x85\x40 \x1B&\x82\xA0<\x81", "ｱ? &#x241B;&amp;あ&lt;&#xFFFD;",
       "no words to look up"},
  };
  for (const Case& c : cases) {
    const Output out = write_format(Format::kHtml, c.encoding, c.text);
    EXPECT_EQ(blocks_marked(between(out.bytes, "<main>", "</main>")), "[" + c.body + "]") << c.text;
    EXPECT_EQ(between(out.bytes, "<p class=\"figures\">", "</p>"), c.figures) << c.text;
  }
}

std::string repeated(std::string_view line, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += line;
  return out;
}

TEST(FormatsTest, HtmlBlocks) {
  struct Case {
    std::string text;
    std::string blocks;  // the body, each block as [ and ]
  };
  const std::string sun = "<ruby>sun<rt>太陽</ruby>\n";
  const std::string pre = "<div class=\"pre\">";
  const std::vector<Case> cases = {
      // A paragraph opens with the blank lines before it.
      {"sun\nsun\n\n \nsun\n\nzebra",
       "[" + sun + sun + "][\n \n" + sun + "][\n<mark>zebra</mark>]"},
      {"\n\nsun\n", "[\n\n" + sun + "]"},
      // Without blank lines a block holds 64 lines, or up to twice as many
      // until a line without renderings.
      {repeated("zebra\n", 65),
       "[" + repeated("<mark>zebra</mark>\n", 64) + "][<mark>zebra</mark>\n]"},
      {repeated("sun\n", 64) + "zebra\n" + repeated("sun\n", 200),
       "[" + repeated(sun, 64) + "][<mark>zebra</mark>\n" + repeated(sun, 127) + "][" +
           repeated(sun, 73) + "]"},
      // A run of preformatted lines cut with its block goes on in the next.
      {repeated("    of\n", 70), "[" + pre + repeated("    of\n", 64) + "</div>][" + pre +
                                     repeated("    of\n", 6) + "</div>]"},
      // About 32 KiB of markup fill a block.
      {repeated(std::string(1000, '7') + "\n", 40),
       "[" + repeated(std::string(1000, '7') + "\n", 33) + "][" +
           repeated(std::string(1000, '7') + "\n", 7) + "]"},
  };
  for (const Case& c : cases) {
    const Output out = write_format(Format::kHtml, TextEncoding::kUtf8, c.text);
    EXPECT_EQ(blocks_marked(between(out.bytes, "<main>", "</main>")), c.blocks) << c.text;
  }
  // The height estimate: a line with renderings 2.4em, each 72 bytes of a
  // line one visual line more; a preformatted line 1.3em.
  const Output out = write_format(Format::kHtml, TextEncoding::kUtf8,
                                  "sun\n" + std::string(150, 'x') + "\n    of\n");
  EXPECT_EQ(between(out.bytes, "<main>", "\">"),
            "<div style=\"contain-intrinsic-block-size:auto 10.9em");
}

TEST(FormatsTest, HtmlPageOpensWithTitleAndFigures) {
  struct Case {
    TextEncoding encoding;
    std::string title;  // as the system gives it
    std::string shown;  // in the page
  };
  const std::vector<Case> cases = {
      {TextEncoding::kUtf8, "<a&b>.txt", "&lt;a&amp;b&gt;.txt"},
      // A UTF-8 name goes in as references, untouched by the page's conversion.
      {TextEncoding::kShiftJis, "日本\x1B.txt", "&#26085;&#26412;&#x241B;.txt"},
      // Any other name is taken to be in the text's encoding.
      {TextEncoding::kShiftJis, to_sjis("日.txt"), "日.txt"},
  };
  for (const Case& c : cases) {
    const std::string page = write_format(Format::kHtml, c.encoding, "sun", false, c.title).bytes;
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html", 0), 0u);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_EQ(between(page, "<title>", "</title>"), c.shown);
    EXPECT_EQ(between(page, "<h1>", "</h1>"), c.shown);
    EXPECT_LT(page.find("<p class=\"figures\">"), page.find("<main>"));
  }
}

TEST(FormatsTest, HtmlBodyBeyondMemoryWaitsInFile) {
  // Long enough that reading the file back cuts lines and characters.
  std::string text;
  for (int i = 0; i < 4000; ++i)
    text += to_sjis("日本の morning sun of <an> ") + std::to_string(i) + "\n";
  const std::string in_memory = write_format(Format::kHtml, TextEncoding::kShiftJis, text).bytes;
  for (const size_t bound : {1, 1000}) {
    const Output out =
        write_format(Format::kHtml, TextEncoding::kShiftJis, text, false, "text.txt", bound);
    EXPECT_TRUE(out.status.ok()) << out.status.message();
    EXPECT_TRUE(out.bytes == in_memory) << bound;
  }
}

// The pages of text written as html with page_text bytes of text a page, the
// first page's path page_path, its body held in memory up to body_in_memory.
struct Pages {
  std::vector<std::string> pages;
  Status status;
};
Pages write_pages(std::string_view text, const std::string& page_path, size_t page_text,
                  size_t body_in_memory) {
  TempFile file;
  Pages out;
  {
    OutputStream first(file.fd(), TextEncoding::kUtf8, TextEncoding::kUtf8, false);
    GlossContext context{"text.txt", TextEncoding::kUtf8};
    context.page_path = page_path;
    context.page_text = page_text;
    std::unique_ptr<GlossWriter> writer = make_html_writer(&first, context, body_in_memory);
    feed(text, kDictionary, writer.get());
    out.status = writer->status();
    first.flush();
  }
  out.pages.push_back(file.contents());
  const std::string stem = page_path.substr(0, page_path.size() - 5);
  for (size_t n = 2; ::access((stem + "-" + std::to_string(n) + ".html").c_str(), F_OK) == 0; ++n) {
    out.pages.push_back(read_bytes(stem + "-" + std::to_string(n) + ".html"));
  }
  return out;
}

TEST(FormatsTest, HtmlPagesHoldTheTextInOrder) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "morning sun " + std::to_string(i) + "\nof an\n\n";
  const std::string whole = write_format(Format::kHtml, TextEncoding::kUtf8, text).bytes;
  for (const size_t in_memory : {size_t{1}, kPageBodyInMemory}) {
    SCOPED_TRACE(in_memory);
    ScratchDir dir;
    const Pages paged = write_pages(text, dir.file("out.html"), 100, in_memory);
    ASSERT_TRUE(paged.status.ok()) << paged.status.message();
    ASSERT_EQ(paged.pages.size(), 6u);
    std::string body;
    for (size_t n = 1; n <= paged.pages.size(); ++n) {
      const std::string& page = paged.pages[n - 1];
      // The head of the whole text's page, the figures included.
      EXPECT_EQ(page.substr(0, page.find("</p>")), whole.substr(0, whole.find("</p>")));
      const std::string where = between(page, "<nav class=\"pages\">", "</nav>");
      EXPECT_EQ(where.substr(0, 11), "Page " + std::to_string(n) + " of 6");
      EXPECT_EQ(between(page, "</main>\n<nav class=\"pages\">", "</nav>"), where);
      body += between(page, "<main>", "</main>");
    }
    EXPECT_EQ(body, between(whole, "<main>", "</main>"));
    EXPECT_NE(
        paged.pages[1].find("<a href=\"out.html\">first</a> <a href=\"out.html\">previous</a> "
                            "<a href=\"out-3.html\">next</a> <a href=\"out-6.html\">last</a>"),
        std::string::npos);
  }
}

TEST(FormatsTest, HtmlTextThatFitsAPageIsOnePage) {
  const std::string text = "morning sun\nof an\n";
  ScratchDir dir;
  const Pages paged = write_pages(text, dir.file("out.html"), text.size(), 1);
  EXPECT_EQ(paged.pages,
            std::vector<std::string>{write_format(Format::kHtml, TextEncoding::kUtf8, text).bytes});
}

TEST(FormatsTest, HtmlPageThatCannotBeWrittenFails) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += "morning sun\n\n";
  const Pages paged = write_pages(text, "/nonexistent/folder/out.html", 10, kPageBodyInMemory);
  EXPECT_FALSE(paged.status.ok());
  EXPECT_NE(paged.status.message().find("/nonexistent/folder/out-2.html"), std::string::npos)
      << paged.status.message();
  EXPECT_EQ(paged.pages, std::vector<std::string>{""});
}

TEST(FormatsTest, HtmlFailsWithoutTemporaryFile) {
  TempFile file;
  const char* const old = getenv("TMPDIR");
  const std::string kept = old ? old : "";
  setenv("TMPDIR", "/nonexistent/folder", 1);
  Status status;
  {
    OutputStream out(file.fd(), TextEncoding::kUtf8, TextEncoding::kUtf8, false);
    std::unique_ptr<GlossWriter> writer = make_html_writer(&out, GlossContext{"text.txt"}, 1);
    feed("morning sun\n", kDictionary, writer.get());
    status = writer->status();
  }
  old ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(file.contents(), "");
}

}  // namespace
}  // namespace kvt
