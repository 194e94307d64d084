// The viewer's registration of a word: any dictionary, any index, any word
// and any reply typed for it, appended and retired through the real files.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/dos_text.h"
#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "common/testing.h"
#include "fuzz/check.h"
#include "view/console/fake_device.h"
#include "view/console/screen_console.h"

namespace kvt {
namespace {

// A word as the viewer asks about it: lower case letters and digits, a letter first.
std::string word_from(std::string_view bytes) {
  std::string word = "w";
  for (char c : bytes) {
    if (std::isalnum(static_cast<unsigned char>(c)) && word.size() < 30) {
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  if (bytes.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1]))) word.erase(0, 1);
  return word;
}

// The reply as the viewer reads it from typed bytes, or nothing when it is declined.
std::optional<std::string> reply_from(std::string_view typed, size_t max) {
  FakeVideo f(80, 25);
  ScreenConsole con(&f.video);
  f.device.type(std::string(typed) + "\r");
  try {
    return con.gets(max);
  } catch (const TerminalClosed&) {
  } catch (const Interrupted&) {
  }
  return std::nullopt;
}

void check_change(std::string_view old, std::string_view now, const std::string& entry) {
  const size_t at = text_length(old);
  FUZZ_CHECK(now.size() >= at + entry.size() + 2, "the change is shorter than its entry");
  for (size_t i = 0; i < at; ++i) {
    if (now[i] == old[i]) continue;
    FUZZ_CHECK(now[i] == kRetiredMark && (i == 0 || old[i - 1] == '\n'),
               "a byte of the old dictionary changed other than a retired line's first");
  }
  // Behind the old text: line ends only (to reach the indexed end), then the entry.
  const std::string_view added = now.substr(at);
  const std::string line_end = entry + "\r\n";
  FUZZ_CHECK(
      added.size() >= line_end.size() && added.substr(added.size() - line_end.size()) == line_end,
      "the dictionary does not end with the new entry");
  FUZZ_CHECK(added.substr(0, added.size() - line_end.size()).find_first_not_of("\r\n") ==
                 std::string_view::npos,
             "more than line ends stand before the new entry");
  FUZZ_CHECK(entry.size() <= kMaxEntryLine, "the new entry is longer than an entry line");
}

// A file in memory whose fail_at-th operation fails, a write having written
// a first part of its bytes (never all: then the write did not fail).
class FailingSeam : public FileSeam {
 public:
  FailingSeam(std::string bytes, size_t fail_at, size_t part)
      : bytes_(std::move(bytes)), fail_at_(fail_at), part_(part) {}
  bool write_at(std::string_view b, uint64_t offset) override {
    const bool fail = fails();
    if (fail) b = b.substr(0, std::min(part_, b.size() - 1));
    if (bytes_.size() < offset + b.size()) bytes_.resize(offset + b.size());
    bytes_.replace(offset, b.size(), b);
    return !fail;
  }
  bool truncate(uint64_t size) override {
    if (fails()) return false;
    bytes_.resize(size);
    return true;
  }
  bool sync() override { return !fails(); }
  const std::string& bytes() const { return bytes_; }

 private:
  bool fails() {
    if (calls_++ != fail_at_) return false;
    errno = ENOSPC;
    return true;
  }
  std::string bytes_;
  size_t fail_at_, part_;
  size_t calls_ = 0;
};

// A change whose writes fail at any one point leaves the bytes as they were.
void check_failure(std::string_view old, const LetterIndex& index, const std::string& word,
                   const std::string& reply, uint8_t choice) {
  std::vector<uint64_t> retire;
  DictScanner scanner(old, index[letter_slot(static_cast<unsigned char>(word[0]))]);
  for (DictLine line; scanner.next(&line);) {
    if (line.is_entry && line.english == word) retire.push_back(line.start);
  }
  const ChangePlan plan = plan_change(old, word + ":" + reply, retire, index[kLetters]);
  if (!plan.refusal.empty()) return;
  FailingSeam file{std::string(old), choice % (retire.size() + 3u), choice / 16u};
  if (apply_change(plan, &file, "KVT.DIC").ok()) {
    check_change(old, file.bytes(), word + ":" + reply);
  } else {
    FUZZ_CHECK(file.bytes() == old, "a failed change left the bytes changed");
  }
}

void check(const uint8_t* data, size_t size) {
  static const ScratchDir dir;
  const auto parts = split_parts(data, size, 4);
  const std::string_view old = parts[0];
  const std::string word = word_from(parts[1]);
  LetterIndex index{};
  const bool own_index = !parse_index(parts[3], &index);
  if (own_index) index = build_index(old);
  const std::optional<std::string> reply = reply_from(parts[2], kMaxEntryLine - word.size() - 1);
  if (!reply) return;
  check_failure(old, index, word, *reply, parts[1].empty() ? 0 : static_cast<uint8_t>(parts[1][0]));

  const std::string dic = dir.file("KVT.DIC"), idx = dir.file("KVT.IDX");
  write_bytes(dic, old);
  write_bytes(idx, format_index(index));
  const std::optional<FoundEntry> found = find_from_slot(old, index, word);
  const ShownEntry shown = found ? ShownEntry(found->japanese) : std::nullopt;
  Status status;
  ChangeResult result;
  {
    UniqueFd fd(::open(dic.c_str(), O_RDWR | O_CLOEXEC));
    FUZZ_CHECK(fd.valid(), "the dictionary cannot be opened");
    result = change_entry(fd.get(), dic, idx, word, shown, *reply, &status);
  }
  const std::string now = read_bytes(dic);
  FUZZ_CHECK(result != ChangeResult::kEntryChanged && result != ChangeResult::kReplaced,
             "an entry changed though nobody else wrote");
  if (result != ChangeResult::kDone) {
    FUZZ_CHECK(now == old, "a failed change left the dictionary changed");
    FUZZ_CHECK(!status.ok(), "a failed change without a reason");
    return;
  }
  check_change(old, now, word + ":" + *reply);
  if (!own_index) return;
  // What the viewer wrote is what the viewer and kvt find now.
  const std::optional<FoundEntry> seen = find_from_slot(now, index, word);
  FUZZ_CHECK(seen && seen->japanese == *reply, "the viewer does not find the new entry");
  const LookupTable converter(now, index);
  const std::optional<std::string_view> converted = converter.find(word);
  FUZZ_CHECK(converted && *converted == *reply, "kvt does not convert the word to the new entry");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
