#include "view/lookup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "common/base_forms.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/letter_index.h"
#include "common/link_rule.h"
#include "common/regular_file.h"
#include "common/sjis.h"
#include "common/status.h"
#include "common/unique_fd.h"
#include "importer/import_record.h"
#include "view/candidates.h"
#include "view/console/frame.h"
#include "view/context_reading.h"
#include "view/failure.h"
#include "view/lookup_log.h"

namespace kvt {
namespace {

// The dictionary lines as a look-up opens them: erased and the entry shown in
// black on white, the question in yellow. Once the user has answered, the
// lines are erased in kNormalAttr and the prompt and notices are yellow.
constexpr uint8_t kLineAttr = kInfoAttr;
constexpr uint8_t kQuestionAttr = kHintAttr;
constexpr uint8_t kNoticeAttr = make_attr(Colour::kYellow, Colour::kBlack);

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
// " 辞書の項目が変わっていました。何も書いていません。もう一度引いてください "
constexpr std::string_view kEntryChanged =
    " \x8e\xab\x8f\x91\x82\xcc\x8d\x80\x96\xda\x82\xaa\x95\xcf\x82\xed\x82\xc1\x82\xc4\x82\xa2\x82"
    "\xdc"
    "\x82\xb5\x82\xbd\x81"
    "B\x89\xbd\x82\xe0\x8f\x91\x82\xa2\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81"
    "B\x82\xe0\x82\xa4\x88\xea\x93x\x88\xf8\x82\xa2\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2 ";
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

// " 辞書がありません: " and the dictionary's name: the viewer shows the text
// without one.
constexpr std::string_view kNoDictionary =
    " \x8e\xab\x8f\x91\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1: ";
// " 辞書ができるまで単語は引けません "
constexpr std::string_view kLookUpsWait =
    " \x8e\xab\x8f\x91\x82\xaa\x82\xc5\x82\xab\x82\xe9\x82\xdc\x82\xc5\x92P\x8c\xea\x82"
    "\xcd\x88\xf8\x82\xaf\x82\xdc\x82\xb9\x82\xf1 ";

// " （基本形）": marks the entry of a missing word's base form.
constexpr std::string_view kBaseForm = " \x81i\x8a\xee\x96{\x8c`\x81j";
// " （文脈）": marks the rendering that the word's sentence reads it in,
// beside the imported entry it differs from.
constexpr std::string_view kInContext = " \x81i\x95\xb6\x96\xac\x81j";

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

// How many of candidates, numbered from 1, fit whole on a row of cols
// columns, clear of its last cell.
size_t numbered_fit(const std::vector<std::string>& candidates, int cols) {
  size_t used = 0;
  size_t n = 0;
  for (; n < candidates.size(); ++n) {
    used += 4 + candidates[n].size();  // " 1 " and the blank behind
    if (used > static_cast<size_t>(cols - 1)) break;
  }
  return n;
}

class Dialogue {
 public:
  Dialogue(Video& video, ScreenConsole& con) : video_(video), con_(con) {}

  // Erases a dictionary line in attr and leaves the cursor at its start.
  void erase(int row, uint8_t attr) {
    video_.go_xy(0, row);
    con_.set_attr(attr);
    con_.erase_to_end();
  }
  // Asks on a dictionary line as the look-up opens.
  void question(int row, std::string_view text) {
    erase(row, kLineAttr);
    con_.print(kQuestionAttr, text);
  }
  // Tells the outcome on a dictionary line once the user has answered.
  void notice(int row, std::string_view text) {
    erase(row, kNormalAttr);
    con_.print(kNoticeAttr, text);
  }
  // Prints text from the cursor in the attribute in force, as much of it as
  // the dictionary lines hold (it may run on into the rows below, not into
  // the key help row).
  void put(std::string_view text) {
    const Screen& s = video_.screen();
    const int rows_left = video_.bottom_row() - 1 - s.cursor_y();
    const size_t room =
        rows_left > 0 ? static_cast<size_t>(rows_left * s.cols() - s.cursor_x()) : 0;
    con_.print(fit(text, room));
  }
  // Shows "word : japanese" from the cursor in the attribute in force.
  void entry(std::string_view word, std::string_view japanese) {
    put(std::string(word) + " : " + std::string(japanese));
  }
  // Asks about the word on a dictionary line: " word :" and the question.
  void named_question(int row, std::string_view word, std::string_view text) {
    erase(row, kLineAttr);
    // The question stays on its row: a word too long for the room beside it
    // is shown by its beginning. (Shift-JIS takes a column a byte.)
    const size_t room = static_cast<size_t>(video_.screen().cols()) - text.size() - 3;
    std::string shown(word);
    if (shown.size() > room) shown = shown.substr(0, room - 2) + "..";
    put(" " + shown + " :");
    con_.set_attr(kQuestionAttr);
    put(text);
  }
  // Waits for F5 (true) or F6 (false); other keys are passed over.
  bool accepts() {
    for (;;) {
      const int k = video_.keyget();
      if (k == kF5) return true;
      if (k == kF6) return false;
    }
  }
  // The candidates at a row's start as " 1 first  2 second ...", as many as
  // the row holds whole (numbered_fit).
  void numbered(const std::vector<std::string>& candidates) {
    const size_t shown = numbered_fit(candidates, video_.screen().cols());
    for (size_t n = 0; n < shown; ++n) {
      con_.print(kLabelAttr, " " + std::to_string(n + 1) + " ");
      con_.print(kNormalAttr, candidates[n] + " ");
    }
  }
  // The input prompt " word : "; the reply is typed behind it.
  void prompt(const std::string& word) {
    con_.print(kNoticeAttr, " " + word + " : ");
    con_.set_attr(kNormalAttr);
    video_.cursoron();
  }

