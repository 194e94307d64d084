// The viewer's words of a text are the words kvt counts in it, in every
// encoding kvt reads: the census' distinct words against kvt's tally of
// unknown words under a dictionary that knows none of them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "common/line_store.h"
#include "common/testing.h"
#include "common/text_recoding.h"
#include "converter/line_converter.h"
#include "view/text.h"
#include "view/unknown_words.h"

namespace kvt {
namespace {

// The distinct words that kvt --stats lists as unknown, read as kvt reads the
// file: an 8-bit text made UTF-8 first, a Shift-JIS one with its glued words
// left out of the count.
std::set<std::string> converter_words(const std::string& path, const std::string& bytes) {
  const std::string dictionary = full_dictionary({"zzzz:x"});
  const LookupTable lookup(dictionary, build_index(dictionary));
  UniqueFd input(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  bool utf8 = is_utf8(bytes);
  UniqueFd recoded;
  int read_fd = input.get();
  EightBitVerdict verdict;
  if (!utf8 && detect_eight_bit(input.get(), bytes.size(), &verdict) && !verdict.sjis()) {
    EXPECT_TRUE(recode_to_utf8(input.get(), bytes.size(), verdict.encoding, path, &recoded).ok());
    read_fd = recoded.get();
    utf8 = true;
  }
  TempFile output;
  LineReader lines(read_fd, TabColumns::kBytes, Tabs::kExpanded);
  Console console(output.fd());
  ProgressCount progress(&console);
  WordTally tally(true);
  {
    OutputStream out(output.fd(), TextEncoding::kShiftJis, TextEncoding::kShiftJis, true);
    ReplaceSink sink(&out);
    convert_lines(&lines, static_cast<size_t>(-1), lookup, &sink, out, &tally, &progress,
                  utf8 ? GluedWords::kLookedUp : GluedWords::kUncounted, utf8);
  }
  std::set<std::string> words;
  for (const auto& [word, count] : tally.unknown_by_count()) words.insert(word);
  return words;
}

// The distinct words of the viewer's census, the text read as the viewer reads it.
std::set<std::string> viewer_words(const std::string& path, size_t size) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  LineStore lines;
  std::string err;
  EXPECT_TRUE(lines.fileread(fd.get(), &err)) << err;
  const Text text(lines, fd.get(), size);
  WordCensus census(&lines, text.word_bytes(), text.eight_bit());
  for (int i = 0; i < 500 && !census.done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(census.done());
  std::set<std::string> words;
  for (const auto& [word, blocks] : census.words()) words.insert(word);
  return words;
}

TEST(WordAgreement, TheViewerCountsTheWordsThatKvtCounts) {
  const std::string western =  // Windows-1252: "Raphaël’s café, naïve"
      "Rapha\xebl\x92s caf\xe9, na\xefve abc123 3rd\n"
      "\xc9t\xe9 the end\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"ASCII", "abc123 3rd x2y The cat\n1am am\tend"},
      {"UTF-8 letters beyond ASCII",
       "Rapha\xc3\xabl abc123 3rd r\xc3\xa9sum\xc3\xa9 e\xcc\x81 \xce\xb1"
       "am\n"
       "\xe3\x81\xaftest\xe2\x80\x99s na\xc3\xafve\n"},
      {"UTF-8 letter ending a line", "caf\xc3\xa9\nnext line\n"},
      {"Shift-JIS glued and split",
       "\x81\x75"
       "book\x81\x76 \x83\x41pple \x81"
       "1am \x81\x40word 3rd abc123\n"
       "\x82\xa0x \x82\xa0\n"},
      {"Windows-1252", western + western + western},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string path = dir.file("text.txt");
    write_bytes(path, c.text);
    EXPECT_EQ(viewer_words(path, c.text.size()), converter_words(path, c.text)) << c.what;
  }
}

}  // namespace
}  // namespace kvt
