#include "view/lookup.h"

#include <fcntl.h>

#include <optional>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/sjis.h"
#include "common/unique_fd.h"
#include "view/dict_update.h"

namespace kvt {
namespace {

constexpr std::string_view kYellow = "\x1b[33m";
constexpr std::string_view kNormal = "\x1b[0m";
constexpr std::string_view kErase = "\x1b[K";
// "辞書File read error!! "
constexpr std::string_view kDictReadError =
    "\x8e\xab\x8f\x91"
    "File read error!! ";
// "辞書File write error!! "
constexpr std::string_view kDictWriteError =
    "\x8e\xab\x8f\x91"
    "File write error!! ";
// " 辞書を変更しますか？ "
constexpr std::string_view kAskChange =
    " \x8e\xab\x8f\x91\x82\xf0\x95\xcf\x8d\x58\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48 ";
// " 辞書に有りません。登録しますか？ "
constexpr std::string_view kAskRegister =
    " \x8e\xab\x8f\x91\x82\xc9\x97\x4c\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\x93\x6f\x98\x5e\x82"
    "\xb5\x82"
    "\xdc\x82\xb7\x82\xa9\x81\x48 ";
// " 他のビューアが先に変更していました。元の行はそのままです "
constexpr std::string_view kChangedMeanwhile =
    " \x91\xbc\x82\xcc\x83\x72\x83\x85\x81\x5b\x83\x41\x82\xaa\x90\xe6\x82\xc9\x95\xcf\x8d\x58\x82"
    "\xb5\x82"
    "\xc4\x82\xa2\x82\xdc\x82\xb5\x82\xbd\x81\x42\x8c\xb3\x82\xcc\x8d\x73\x82\xcd\x82\xbb\x82\xcc"
    "\x82\xdc"
    "\x82\xdc\x82\xc5\x82\xb7 ";
// " 辞書が置き換えられていました。何も書いていません。もう一度引いてください "
constexpr std::string_view kReplacedMeanwhile =
    " \x8e\xab\x8f\x91\x82\xaa\x92u\x82\xab\x8a\xb7\x82\xa6\x82\xe7\x82\xea\x82\xc4\x82"
    "\xa2\x82\xdc\x82\xb5\x82\xbd\x81"
    "B\x89\xbd\x82\xe0\x8f\x91\x82\xa2\x82\xc4\x82\xa2\x82"
    "\xdc\x82\xb9\x82\xf1\x81"
    "B\x82\xe0\x82\xa4\x88\xea\x93x\x88\xf8\x82\xa2\x82\xc4\x82\xad"
    "\x82\xbe\x82\xb3\x82\xa2 ";
// " 単語が長すぎて登録できません "
constexpr std::string_view kWordTooLong =
    " \x92\x50\x8c\xea\x82\xaa\x92\xb7\x82\xb7\x82\xac\x82\xc4\x93\x6f\x98\x5e\x82\xc5\x82\xab\x82"
    "\xdc\x82"
    "\xb9\x82\xf1 ";

// The longest piece of text that starts with text and fits in max bytes
// without cutting a double-byte character.
std::string_view fit(std::string_view text, size_t max) {
  size_t n = 0;
  while (n < text.size()) {
    const size_t w =
        is_sjis_lead(static_cast<unsigned char>(text[n])) && n + 1 < text.size() ? 2 : 1;
    if (n + w > max) break;
    n += w;
  }
  return text.substr(0, n);
}

class Dialogue {
 public:
  Dialogue(Video& video, ScreenConsole& con) : video_(video), con_(con) {}