 private:
  Video& video_;
  ScreenConsole& con_;
};

// The longest of phrases (longest first) that the dictionary raw has, and
// its entry.
std::optional<std::pair<std::string, FoundEntry>> find_phrase(
    std::string_view raw, const LetterIndex& index, const std::vector<std::string>& phrases) {
  for (const std::string& p : phrases) {
    if (std::optional<FoundEntry> found = find_from_slot(raw, index, p))
      return std::make_pair(p, std::move(*found));
  }
  return std::nullopt;
}

// The bytes of the import record beside the dictionary at dic_path; none
// when it cannot be read, since it only offers candidates.
std::string read_record(const std::string& dic_path) {
  const std::string path = record_path(dic_path);
  UniqueFd fd;
  std::string raw;
  if (!open_regular(path, O_RDONLY, &fd).ok() || !read_whole(fd.get(), path, &raw).ok()) return {};
  return raw;
}

// The diagnosis of a file under KVT that cannot be opened.
std::string not_opened(const Status& status) {
  const std::string hint = prefix_hint();
  return status.message() + (hint.empty() ? "" : " (" + hint + ")");
}

// A failure to read or write the dictionary: the message names the cause.
ViewerFailure dictionary_failure(std::string_view message, const Status& status) {
  return ViewerFailure(std::string(message) + sjis_from_os(status.cause()) + "\n",
                       status.message());
}

}  // namespace

std::string read_dictionary(int fd, const std::string& path) {
  DictionaryLock lock;
  std::string raw;
  const Status status = lock.lock(fd, LockMode::kShared) ? read_whole(fd, path, &raw)
                                                         : Status::from_errno("cannot lock", path);
  if (!status.ok()) throw dictionary_failure(kDictReadError, status);
  return raw;
}

LetterIndex read_letter_index() {
  const std::string idx_path = index_path();
  LetterIndex index;
  std::string why;
  switch (read_index(idx_path, &index, &why)) {
    case IndexRead::kOk:
      break;
    case IndexRead::kMissing:
      throw ViewerFailure(std::string(kIndexNotOpen),
                          not_opened(Status::error("cannot open", idx_path, why)));
    case IndexRead::kMalformed:
      throw ViewerFailure(std::string(kIndexError),
                          Status::error("cannot use", idx_path, why).message());
  }
  return index;
}

UniqueFd open_dictionary(int flags) {
  const std::string dic_path = dictionary_path();
  UniqueFd dic;
  Status opened;
  if ((flags & O_ACCMODE) == O_RDONLY) {
    opened = open_regular(dic_path, flags, &dic);
  } else {
    // A dictionary written in place is reached only through links that
    // another user cannot have planted.
    std::string end;
    opened = follow_links(dic_path, "cannot open", &end);
    if (opened.ok()) opened = open_regular(end, flags | O_NOFOLLOW, &dic);
    // The message names the dictionary as the user knows it.
    if (!opened.ok()) opened = Status::error(opened.action(), dic_path, opened.cause());
  }
  if (!opened.ok()) throw ViewerFailure(std::string(kDictNotOpen), not_opened(opened));
  return dic;
}

bool dictionary_missing() {
  struct stat st;
  return ::stat(dictionary_path().c_str(), &st) != 0 && errno == ENOENT;
}

void show_missing_dictionary(Video& video, ScreenConsole& con) {
  Dialogue d(video, con);
  // KVT without its trailing / is the likeliest cause.
  const std::string hint = prefix_hint();
  const std::string lines[] = {
      std::string(kNoDictionary) + sjis_from_os(dictionary_path()) + " ",
      std::string(kLookUpsWait),
      hint.empty() ? "" : " " + sjis_from_os(hint) + " ",
  };
  int row = video.bottom_row() - 4;
  for (const std::string& line : lines) {
    // Each on its row: a long name is cut at the row's end.
    d.notice(row++, fit(line, static_cast<size_t>(video.cols())));
  }
  con.set_attr(kNormalAttr);
}

void clear_dictionary_lines(Video& video, ScreenConsole& con) {
  Dialogue d(video, con);
  for (int row = video.bottom_row() - 4; row <= video.bottom_row() - 2; ++row)
    d.erase(row, kNormalAttr);
}

LookUpResult look_up_word(Video& video, ScreenConsole& con, std::string* word,
                          const LogPlace& place, const WordContext& context) {
  // Only a word that begins with a letter has a section to look in.
  if (word->empty() || letter_slot(static_cast<unsigned char>((*word)[0]) | 0x20) < 0) return {};
  const std::string dic_path = dictionary_path();
  UniqueFd dic = open_dictionary(O_RDWR);
  const std::string idx_path = index_path();
  const LetterIndex index = read_letter_index();
  lower_ascii(word);
  const std::string& str = *word;
  const std::string raw = read_dictionary(dic.get(), dic_path);
  const std::optional<FoundEntry> line = find_from_slot(raw, index, str);
  const bool found = line.has_value();
  const std::optional<std::string> in_context =
      found ? context_rendering(raw, index, str, line->japanese, context.reading) : std::nullopt;
  // A missing word whose base form the dictionary has: the base's entry is
  // shown above the question as a hint.
  std::optional<std::pair<std::string, std::string>> hint;
  if (!found) {
    for (const std::string& base : base_forms(str)) {
      if (const std::optional<FoundEntry> b = find_from_slot(raw, index, base)) {
        hint.emplace(base, b->japanese);
        break;
      }
    }
  }
  const std::optional<std::pair<std::string, FoundEntry>> phrase =
      find_phrase(raw, index, context.phrases);
  LookUpResult result;
  result.found = found;
  if (found) result.japanese = line->japanese;
  log_look_up(str, result.japanese, found, place);

  Dialogue d(video, con);
  auto entry_row = [&] { return video.bottom_row() - 4; };
  auto question_row = [&] { return video.bottom_row() - 3; };
  auto input_row = [&] { return found || hint ? question_row() : entry_row(); };
  auto third_row = [&] { return video.bottom_row() - 2; };
  bool replying = false;
  std::vector<std::string> candidates;
  // Draws the dictionary lines as they stand now: also on a new screen.
  auto paint = [&] {
    if (found) {
      d.erase(entry_row(), kLineAttr);
      d.entry(str, line->japanese);
      if (in_context) {
        con.set_attr(kQuestionAttr);
        d.put(std::string(kInContext) + *in_context);
      }
      if (!replying) d.question(question_row(), kAskChange);
    } else {
      if (hint) {
        d.erase(entry_row(), kLineAttr);
        d.entry(hint->first, hint->second);
        con.print(kQuestionAttr, kBaseForm);
      }
      if (!replying) d.named_question(input_row(), str, kAskRegister);
    }
    if (replying && !candidates.empty()) {
      d.erase(third_row(), kNormalAttr);
      d.numbered(candidates);
    } else if (phrase) {
      d.erase(third_row(), kLineAttr);
      d.entry(phrase->first, phrase->second.japanese);
    }
    if (replying) {
      d.erase(input_row(), kNormalAttr);
      d.prompt(str);
    }
  };
  // The phrase's line goes once the user has answered, whatever the answer.
  struct PhraseLineOff {
    std::function<void()> erase;
    ~PhraseLineOff() { erase(); }
  } const phrase_line_off{[&] {
    if (phrase) d.erase(third_row(), kNormalAttr);
  }};
  const Video::Layer layer(video, [&](const Screen&) {
    const uint8_t attr = con.attr();
    paint();
    con.set_attr(attr);
  });
  paint();
  if (!d.accepts()) {
    d.erase(input_row(), kNormalAttr);
    return result;
  }
  // Not even the word and its colon may fit on an entry line.
  if (str.size() + 1 > kMaxEntryLine) {
    d.notice(input_row(), kWordTooLong);
    return result;
  }
  const size_t room = kMaxEntryLine - str.size() - 1;
  candidates =
      candidate_renderings({raw, &index, read_record(dic_path), context.reading}, str,
                           found ? std::string_view(line->japanese) : std::string_view(), room);
  candidates.resize(numbered_fit(candidates, video.cols()));
  replying = true;
  paint();
  const std::optional<std::string> reply = con.gets(room, ScreenConsole::Input::kEntry, candidates);
  replying = false;
  if (!candidates.empty()) d.erase(third_row(), kNormalAttr);
  if (!reply) {
    d.erase(input_row(), kNormalAttr);
    return result;
  }

  const ShownEntry shown = found ? ShownEntry(line->japanese) : std::nullopt;
  Status status;
  const ChangeResult change =
      change_entry(dic.get(), dic_path, idx_path, str, shown, *reply, &status);
  if (change == ChangeResult::kFailed) throw dictionary_failure(kDictWriteError, status);
  dic.reset();
  video.cursoroff();
  if (change == ChangeResult::kReplaced || change == ChangeResult::kEntryChanged) {
    d.erase(question_row(), kNormalAttr);
    d.notice(entry_row(), change == ChangeResult::kReplaced ? kReplacedMeanwhile : kEntryChanged);
    return result;
  }
  result.written = true;
  log_change(str, *reply, found, place);
  // A registration leaves the typed line as it stands; a change shows the new entry.
  if (!found) return result;
  d.erase(question_row(), kNormalAttr);
  d.erase(entry_row(), kNormalAttr);
  con.print(" ");
  d.entry(str, *reply);
  return result;
}

}  // namespace kvt
