#include "converter/stream_conversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/dictionary.h"
#include "common/testing.h"
#include "common/unique_fd.h"

namespace kvt {
namespace {

// The file behind fd opened anew, for reading only or for writing only.
UniqueFd reopened(int fd, int flags) {
  return UniqueFd(::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), flags));
}

TEST(StreamConversionTest, AFailureNamesWhatCouldNotBeReadOrWritten) {
  const std::string dictionary = full_dictionary({"the:T", "word:W"});
  const LookupTable words(dictionary, build_index(dictionary));
  const std::string text = "the word\nthe\tend\n";
  enum class Fault { kInput, kOutput, kTable };
  struct Case {
    std::string name;
    PlanRequest request;
    Fault fault;
    std::string action;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"unreadable text, one pass", {}, Fault::kInput, "cannot read", "text"},
      {"unreadable text, on threads", {.threads = true}, Fault::kInput, "cannot read", "text"},
      {"unreadable text, bracket",
       {.format = Format::kBracket},
       Fault::kInput,
       "cannot read",
       "text"},
      {"unwritable output, one pass", {}, Fault::kOutput, "cannot write", "out"},
      {"unwritable output, on threads", {.threads = true}, Fault::kOutput, "cannot write", "out"},
      {"unwritable output, tsv", {.format = Format::kTsv}, Fault::kOutput, "cannot write", "out"},
      {"no word table", {.threads = true}, Fault::kTable, "cannot convert", "table"},
  };
  ThreadPool pool(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFile in_file(text), out_file;
    const UniqueFd in =
        c.fault == Fault::kInput ? reopened(in_file.fd(), O_WRONLY) : UniqueFd(::dup(in_file.fd()));
    const UniqueFd out = c.fault == Fault::kOutput ? reopened(out_file.fd(), O_RDONLY)
                                                   : UniqueFd(::dup(out_file.fd()));
    ASSERT_TRUE(in.valid() && out.valid());
    const WordTableSource table = [&](Status* why) -> const LookupTable* {
      if (c.fault != Fault::kTable) return &words;
      *why = Status::error("cannot convert", "table", "no converter");
      return nullptr;
    };
    ProgressCount quiet(nullptr, false);
    const StreamOutcome done = convert_stream(
        plan_for(c.request), TextInput{in.get(), "text", text.size(), SIZE_MAX},
        ConversionOutput{out.get(), "out"}, table, ConversionTools{nullptr, &quiet, &pool, 4});
    EXPECT_EQ(done.status.action(), c.action);
    EXPECT_EQ(done.status.path(), c.path);
    EXPECT_FALSE(done.status.cause().empty());
    // Nothing is written before the table is at hand.
    if (c.fault == Fault::kTable) {
      EXPECT_EQ(out_file.contents(), "");
    }
  }
}

}  // namespace
}  // namespace kvt
