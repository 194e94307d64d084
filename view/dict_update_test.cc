#include "view/dict_update.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/unique_fd.h"

namespace kvt {
namespace {

class DictUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kvt_dict_update_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/KVT.DIC";
  }
  void TearDown() override {
    std::remove(path_.c_str());
    ::rmdir(dir_.c_str());
  }
  UniqueFd write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
    return UniqueFd(::open(path_.c_str(), O_RDWR));
  }
  std::string contents() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
  std::string path_;
  std::string err_;
};

TEST_F(DictUpdateTest, AppendsAtTheEndOrOverATrailingCtrlZ) {
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"ends with CR LF", "A=\r\n", "A=\r\nant:x\r\n"},
      {"ends with Ctrl-Z", "A=\r\n\x1a", "A=\r\nant:x\r\n"},
      {"empty file", "", "ant:x\r\n"},
      {"no line end", "A=\r\nape:y", "A=\r\nape:y\r\nant:x\r\n"},
      {"no line end before Ctrl-Z", "A=\r\nape:y\x1a", "A=\r\nape:y\r\nant:x\r\n"},
      {"bare LF counts as a line end", "A=\n", "A=\nant:x\r\n"},
      {"line ends behind the Ctrl-Z", "A=\r\n\x1a\r\n\x1a", "A=\r\nant:x\r\n"},
      {"a long entry over a short rest", "A=\r\n\x1a\r\n", "A=\r\nant:x\r\n"},
  };
  for (const auto& c : cases) {
    UniqueFd fd = write(c.before);
    EXPECT_EQ(update_dictionary(fd.get(), path_, "ant:x", nullptr, &err_), UpdateResult::kDone)
        << c.name;
    EXPECT_EQ(contents(), c.after) << c.name;
  }
}

TEST_F(DictUpdateTest, TextBehindACtrlZIsLeftAlone) {
  const std::string before =
      "A=\r\n\x1a"
      "ape:y\r\n";
  UniqueFd fd = write(before);
  EXPECT_EQ(update_dictionary(fd.get(), path_, "ant:x", nullptr, &err_), UpdateResult::kFailed);
  EXPECT_NE(err_.find("Ctrl-Z"), std::string::npos);
  EXPECT_EQ(contents(), before);
}

TEST_F(DictUpdateTest, AFileReplacedMeanwhileIsNotWritten) {
  UniqueFd fd = write("A=\r\n");
  std::ofstream(path_ + ".new", std::ios::binary) << "A=\r\nall:new\r\n";
  ASSERT_EQ(std::rename((path_ + ".new").c_str(), path_.c_str()), 0);
  EXPECT_EQ(update_dictionary(fd.get(), path_, "ant:x", nullptr, &err_), UpdateResult::kReplaced);
  EXPECT_EQ(contents(), "A=\r\nall:new\r\n");
}

TEST_F(DictUpdateTest, RetiresTheLineAtItsRecordedStart) {
  // The line before has two colons and a bare LF: counting back from the
  // matched line's end would land inside it.
  const std::string before = "A=\r\na:b:c\nant:old\r\nB=\r\n";
  UniqueFd fd = write(before);
  const RetiredLine old{10, "ant:old\r\n"};
  EXPECT_EQ(update_dictionary(fd.get(), path_, "ant:new", &old, &err_), UpdateResult::kDone);
  EXPECT_EQ(contents(), "A=\r\na:b:c\n#nt:old\r\nB=\r\nant:new\r\n");
}

TEST_F(DictUpdateTest, LineChangedMeanwhileIsNotRetired) {
  UniqueFd fd = write("A=\r\n#nt:old\r\nant:other\r\n");
  const RetiredLine old{4, "ant:old\r\n"};
  EXPECT_EQ(update_dictionary(fd.get(), path_, "ant:new", &old, &err_), UpdateResult::kLineChanged);
  EXPECT_EQ(contents(), "A=\r\n#nt:old\r\nant:other\r\nant:new\r\n");
}

TEST_F(DictUpdateTest, FailedWriteLeavesTheFileAsItWas) {
  const std::string before = "A=\r\nant:old\r\nB=\r\n\x1a";
  const RetiredLine old{4, "ant:old\r\n"};
  // The size limit lets the first 3 bytes of the append through.
  const auto write_limited = [&] {
    UniqueFd fd = write(before);
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{before.size() + 2, before.size() + 2};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string err;
    const bool failed =
        update_dictionary(fd.get(), path_, "ant:new", &old, &err) == UpdateResult::kFailed;
    std::exit(failed && !err.empty() ? 0 : 1);
  };
  EXPECT_EXIT(write_limited(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(contents(), before);
}

TEST_F(DictUpdateTest, ReadsTheWholeFile) {
  UniqueFd fd = write("A=\r\n\x1a tail");
  std::string raw;
  ASSERT_TRUE(read_dictionary(fd.get(), &raw, &err_));
  EXPECT_EQ(raw, "A=\r\n\x1a tail");
}

}  // namespace
}  // namespace kvt