  void at(int row) { video_.go_xy(0, row); }
  // Erases a dictionary line and leaves the cursor at its start.
  void erase(int row) {
    at(row);
    con_.print(kErase);
  }
  // Shows a question or a notice in yellow on an erased row.
  void notice(int row, std::string_view text) {
    erase(row);
    con_.print(kYellow);
    con_.print(text);
    con_.print(kNormal);
  }
  // Shows "word : japanese" from the cursor, within the dictionary lines
  // (it may run on into the rows below, not into the key help row).
  void entry(std::string_view word, std::string_view japanese) {
    const Screen& s = video_.screen();
    const int rows_left = video_.hiy() - 1 - s.cursor_y();
    const size_t room =
        rows_left > 0 ? static_cast<size_t>(rows_left * s.cols() - s.cursor_x()) : 0;
    const std::string line = std::string(word) + " : " + std::string(japanese);
    con_.text(fit(line, room));
  }
  // Waits for F5 (true) or F6 (false); other keys are passed over.
  bool accepts() {
    for (;;) {
      const int k = video_.keyget();
      if (k == kF5) return true;
      if (k == kF6) return false;
    }
  }
  // The input prompt " word : " and the user's reply; nothing when declined.
  std::optional<std::string> reply(const std::string& word) {
    con_.print(kYellow);
    con_.print(" ");
    con_.text(word);
    con_.print(" : ");
    con_.print(kNormal);
    video_.cursoron();
    return con_.gets(kMaxEntryLine - word.size() - 1);
  }

 private:
  Video& video_;
  ScreenConsole& con_;
};

struct FoundEntry {
  size_t start = 0, end = 0;  // the line's physical offsets
  std::string japanese;
};

// Finds the first entry of word from its letter's slot to the end of the
// text: the viewer also finds entries filed later and those of the tail.
std::optional<FoundEntry> find_entry(std::string_view raw, const LetterIndex& index,
                                     const std::string& word) {
  DictScanner scanner(raw, index[letter_slot(static_cast<unsigned char>(word[0]))]);
  DictLine line;
  while (scanner.next(&line)) {
    if (line.is_entry && line.english == word) {
      return FoundEntry{line.start, line.end, std::string(line.japanese)};
    }
  }
  return std::nullopt;
}

}  // namespace

void trans(Video& video, ScreenConsole& con, const Failure& fail, std::string* word) {
  // Only a word that begins with a letter has a section to look in.
  if (word->empty() || letter_slot(static_cast<unsigned char>((*word)[0]) | 0x20) < 0) return;
  const std::string path = dictionary_path();
  UniqueFd dic(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  if (!dic.valid()) return fail(kDictNotOpen);
  LetterIndex index;
  switch (read_index(index_path(), &index)) {
    case IndexRead::kOk:
      break;
    case IndexRead::kMissing:
      return fail(kIndexNotOpen);
    case IndexRead::kMalformed:
      return fail(kIndexError);
  }
  lower_ascii(word);
  const std::string& str = *word;
  std::string raw;
  std::string err;
  if (!read_dictionary(dic.get(), &raw, &err))
    return fail(std::string(kDictReadError) + err + "\n");
  const std::optional<FoundEntry> line = find_entry(raw, index, str);
  const bool found = line.has_value();

  Dialogue d(video, con);
  const int entry_row = video.hiy() - 4;
  const int question_row = video.hiy() - 3;
  if (found) {
    d.erase(entry_row);
    d.entry(str, line->japanese);
    d.notice(question_row, kAskChange);
  } else {
    d.notice(entry_row, kAskRegister);
  }
  const int input_row = found ? question_row : entry_row;
  if (!d.accepts()) return d.erase(input_row);
  // Not even the word and its colon may fit on an entry line.
  if (str.size() + 1 > kMaxEntryLine) return d.notice(input_row, kWordTooLong);
  d.erase(input_row);
  const std::optional<std::string> reply = d.reply(str);
  if (!reply) return d.erase(input_row);

  RetiredLine old;
  if (found) old = RetiredLine{line->start, raw.substr(line->start, line->end - line->start)};
  const UpdateResult result =
      update_dictionary(dic.get(), path, str + ":" + *reply, found ? &old : nullptr, &err);
  if (result == UpdateResult::kFailed) return fail(std::string(kDictWriteError) + err + "\n");
  dic.reset();
  video.cursoroff();
  if (result == UpdateResult::kReplaced) {
    d.erase(question_row);
    return d.notice(entry_row, kReplacedMeanwhile);
  }
  // A registration leaves the typed line as it stands; a change shows the new entry.
  if (!found) return;
  if (result == UpdateResult::kLineChanged) {
    d.notice(question_row, kChangedMeanwhile);
  } else {
    d.erase(question_row);
  }
  d.erase(entry_row);
  con.print(kNormal);
  con.print(" ");
  d.entry(str, *reply);
}

}  // namespace kvt
