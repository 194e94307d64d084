#include "converter/parallel_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing.h"
#include "converter/gloss_pass.h"

namespace kvt {
namespace {

// りんご in Shift-JIS, and the lead byte of あ.
const std::string kDictionary =
    full_dictionary({"apple:\x82\xe8\x82\xf1\x82\xb2", "the:T", "word:W", "uthe:U", "cafe:C"});
const std::string kLead = "\x82";

// The texts that cross a chunk's edge in every way a single pass carries
// something across a piece's edge.
const std::vector<std::string> kTexts = {
    "the apple\nword the\n",
    "no final line end: the apple",
    "\tthe\ttabbed\tcolumns\t\tapple\n\tword\n",
    "a\tlong line with tabs " + std::string(40, 'x') + "\tapple\tthe\tword\t",
    "CR LF\r\nthe apple\r\n\r\nword\r\n",
    "Shift-JIS " + kLead + "the " + kLead + "@apple " + kLead + "\tword " + kLead + "\n",
    "UTF-8 caf\xc3\xa9 the r\xc3\xa9sum\xc3\xa9 apple\xc3\xa9 word\n",
    "unknown " + std::string(300, 'q') + " apple " + std::string(300, 'z') + "\n",
    "ends at Ctrl-Z apple\n\x1a the word\n",
    "",
    "\n\n\n",
    "bare\nCR LF\r\nbare again, the apple\nand CR LF\r\n",
};

struct Result {
  std::string bytes;
  std::vector<std::pair<std::string, size_t>> unknown;
  size_t tokens = 0;
  size_t lines = 0;
  size_t replaced = 0;  // characters without a form in the output's encoding
};

// Converts text on one thread, as convert_lines does.
Result single_pass(const std::string& text, const ChunkJob& job, size_t w) {
  TempFile in(text);
  Result r;
  WordTally tally(true);
  {
    OutputStream out(&r.bytes, job.plan.encoding, job.plan.output.encoding, job.plan.output.crlf);
    LineReader lines(in.fd(), job.plan.tab_columns);
    ReplaceSink sink(&out);
    ProgressCount quiet(nullptr, false);
    r.lines = convert_lines(&lines, w, *job.lookup, &sink, out, &tally, &quiet, job.plan.glued,
                            job.plan.utf8);
    out.flush();
    r.replaced = out.replaced();
  }
  r.unknown = tally.unknown_by_count();
  r.tokens = tally.tokens();
  return r;
}

// Converts text in a gloss format on one thread, as convert_stream does.
Result single_gloss_pass(const std::string& text, const ChunkJob& job) {
  TempFile in(text);
  Result r;
  WordTally tally(true);
  {
    OutputStream out(&r.bytes, job.plan.encoding, job.plan.output.encoding, job.plan.output.crlf);
    LineReader lines(in.fd(), job.plan.tab_columns, job.plan.tabs);
    ProgressCount quiet(nullptr, false);
    GlossContext context;
    context.encoding = job.plan.encoding;
    const GlossPass pass{&lines, static_cast<size_t>(-1), job.lookup,    &out,    &tally,
                         &quiet, job.plan.glued,          job.plan.utf8, &r.lines};
    EXPECT_TRUE(convert_gloss_lines(job.plan.format, pass, context).ok());
    out.flush();
    r.replaced = out.replaced();
  }
  r.unknown = tally.unknown_by_count();
  r.tokens = tally.tokens();
  return r;
}

Result in_parallel(const std::string& text, const ChunkJob& job, ThreadPool* pool) {
  TempFile in(text), out;
  WordTally tally(true);
  ProgressCount quiet(nullptr, false);
  const ParallelOutcome done =
      convert_in_parallel(in.fd(), text_length(text), out.fd(), job, pool, &tally, &quiet);
  EXPECT_TRUE(done.read_error.empty() && done.write_error.empty());
  return {out.contents(), tally.unknown_by_count(), tally.tokens(), done.lines, done.replaced};
}

void expect_same(const Result& a, const Result& b, const std::string& what) {
  EXPECT_EQ(a.bytes, b.bytes) << what;
  EXPECT_EQ(a.unknown, b.unknown) << what;
  EXPECT_EQ(a.tokens, b.tokens) << what;
  EXPECT_EQ(a.lines, b.lines) << what;
  EXPECT_EQ(a.replaced, b.replaced) << what;
}

TEST(ParallelConvertTest, ChunksOfAnySizeGiveTheSinglePassOutput) {
  const LookupTable lookup(kDictionary, build_index(kDictionary));
  const std::vector<ChunkJob> jobs = {
      {&lookup, plan_for({})},
      {&lookup, plan_for({.counting = true})},
      {&lookup, plan_for({.encoding = TextEncoding::kUtf8, .counting = true})},
      {&lookup, plan_for({.output_encoding = TextEncoding::kUtf8, .counting = true})},
      // Characters without a Shift-JIS form go out as '?', and are counted.
      {&lookup, plan_for({.encoding = TextEncoding::kUtf8,
                          .output_encoding = TextEncoding::kShiftJis,
                          .counting = true})},
  };
  // One pool for every text, as a run has.
  ThreadPool pool(3);
  for (size_t j = 0; j < jobs.size(); ++j) {
    for (const std::string& text : kTexts) {
      const size_t all = static_cast<size_t>(-1);
      const Result want = single_pass(text, jobs[j], all);
      for (size_t chunk : {2, 5, 16, 1 << 20}) {
        ChunkJob job = jobs[j];
        job.chunk_bytes = chunk;
        expect_same(want, in_parallel(text, job, &pool),
                    "job " + std::to_string(j) + ", chunks of " + std::to_string(chunk) + ": " +
                        text.substr(0, 30));
      }
    }
  }
}

TEST(ParallelConvertTest, GlossFormatsInChunksOfAnySizeGiveTheSinglePassOutput) {
  const LookupTable lookup(kDictionary, build_index(kDictionary));
  ThreadPool pool(3);
  for (const Format format : {Format::kBracket, Format::kInterlinear, Format::kTsv}) {
    for (const TextEncoding encoding : {TextEncoding::kShiftJis, TextEncoding::kUtf8}) {
      const ChunkJob job{&lookup, plan_for({.format = format,
                                            .encoding = encoding,
                                            .counting = true,
                                            .threads = true,
                                            .words = true})};
      ASSERT_TRUE(job.plan.on_threads);
      for (const std::string& text : kTexts) {
        const Result want = single_gloss_pass(text, job);
        for (size_t chunk : {2, 5, 16, 1 << 20}) {
          ChunkJob chunked = job;
          chunked.chunk_bytes = chunk;
          expect_same(want, in_parallel(text, chunked, &pool),
                      std::string(format_extension(format)) + " in chunks of " +
                          std::to_string(chunk) + ": " + text.substr(0, 30));
        }
      }
    }
  }
}

TEST(ParallelConvertTest, ATextCutShortWhileItIsReadEndsWhereItEnds) {
  // The text's length was taken before another process cut the file: the
  // conversion goes as far as the bytes that are there.
  const LookupTable lookup(kDictionary, build_index(kDictionary));
  const ChunkJob job{&lookup, plan_for({}), 16};
  std::string text;
  for (int i = 0; i < 50; ++i) text += "the apple word\n";
  TempFile in(text), out;
  ThreadPool pool(3);
  WordTally tally(false);
  ProgressCount quiet(nullptr, false);
  const ParallelOutcome done =
      convert_in_parallel(in.fd(), 10 * text.size(), out.fd(), job, &pool, &tally, &quiet);
  EXPECT_TRUE(done.read_error.empty() && done.write_error.empty());
  EXPECT_EQ(out.contents(), single_pass(text, job, static_cast<size_t>(-1)).bytes);
}

TEST(ChunkCutterTest, CutsAtLineEndsOrBehindAByteThatEndsEveryWord) {
  struct Case {
    std::string text;
    size_t target;
    std::vector<std::pair<std::string, size_t>> chunks;  // raw bytes, column of the first
    bool whole_lines = false;
  };
  const std::vector<Case> cases = {
      {"ab\ncd\nef\n", 2, {{"ab\n", 0}, {"cd\n", 0}, {"ef\n", 0}}},
      {"abc\r\nd\n", 4, {{"abc\r\n", 0}, {"d\n", 0}}},
      // A long line: behind the last blank or tab of the window, the tab's
      // stop carried; never behind a CR, nor inside a word.
      {"ab\tcdefgh ij", 4, {{"ab\t", 0}, {"cdefgh ", 4}, {"ij", 11}}},
      // A word longer than the window grows the chunk.
      {"ab cdefghijk lm", 2, {{"ab ", 0}, {"cdefghijk ", 3}, {"lm", 13}}},
      {"abc\rdefgh", 2, {{"abc\rdefgh", 0}}},
      {"x\x82@yyy", 2, {{"x\x82@", 0}, {"yyy", 3}}},
      // Whole lines: a long line stays one chunk, however long.
      {"ab\tcdefgh ij\nk\n", 2, {{"ab\tcdefgh ij\n", 0}, {"k\n", 0}}, true},
      {"ab cd ef", 2, {{"ab cd ef", 0}}, true},
      {"a\nbc de\r\nf", 1, {{"a\n", 0}, {"bc de\r\n", 0}, {"f", 0}}, true},
  };
  for (const Case& c : cases) {
    // From memory, read from a file, and from a text that ends before the
    // length given (a file cut short while it is read).
    TempFile file(c.text);
    for (const auto& [source, bytes] : std::vector<std::pair<TextSource, size_t>>{
             {TextSource(c.text), c.text.size()},
             {TextSource(file.fd(), c.text.size()), c.text.size()},
             {TextSource(c.text), c.text.size() + 5000}}) {
      ChunkCutter cutter(source, bytes, TabColumns::kBytes, c.target, c.whole_lines);
      std::vector<std::pair<std::string, size_t>> got;
      for (Chunk chunk; cutter.next(&chunk);) {
        got.emplace_back(c.text.substr(chunk.offset, chunk.length), chunk.column);
      }
      EXPECT_EQ(got, c.chunks) << c.text;
      EXPECT_EQ(cutter.read_error(), 0);
    }
  }
}

}  // namespace
}  // namespace kvt
