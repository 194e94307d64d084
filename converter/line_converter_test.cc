#include "converter/line_converter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/table_testing.h"
#include "common/testing.h"
#include "converter/formats/gloss_writer.h"
#include "converter/graded_replace.h"

namespace kvt {
namespace {

const std::string kDictionary =
    "A=\r\nam:\x82\xc5\x82\xa0\x82\xe9\r\nB=\r\nbook:\x96\x7b\r\nC=\r\nD=\r\nE=\r\nF=\r\nG=\r\nH="
    "\r\n"
    "I=\r\ni:\x8e\x84\r\nJ=\r\nK=\r\nL=\r\nM=\r\nN=\r\nO=\r\nP=\r\nQ=\r\nR=\r\nS=\r\nT=\r\n"
    "the:\r\nU=\r\nV=\r\nW=\r\nX=\r\nY=\r\nZ=\r\n";

// How a conversion goes besides its text: what it does with words glued to a
// double-byte character, and the output's encoding.
struct Route {
  GluedWords glued = GluedWords::kLookedUp;
  TextEncoding to = TextEncoding::kShiftJis;
};

std::string convert_with(const LookupTable& lookup, const std::string& text,
                         size_t w = static_cast<size_t>(-1), WordTally* tally = nullptr,
                         Tabs tabs = Tabs::kExpanded, Route route = {}) {
  TempFile input(text), output;
  LineReader lines(input.fd(), TabColumns::kBytes, tabs);
  Console console(output.fd());  // not a terminal: no progress is shown
  ProgressCount progress(&console);
  {
    OutputStream out(output.fd(), TextEncoding::kShiftJis, route.to, true);
    ReplaceSink sink(&out);
    convert_lines(&lines, w, lookup, &sink, out, tally, &progress, route.glued);
  }
  return output.contents();
}

std::string convert(const std::string& text, size_t w = static_cast<size_t>(-1),
                    WordTally* tally = nullptr, Tabs tabs = Tabs::kExpanded, Route route = {}) {
  return convert_with(LookupTable(kDictionary, build_index(kDictionary)), text, w, tally, tabs,
                      route);
}

TEST(LineConverterTest, ReplacesKnownWordsAndKeepsEverythingElse) {
  const std::pair<std::string, std::string> cases[] = {
      {"I am\n", "\x8e\x84 \x82\xc5\x82\xa0\x82\xe9\r\n"},
      {"BOOK, Book. books\n", "\x96\x7b, \x96\x7b. books\r\n"},  // case folded; no stemming
      {"The book\n", " \x96\x7b\r\n"},   // an empty Japanese part removes the word
      {"1book 2am\n", "1book 2am\r\n"},  // a word that starts with a digit is never looked up
      {"{am}|~\n", "{\x82\xc5\x82\xa0\x82\xe9}|~\r\n"},
      {std::string("i\0am\n", 5), std::string("\x8e\x84\0\x82\xc5\x82\xa0\x82\xe9\r\n", 11)},
      {"\tI\r\nlast am", "    \x8e\x84\r\nlast \x82\xc5\x82\xa0\x82\xe9\r\n"},
      {"", ""},
      {"\n\n", "\r\n\r\n"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(convert(text), expected) << text;
}

TEST(LineConverterTest, WordsCutByTheEndOfAReadBlock) {
  const std::string pad(kBlockSize - 2, ' ');
  const std::string book = "\x96\x7b";
  const std::pair<std::string, std::string> cases[] = {
      {pad + "book book\n", pad + book + " " + book + "\r\n"},
      {pad + "1book\n", pad + "1book\r\n"},
      {pad + "Book", pad + book + "\r\n"},  // cut, then ended by the end of the text
      // A word longer than every entry goes out as it stands, over several blocks.
      {std::string(3 * kBlockSize, 'b') + " am\n",
       std::string(3 * kBlockSize, 'b') + " \x82\xc5\x82\xa0\x82\xe9\r\n"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(convert(text), expected) << text.size();
}

TEST(LineConverterTest, TabsLeftInGoOutAsTheReaderExpandsThem) {
  // Gaps with no tab, one, two and more, shorter and longer than 16 bytes,
  // tabs behind digits and a lead byte, at every column, near the end of a
  // line, of a read block and of the text, in a long line's pieces.
  std::string text;
  for (size_t i = 0; i < 300; ++i) {
    text += std::string(i % 5, 'x') + (i % 3 ? "\t" : "") + "book" +
            std::string(i % 7, i % 2 ? '\t' : ' ') + "am," + std::string(i % 19, ' ') + "\t" +
            (i % 4 ? "12\t" : "\x82\tI") + (i % 11 ? "\n" : "");
  }
  text += std::string(kBlockSize - text.size() % kBlockSize - 3, 'y') + "\tam\t\tbook\t";
  // A short gap is expanded where the output's bytes go when they go out as
  // they stand, else in a copy of its own: when the pass follows a Shift-JIS
  // text's characters, and when the output is in another encoding.
  const Route routes[] = {
      {},
      {GluedWords::kUncounted},
      {GluedWords::kSplit},
      {GluedWords::kLookedUp, TextEncoding::kUtf8},
  };
  for (const Route& route : routes) {
    EXPECT_EQ(convert(text, static_cast<size_t>(-1), nullptr, Tabs::kLeftIn, route),
              convert(text, static_cast<size_t>(-1), nullptr, Tabs::kExpanded, route))
        << static_cast<int>(route.glued) << " " << static_cast<int>(route.to);
  }
}

TEST(LineConverterTest, ALineThroughADamagedTableConvertsAsTheWholeOne) {
  // Each byte of a mapped table file damaged in turn, the file ending where
  // memory that may not be read begins: a table that opens reads nothing
  // behind the file and converts as the whole one, the damaged blocks
  // answered by the table rebuilt from the dictionary.
  const std::string dictionary = kDictionary + "zoo:\x93\xae\r\n";
  const TableFileBytes file = table_file_of(dictionary);
  ASSERT_FALSE(file.bytes.empty());
  const std::string text = "I am the book in the zoo, BOOK Zoo am\n";
  const std::string expected =
      "\x8e\x84 \x82\xc5\x82\xa0\x82\xe9  \x96\x7b in  \x93\xae, \x96\x7b \x93\xae "
      "\x82\xc5\x82\xa0\x82\xe9\r\n";
  const LookupTable::Rebuild rebuild = [&] {
    return std::make_unique<LookupTable>(dictionary, build_index(dictionary));
  };
  for (size_t at = 0; at < file.bytes.size(); ++at) {
    const GuardedBytes guarded(with_byte_set(file.bytes, at, file.source, BlockSums::kKept));
    const std::unique_ptr<LookupTable> table =
        LookupTable::view_of(guarded.bytes(), file.source, -1, rebuild);
    if (table) {
      EXPECT_EQ(convert_with(*table, text), expected) << at;
    }
  }
  const GuardedBytes whole(file.bytes);
  const std::unique_ptr<LookupTable> table = LookupTable::view_of(whole.bytes(), file.source);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(convert_with(*table, text), expected);
}

TEST(LineConverterTest, ConvertsOnlyTheCountedLines) {
  EXPECT_EQ(convert("am\nam\nam\n", 2), convert("am\nam\n"));
}

// Records what a sink is given: W[word] for a word, the rest as it stands.
class RecordingSink {
 public:
  void other(PaddedView bytes) {
    EXPECT_GE(bytes.readable_end(), bytes.data() + bytes.size());
    seen += bytes.bytes();
  }
  void word(std::string_view word, const std::string_view* rendering, PaddedView written) {
    EXPECT_EQ(written.bytes(), rendering ? *rendering : word);
    seen += "W[" + std::string(word) + "]";
  }
  char* room(size_t) { return nullptr; }  // every byte comes through other()
  void commit(size_t) {}
  void line_end() { seen += "|"; }
  void finish() {}
  std::string seen;
};

TEST(LineConverterTest, AWordCutByTheEndOfAPieceReachesTheSinkWhole) {
  LookupTable lookup(kDictionary, build_index(kDictionary));
  RecordingSink sink;
  LineConverter<RecordingSink> converter(&lookup, &sink, nullptr);
  // Unknown words longer than every entry, cut by the ends of pieces.
  converter.convert("a quok");
  converter.convert("ka zeb");
  converter.convert("ra\n");
  converter.convert("last");
  converter.convert("\n");
  EXPECT_EQ(sink.seen, "W[a] W[quokka] W[zebra]|W[last]|");
}

TEST(LineConverterTest, WordsGluedToADoubleByteCharacter) {
  // 「 is 0x81 0x75: its second byte reads as 'u', so "「book」" gives the token "ubook".
  const std::string text =
      "\x81\x75"
      "book\x81\x76 \x81"
      "1am\n";
  LookupTable lookup(kDictionary, build_index(kDictionary));
  const struct {
    GluedWords glued;
    const char* seen;
    size_t counted;
  } cases[] = {
      {GluedWords::kLookedUp,
       "\x81W[ubook]\x81W[v] \x81"
       "1am|",
       2},
      {GluedWords::kUncounted,
       "\x81W[ubook]\x81W[v] \x81"
       "1am|",
       0},
      {GluedWords::kSplit,
       "\x81uW[book]\x81v \x81"
       "1am|",
       1},
  };
  for (const auto& c : cases) {
    // Whole, and cut by the end of a piece at every place (a read block's end
    // may fall anywhere in a line).
    for (size_t cut = 0; cut < text.size(); ++cut) {
      RecordingSink sink;
      WordTally tally(true);
      LineConverter<RecordingSink> converter(&lookup, &sink, &tally, c.glued);
      if (cut > 0) converter.convert(text.substr(0, cut));
      converter.convert(text.substr(cut));
      EXPECT_EQ(sink.seen, c.seen) << static_cast<int>(c.glued) << " cut at " << cut;
      EXPECT_EQ(tally.tokens(), c.counted) << static_cast<int>(c.glued) << " cut at " << cut;
    }
  }
}

TEST(LineConverterTest, AUtf8WordWithALetterBeyondAsciiIsNoWordOfItsParts) {
  LookupTable lookup(kDictionary, build_index(kDictionary));
  RecordingSink sink;
  LineConverter<RecordingSink> converter(&lookup, &sink, nullptr, GluedWords::kLookedUp, true);
  // résumé, "e" with a combining accent, Greek; a word beside Japanese or ’ stays a word.
  converter.convert(
      "r\xc3\xa9sum\xc3\xa9 e\xcc\x81 \xce\xb1"
      "am \xe3\x81\xaf"
      "am\xe2\x80\x99s");
  converter.convert("\n");
  EXPECT_EQ(sink.seen,
            "r\xc3\xa9sum\xc3\xa9 e\xcc\x81 \xce\xb1"
            "am \xe3\x81\xafW[am]\xe2\x80\x99W[s]|");
}

TEST(LineConverterTest, AnAsciiPieceOfAUtf8TextGoesOnFromThePieceBefore) {
  LookupTable lookup(kDictionary, build_index(kDictionary));
  const struct {
    std::vector<std::string> pieces;
    const char* seen;
  } cases[] = {
      // The letter before the piece makes its first word part of a longer one.
      {{"caf\xc3\xa9", "am i\n"},
       "caf\xc3\xa9"
       "am W[i]|"},
      {{"r\xc3\xa9", "sum", "\xc3\xa9 am\n"}, "r\xc3\xa9sum\xc3\xa9 W[am]|"},
      // A gap or a line end before it does not.
      {{"caf\xc3\xa9 ", "am\n"}, "caf\xc3\xa9 W[am]|"},
      {{"caf\xc3\xa9\n", "am\n"}, "caf\xc3\xa9|W[am]|"},
      // A word cut before it goes on into it.
      {{"\xc3\xa9 bo", "ok am\n"}, "\xc3\xa9 W[book] W[am]|"},
      {{"am", "\xc3\xa9 i\n"}, "am\xc3\xa9 W[i]|"},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    LineConverter<RecordingSink> converter(&lookup, &sink, nullptr, GluedWords::kLookedUp, true);
    for (const std::string& piece : c.pieces) converter.convert(piece);
    EXPECT_EQ(sink.seen, c.seen) << c.pieces[0] << "|" << c.pieces[1];
  }
}

TEST(LineConverterTest, CountsTheWordsFoundAndTheUnknownOnes) {
  WordTally tally(true);
  // A word cut by a read block counts once; a word that begins with a digit is no word.
  convert("The BOOK, a book.\n2am " + std::string(kBlockSize, ' ') + "Zebra zebra\n",
          static_cast<size_t>(-1), &tally);
  EXPECT_EQ(tally.tokens(), 6u);
  EXPECT_EQ(tally.found(), 3u);
  const std::vector<std::pair<std::string, size_t>> unknown = {{"zebra", 2}, {"a", 1}};
  EXPECT_EQ(tally.unknown_by_count(), unknown);
  EXPECT_EQ(tally.summary(), "3 of 6 word tokens found (50.0 %); 2 distinct words unknown");
  EXPECT_EQ(with_thousands(1234567), "1,234,567");
}

}  // namespace
}  // namespace kvt

namespace kvt {
namespace {

// The graded replacement through the replace writer behind a KnownFilter
// (the chain that the other formats take), or through its own sink, which
// answers entries by their places in the table or by their addresses.
enum class Graded { kChain, kPlaces, kAddresses };
std::string graded(const std::string& text, const KnownWordList& known, Graded way,
                   WordTally* tally) {
  const LookupTable lookup(kDictionary, build_index(kDictionary));
  TempFile input(text), output;
  LineReader lines(input.fd(), TabColumns::kBytes, Tabs::kLeftIn);
  ProgressCount progress(nullptr, false);
  {
    OutputStream out(output.fd(), TextEncoding::kShiftJis, TextEncoding::kShiftJis, true);
    if (way == Graded::kChain) {
      std::unique_ptr<GlossWriter> writer = make_gloss_writer(Format::kReplace, &out, {});
      KnownFilter filter(&known, writer.get(), tally);
      GlossSink sink(&filter);
      convert_lines(&lines, static_cast<size_t>(-1), lookup, &sink, out, tally, &progress);
    } else {
      GradedReplaceSink sink(&out, &known, tally, way == Graded::kPlaces ? &lookup : nullptr);
      convert_lines(&lines, static_cast<size_t>(-1), lookup, &sink, out, tally, &progress);
    }
  }
  return output.contents();
}

TEST(GradedReplaceSinkTest, KnownWordsStayEnglishAsThroughTheChain) {
  KnownWordList known;
  known.add_lines("book\nam\nlast\n");
  const std::pair<std::string, std::string> cases[] = {
      {"I am\n", "\x8e\x84 am\r\n"},
      {"BOOK, Books. i\n", "BOOK, Books. \x8e\x84\r\n"},
      {"The book\tlast\n", " book    last\r\n"},
      {"\x81\x41m am", "\x81\x41m am\r\n"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    WordTally chained(false);
    EXPECT_EQ(graded(text, known, Graded::kChain, &chained), expected) << text;
    for (const Graded way : {Graded::kPlaces, Graded::kAddresses}) {
      WordTally fast(false);
      EXPECT_EQ(graded(text, known, way, &fast), expected) << text;
      EXPECT_EQ(fast.known(), chained.known()) << text;
      EXPECT_EQ(fast.reading_summary(), chained.reading_summary()) << text;
    }
  }
}

}  // namespace
}  // namespace kvt
