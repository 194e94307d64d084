#include "view/browser.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/log_sentence.h"
#include "common/sjis.h"
#include "view/console/frame.h"
#include "view/console/row_output.h"
#include "view/phrase_run.h"

namespace kvt {
namespace {

constexpr uint8_t kTextAttr = kNormalAttr;
// A word that the dictionary lacks, while unknown words are marked.
constexpr uint8_t kUnknownAttr = make_attr(Colour::kCyan, Colour::kBlack);
// The text that a search found.
constexpr uint8_t kMatchAttr = make_attr(Colour::kBlack, Colour::kYellow);
// The words selected as a phrase.
constexpr uint8_t kPhraseAttr = make_attr(Colour::kBlack, Colour::kCyan);
// The glosses under their words while the gloss line is on.
constexpr uint8_t kGlossAttr = make_attr(Colour::kGreen, Colour::kBlack);
// Prompts and messages on the bottom row.
constexpr uint8_t kPromptAttr = make_attr(Colour::kYellow, Colour::kBlack);
// The furthest the text can be shifted left.
constexpr int kMaxShift = -255;
// The longest text searched for: with the prompt before it, it stays clear of
// the bottom row's last cell, where console output would scroll the screen.
constexpr size_t kMaxPattern = 76;
// The most digits of a line number.
constexpr size_t kMaxDigits = 12;

constexpr char kCtrlZ = 0x1A;
constexpr unsigned char kScanHome = 0x47;
constexpr unsigned char kScanEnd = 0x4F;
constexpr unsigned char kScanShiftTab = 0x0F;

// " 見つかりません: "
constexpr std::string_view kNotFound =
    " \x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1: ";
// " 未登録語はありません "
constexpr std::string_view kNoUnknown =
    " \x96\xa2\x93o\x98^\x8c\xea\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1 ";
// " 未登録語を数えています。少し待ってからもう一度 "
constexpr std::string_view kStillCounting =
    " \x96\xa2\x93o\x98^\x8c\xea\x82\xf0\x90\x94\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81"
    "B\x8f\xad\x82\xb5\x91\xd2\x82\xc1\x82\xc4\x82\xa9\x82\xe7\x82\xe0\x82\xa4\x88\xea\x93x ";
// How many lines Tab looks at while the census is not done yet.
constexpr long long kLinesBeforeCensus = 50000;
// " 行を数えています… "
constexpr std::string_view kCounting =
    " \x8ds\x82\xf0\x90\x94\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x63 ";
// "-行へ"
constexpr std::string_view kToLine = "-\x8ds\x82\xd6";
// "未登録"
constexpr std::string_view kUnknownLabel = "\x96\xa2\x93o\x98^";
// The bottom row while words are selected as a phrase: " 句: " before them,
// "  p-次の語 Enter-引く Esc-やめる" behind them.
constexpr std::string_view kPhraseLabel = " \x8b\xe5: ";
constexpr std::string_view kPhraseKeys =
    "  p-\x8e\x9f\x82\xcc\x8c\xea Enter-\x88\xf8\x82\xad Esc-\x82\xe2\x82\xdf\x82\xe9";
constexpr char kEscape = 0x1B;

// The keys of the bottom row: what the viewer offers beyond the keys of the
// key help row above it.
struct KeyHelp {
  std::string_view key;
  std::string_view what;
};
constexpr KeyHelp kMoreKeys[] = {
    {" Home/g", "-\x90\xe6\x93\xaa"},         // "-先頭"
    {" End/G", "-\x96\x96\x94\xf6"},          // "-末尾"
    {" 12g", "-\x8ds\x82\xd6"},               // "-行へ"
    {" /", "-\x8c\x9f\x8d\xf5"},              // "-検索"
    {" \\", "-\x8bt\x8c\x9f\x8d\xf5"},        // "-逆検索"
    {" n/N", "-\x8e\x9f/\x91O"},              // "-次/前"
    {" Tab", "-\x96\xa2\x93o\x98^\x8c\xea"},  // "-未登録語"
    {" u",
     "-\x90"
     "F"},  // "-色"
};

// The messages of k: the word is known now, or no longer known.
constexpr std::string_view kNowKnown =
    "\x8a\xf9\x92\x6d\x8c\xea\x82\xc9\x82\xb5\x82\xdc\x82\xb5\x82\xbd: ";  // "既知語にしました: "
constexpr std::string_view kNoLongerKnown =
    "\x8a\xf9\x92\x6d\x8c\xea\x82\xa9\x82\xe7\x8a\x4f\x82\xb5\x82\xdc\x82\xb5\x82\xbd: ";  // "既知語から外しました:
                                                                                           // "

// The key help row while the viewer runs: blanked in white on white, the keys
// in red, what they do in black.
constexpr uint8_t kHelpRowAttr = make_attr(Colour::kWhite, Colour::kWhite);

// The gloss line's key on the key help row while the gloss line is on, in
// the columns that the start-up and the normal form leave blank.
constexpr int kGlossKeyColumn = 75;
constexpr std::string_view kGlossKey = " r";
constexpr std::string_view kGlossWhat = "-\x96\xf3";  // "-訳"

// The key help row while a word is looked up.
void lookup_help(Video& video, ScreenConsole& con) {
  const int row = video.bottom_row() - 1;
  bar(video, con, row, kHelpRowAttr);
  video.go_xy(15, row);
  con.print(kLabelAttr, " F5");
  con.print(kInfoAttr, "-\x93\x6f\x98\x5e/\x95\xcf\x8d\x58");  // "-登録/変更"
  video.go_xy(32, row);
  con.print(kLabelAttr, " F6");
  con.print(kInfoAttr, "-\x93\x6f\x98\x5e/\x95\xcf\x8d\x58\x82\xb9\x82\xb8");  // "-登録/変更せず"
}

// The key help row from the first look-up on.
void normal_help(Video& video, ScreenConsole& con) {
  // " （ｶ-ｿﾙを英単語の先頭に置いて）＝＞"
  help_row(video, con,
           {video.bottom_row() - 1, kHelpRowAttr, 1, kLabelAttr,
            " \x81\x69\xb6\x2d\xbf\xd9\x82\xf0\x89\x70\x92\x50\x8c\xea\x82\xcc\x90\xe6\x93\xaa\x82"
            "\xc9\x92\x75\x82\xa2\x82\xc4\x81\x6a\x81\x81\x81\x84",
            56, " Enter"});
}

// The offset of the first occurrence of pattern in line at or behind from
// that starts a character, or npos.
size_t find_forward(std::string_view line, std::string_view pattern, size_t from) {
  for (size_t at = line.find(pattern, from); at != std::string_view::npos;
       at = line.find(pattern, at + 1)) {
    if (starts_character(line, at)) return at;
  }
  return std::string_view::npos;
}

// The offset of the last occurrence of pattern in line before before that
// starts a character, or npos.
size_t find_backward(std::string_view line, std::string_view pattern, size_t before) {
  if (before == 0) return std::string_view::npos;
  for (size_t at = line.rfind(pattern, before - 1); at != std::string_view::npos;
       at = at == 0 ? std::string_view::npos : line.rfind(pattern, at - 1)) {
    if (starts_character(line, at)) return at;
  }
  return std::string_view::npos;
}

class Browser {
 public:
  Browser(Video& video, ScreenConsole& con, Text& text, const BrowseSources& sources)
      : video_(video), con_(con), text_(text), sources_(sources) {}

  void run();

 private:
  enum class Help { kStartUp, kLookUp, kNormal };
  enum class Bottom { kKeys, kMessage, kPrompt };
  struct Match {
    long long line = -1;
    size_t at = 0;
    size_t length = 0;
  };

  // The rows that a shown line takes: two while the gloss line is on.
  int step() const { return glossing_ ? 2 : 1; }
  int window_rows() const { return video_.bottom_row() - 7; }
  // The lines that the window holds; at least one.
  int page() const { return std::max(1, window_rows() / step()); }
  long long cursor_line() const { return start_line_ + (cursor_y_ - 2) / step(); }
  // The row that shows line i, which may lie outside the window.
  int row_of(long long i) const { return static_cast<int>(2 + (i - start_line_) * step()); }
  // The byte of the shown line under the cursor.
  long long cursor_at();
  // The column (before the shift) where the byte at of line i is shown.
  long long column_of(long long i, size_t at);
  // Line i laid out with its glosses, kept while it is likely to be shown.
  const GlossedLine& glossed(long long i);

  // The lines are counted while the browser runs: these wait for the count
  // only as far as their answer needs it, and say so on the bottom row
  // meanwhile.
  bool exists(long long i);
  // min(n, the number of lines).
  long long lines_up_to(long long n) { return n <= 0 || exists(n - 1) ? n : line_all(); }
  long long line_all();
  // Shows the note on the bottom row while the count is waited for; the row
  // is as before once it returns.
  template <typename Wait>
  auto await_count(Wait wait);

  void draw(long long i, int row);
  void draw_window() {
    for (long long i = start_line_; i <= end_line_; ++i) draw(i, row_of(i));
  }
  // Blanks the window and draws it: the window shows other lines.
  void redraw_window() {
    video_.scroll(Video::Scroll::kUp, window_rows());
    draw_window();
  }
  void blank_row(int row);
  // Blanks the window's rows below its last line's, which a scroll down may
  // have filled while the gloss line is on.
  void blank_spare_rows();
  void counter();
  void counter_number();
  // The counter again, where the count has grown or the census has ended
  // since it was drawn; the cursor and the attribute stay as they were.
  void refresh_counter();
  bool idle();
  int number_width() const;
  // The number the title row gives line i (from 0): i + 1, or 0 once the
  // count has found no line, so that an empty text reads "line 0 / 0".
  long long line_number(long long i) const { return shown_final_ && shown_count_ == 0 ? 0 : i + 1; }
  void bottom_row();
  void message(std::string text);
  void paint(const Screen& before);
  // The key help row in its present form.
  void help_row_now();
  void gloss_key_help();

  // The keys that have a key code.
  void down();
  void up();
  void page_down();
  void page_up();
  void left();
  void right();
  void look_up();
  // Hands word, standing at place, to the look-up and shows the text again.
  void look_up_as(std::string word, const WordPlace& place);
  // The sentence around word w of line i (sentence_around).
  std::string sentence(long long i, const EnglishWord& w);
  // The whole word under the cursor, as look_up() takes it; empty when none.
  std::string word_under_cursor();
  // The place among the words of the cursor's line of the word under the
  // cursor, if any.
  std::optional<size_t> word_index_under_cursor();
  // The run of joinable words around word k of line i (word_run).
  WordRun run_around(long long i, size_t k);

  // The selection of a phrase word by word: false when k is no key of it
  // and leaves the selection, which any such key forgets.
  bool select_phrase(const Key& k);
  void show_selection();
  void end_selection();

  // The keys beyond them; false when k is none of them.
  bool more(const Key& k);
  void go_to(long long line, std::optional<size_t> at = std::nullopt);
  // Brings column want (before the shift) into view with the least shift and
  // puts the cursor there; whether the shift changed.
  bool show_column(long long want);
  void end();
  void search(bool forward, bool ask);
  void next_unknown(bool forward);
  void toggle_unknown();
  void toggle_gloss();
  void read_known();
  void count_unknown_words();
  // Whether a word of the text is marked unknown: neither the dictionary
  // nor the reader knows it.
  bool unknown(std::string_view word) const { return !known_.knows(word) && !reader_.knows(word); }
  // k: the word under the cursor known, or no longer known.
  void toggle_known();

  Video& video_;
  ScreenConsole& con_;
  Text& text_;
  const BrowseSources& sources_;
  // The line count and whether it was final when the counter showed it.
  long long shown_count_ = -1;
  bool shown_final_ = false;
  long long start_line_ = 0;
  long long end_line_ = -1;
  int cursor_x_ = 0;
  int cursor_y_ = 2;
  int hx_ = 0;
  Help help_ = Help::kStartUp;

  Bottom bottom_ = Bottom::kKeys;
  std::string message_;
  char prompt_ = '/';
  std::string number_;  // the digits of a line number being typed

  std::string pattern_;  // the last text searched for
  bool forward_ = true;
  Match match_;

  bool marking_ = false;          // unknown words are drawn in their colour
  bool awaiting_census_ = false;  // the count of unknown words comes with the census
  bool known_read_ = false;
  KnownWords known_;
  KnownWordList reader_;  // the words the reader knows, read with known_
  std::optional<UnknownCount> unknown_;

  // The words selected as a phrase: count words of run from its cursor word.
  struct Selection {
    WordRun run;
    size_t count = 0;
  };
  std::optional<Selection> selection_;

  bool glossing_ = false;  // each shown line has its gloss line under it
  std::unordered_map<long long, GlossedLine> glossed_;
};

template <typename Wait>
auto Browser::await_count(Wait wait) {
  const Bottom bottom = bottom_;
  std::string shown = std::move(message_);
  message(std::string(kCounting));
  video_.refresh();
  const auto answer = wait();
  message_ = std::move(shown);
  bottom_ = bottom;
  bottom_row();
  return answer;
}

bool Browser::exists(long long i) {
  if (i < 0) return false;
  const auto n = static_cast<size_t>(i);
  if (n < text_.known() || text_.counted()) return text_.has(n);
  return await_count([&] { return text_.has(n); });
}

long long Browser::line_all() {
  if (text_.counted()) return static_cast<long long>(text_.size());
  return await_count([&] { return static_cast<long long>(text_.size()); });
}

void Browser::draw(long long i, int row) {
  Screen& screen = *video_.dosv_getvramadr();
  // The glossed line and the words first: the line read for them leaves the
  // shown line alone.
  const GlossedLine* glossed_line = glossing_ ? &glossed(i) : nullptr;
  const std::vector<EnglishWord> words =
      marking_ ? text_.words(static_cast<size_t>(i)) : std::vector<EnglishWord>();
  const std::string_view line = text_.line(static_cast<size_t>(i));
  if (glossed_line != nullptr) {
    dosv_putstr(screen, hx_, row, glossed_line->text(), kTextAttr);
    // The gloss row is drawn whole: a shorter gloss line leaves no old cell.
    if (row + 1 <= video_.bottom_row() - 6) {
      blank_row(row + 1);
      dosv_putstr(screen, hx_, row + 1, glossed_line->glosses(), kGlossAttr);
    }
  } else {
    dosv_putstr(screen, hx_, row, line, kTextAttr);
  }
  auto column = [&](size_t at) {
    return static_cast<long long>(glossed_line != nullptr ? glossed_line->column_of(at) : at);
  };
  auto mark = [&](size_t at, size_t length, uint8_t attr) {
    for (size_t k = 0; k < length; ++k) {
      const long long x = column(at + k) + hx_;
      if (x < 0 || x >= screen.cols()) continue;
      Cell c = screen.at(static_cast<int>(x), row);
      c.attr = attr;
      screen.put(static_cast<int>(x), row, c);
    }
  };
  if (marking_) {
    for (const EnglishWord& w : words) {
      if (!w.glued && unknown(line.substr(w.at, w.length))) mark(w.at, w.length, kUnknownAttr);
    }
  }
  if (match_.line == i) mark(match_.at, match_.length, kMatchAttr);
  if (selection_) {
    const std::vector<RunWord>& w = selection_->run.words;
    for (size_t n = selection_->run.cursor; n < selection_->run.cursor + selection_->count; ++n) {
      if (w[n].line == i) mark(w[n].at, w[n].length, kPhraseAttr);
    }
  }
}

long long Browser::cursor_at() {
  const long long column = cursor_x_ - hx_;
  if (!glossing_ || !exists(cursor_line())) return column;
  return static_cast<long long>(glossed(cursor_line()).offset_at(static_cast<size_t>(column)));
}

long long Browser::column_of(long long i, size_t at) {
  return static_cast<long long>(glossing_ ? glossed(i).column_of(at) : at);
}

const GlossedLine& Browser::glossed(long long i) {
  if (const auto found = glossed_.find(i); found != glossed_.end()) return found->second;
  // The lines of a few pages are kept: those scrolled out of them are laid out anew.
  if (glossed_.size() > 4 * static_cast<size_t>(window_rows())) glossed_.clear();
  const auto n = static_cast<size_t>(i);
  const std::vector<EnglishWord> words = text_.words(n);
  const std::string_view line = text_.line(n);
  const std::vector<std::pair<size_t, char>> readings =
      sources_.line_readings ? sources_.line_readings(line)
                             : std::vector<std::pair<size_t, char>>();
  // A word (not a phrase) takes the sense its place in the line reads.
  const GlossOf known = [this, line, &readings](std::string_view unit) {
    if (unit.find(' ') != std::string_view::npos) return known_.gloss(unit);
    std::optional<char> reading;
    const auto at = static_cast<size_t>(unit.data() - line.data());
    for (const auto& [offset, letter] : readings) {
      if (offset == at) reading = letter;
    }
    return known_.gloss_in_context(unit, reading);
  };
  const ReaderKnows reader = [this](std::string_view word) { return reader_.knows(word); };
  const GlossedLine laid(line, words, sources_.gloss_of ? sources_.gloss_of : known,
                         sources_.reader_knows ? sources_.reader_knows : reader,
                         static_cast<size_t>(video_.cols() - kMaxShift));
  return glossed_.emplace(i, laid).first->second;
}

void Browser::blank_row(int row) {
  Screen& screen = video_.screen();
  for (int x = 0; x < screen.cols(); ++x) screen.put(x, row, Cell{' ', kNormalAttr});
}

void Browser::blank_spare_rows() {
  for (int row = 2 + page() * step(); row <= video_.bottom_row() - 6; ++row) blank_row(row);
}

// The columns of the line numbers on the title row: four, or as many as the
// line count has digits, so that a longer number never runs into the count.
int Browser::number_width() const {
  return std::max(4, static_cast<int>(std::to_string(shown_count_).size()));
}

void Browser::counter() {
  // While the count goes on, the lines counted so far and a "+".
  shown_final_ = text_.counted();
  shown_count_ = static_cast<long long>(text_.known());
  const int w = number_width();
  video_.go_xy(50, 0);
  con_.print(kLabelAttr, " line ");
  con_.print(kInfoAttr, strprintf("%*lld", w, line_number(start_line_)));
  con_.print(kLabelAttr,
             strprintf(" / %*lld%c            ", w, shown_count_, shown_final_ ? ' ' : '+'));
  // The blanks above end behind where the unknown words' count could reach
  // on a wider row.
  Screen& screen = video_.screen();
  for (int x = 72 + 2 * w; x < screen.cols(); ++x) screen.put(x, 0, Cell{' ', kInfoAttr});
  if (marking_ && sources_.census != nullptr) {
    // Behind the line count and one blank, within the row: the cell behind
    // the count holds its "+" while the count goes on.
    const int x = 59 + 2 * w + 2;
    const std::string number = unknown_ ? strprintf(" %zu", unknown_->words) : std::string(" ...");
    const std::string label = std::string(kUnknownLabel);
    const int room = video_.cols() - x;
    if (room > 0) {
      video_.go_xy(x, 0);
      const std::string all = label + number;
      const size_t fits = std::min(all.size(), static_cast<size_t>(room));
      // The label's characters are double-byte: a cut one is left out whole.
      const size_t label_fits = std::min(fits, label.size()) / 2 * 2;
      con_.print(kLabelAttr, std::string_view(all).substr(0, label_fits));
      if (fits > label.size())
        con_.print(kInfoAttr, std::string_view(all).substr(label.size(), fits - label.size()));
    }
  }
  con_.set_attr(kNormalAttr);
}

void Browser::refresh_counter() {
  const int x = video_.screen().cursor_x();
  const int y = video_.screen().cursor_y();
  const uint8_t attr = con_.attr();
  counter();
  counter_number();
  con_.set_attr(attr);
  video_.go_xy(x, y);
}

// The work while no key comes: the line count as it grows, the count of
// unknown words when the census ends. False when nothing is left to wait for.
bool Browser::idle() {
  bool changed =
      shown_count_ != static_cast<long long>(text_.known()) || shown_final_ != text_.counted();
  if (awaiting_census_ && sources_.census->done()) {
    awaiting_census_ = false;
    count_unknown_words();
    changed = changed || marking_;
  }
  if (changed) refresh_counter();
  return awaiting_census_ || !text_.counted();
}

void Browser::counter_number() {
  video_.go_xy(56, 0);
  con_.print(kInfoAttr, strprintf("%*lld", number_width(), line_number(cursor_line())));
  con_.set_attr(kNormalAttr);
}

// The bottom row: the keys beyond the key help row, a message, or a prompt
// (the cursor is left behind it).
void Browser::bottom_row() {
  const int row = video_.bottom_row();
  const Screen& s = video_.screen();
  const int x = s.cursor_x();
  const int y = s.cursor_y();
  const uint8_t attr = con_.attr();
  switch (bottom_) {
    case Bottom::kKeys: {
      // Written cell by cell: console output in the last cell of the bottom
      // row would scroll the screen.
      Screen& screen = video_.screen();
      int at = 0;
      auto put = [&](std::string_view text, uint8_t a) {
        for (const char c : text) screen.put(at++, row, Cell{static_cast<uint8_t>(c), a});
      };
      put(std::string(static_cast<size_t>(screen.cols()), ' '), kHelpRowAttr);
      at = 0;
      if (!number_.empty()) {
        put(" " + number_ + "g", kLabelAttr);
        put(kToLine, kInfoAttr);
        break;
      }
      for (const KeyHelp& k : kMoreKeys) {
        put(k.key, kLabelAttr);
        put(k.what, kInfoAttr);
      }
      break;
    }
    case Bottom::kMessage:
      video_.go_xy(0, row);
      con_.set_attr(kNormalAttr);
      con_.erase_to_end();
      con_.print(kPromptAttr, std::string_view(message_).substr(
                                  0, std::min(message_.size(), static_cast<size_t>(s.cols() - 1))));
      break;
    case Bottom::kPrompt:
      video_.go_xy(0, row);
      con_.set_attr(kNormalAttr);
      con_.erase_to_end();
      con_.print(kPromptAttr, std::string(1, prompt_));
      con_.set_attr(kNormalAttr);
      return;
  }
  con_.set_attr(attr);
  video_.go_xy(x, y);
}

void Browser::message(std::string text) {
  message_ = std::move(text);
  bottom_ = Bottom::kMessage;
  bottom_row();
}

void Browser::paint(const Screen& before) {
  // The cursor keeps its place in the text: its line stays in the window,
  // its column on the screen.
  const long long line = cursor_line();
  // The gloss lines were laid out as far as the old width shows them.
  glossed_.clear();
  if (line - start_line_ >= page()) start_line_ = line - page() + 1;
  end_line_ = lines_up_to(start_line_ + page()) - 1;
  cursor_y_ = row_of(line);
  if (cursor_x_ > video_.cols() - 2) {
    const int at = cursor_x_ - hx_;
    hx_ = std::max(kMaxShift, hx_ - (cursor_x_ - (video_.cols() - 2)));
    cursor_x_ = std::min(at + hx_, video_.cols() - 1);
  }
  counter();
  counter_number();
  draw_window();
  if (help_ == Help::kLookUp) lookup_help(video_, con_);
  if (help_ == Help::kNormal) normal_help(video_, con_);
  if (help_ != Help::kLookUp) gloss_key_help();
  // The dictionary lines keep what they showed.
  Screen& s = video_.screen();
  if (before.rows() >= kMinRows) {
    for (int k = 4; k >= 2; --k) {
      for (int x = 0; x < std::min(before.cols(), s.cols()); ++x)
        s.put(x, video_.bottom_row() - k, before.at(x, before.rows() - 1 - k));
    }
  }
  con_.set_attr(kNormalAttr);
  video_.go_xy(cursor_x_, cursor_y_);
  bottom_row();
}

void Browser::help_row_now() {
  switch (help_) {
    case Help::kStartUp:
      start_up_help(video_, con_);
      break;
    case Help::kLookUp:
      lookup_help(video_, con_);
      break;
    case Help::kNormal:
      normal_help(video_, con_);
      break;
  }
  gloss_key_help();
}

void Browser::gloss_key_help() {
  if (!glossing_) return;
  video_.go_xy(kGlossKeyColumn, video_.bottom_row() - 1);
  con_.print(kLabelAttr, kGlossKey);
  con_.print(kInfoAttr, kGlossWhat);
  con_.set_attr(kNormalAttr);
}

void Browser::down() {
  if (cursor_line() - start_line_ < page() - 1 && exists(cursor_line() + 1)) {
    cursor_y_ += step();
  } else if (exists(end_line_ + 1)) {
    ++start_line_;
    ++end_line_;
    video_.scroll(Video::Scroll::kUp, step());
    draw(end_line_, row_of(end_line_));
  }
}

void Browser::up() {
  if (cursor_y_ > 2) {
    cursor_y_ -= step();
  } else if (start_line_ > 0) {
    --start_line_;
    if (exists(start_line_ + page())) --end_line_;
    video_.scroll(Video::Scroll::kDown, step());
    blank_spare_rows();
    draw(start_line_, 2);
  }
}

void Browser::page_down() {
  if (!exists(start_line_ + page())) return;
  start_line_ += page();
  if (exists(start_line_ + page() - 1)) {
    end_line_ = start_line_ + page() - 1;
  } else {
    end_line_ = line_all() - 1;
    cursor_y_ = row_of(end_line_);
  }
  redraw_window();
}

void Browser::page_up() {
  if (start_line_ <= 0) return;
  start_line_ = std::max<long long>(start_line_ - page(), 0LL);
  end_line_ = start_line_ + page() - 1;
  video_.scroll(Video::Scroll::kDown, window_rows());
  draw_window();
}

void Browser::left() {
  if (cursor_x_ > 0) --cursor_x_;
  if (cursor_x_ == 0 && hx_ < 0) {
    ++hx_;
    draw_window();
    video_.go_xy(cursor_x_, cursor_y_);
  }
}

void Browser::right() {
  if (cursor_x_ < video_.cols() - 1) ++cursor_x_;
  if (cursor_x_ == video_.cols() - 1 && hx_ > kMaxShift) {
    --hx_;
    draw_window();
    video_.go_xy(cursor_x_, cursor_y_);
  }
}

// The whole word under the cursor, from its first letter (which the left
// edge may hide) to its last (which the right edge may hide), as the text
// line holds it. A glued word is taken by its rest, as the converter's other
// formats take it.
std::string Browser::word_under_cursor() {
  const std::optional<size_t> k = word_index_under_cursor();
  if (!k) return std::string();
  const auto i = static_cast<size_t>(cursor_line());
  const EnglishWord w = text_.words(i)[*k];
  return std::string(text_.line(i).substr(w.at, std::min(w.length, kMaxWord)));
}

void Browser::look_up() {
  const std::string word = word_under_cursor();
  WordPlace place{cursor_line() + 1, {}, {}, {}};
  if (const std::optional<size_t> k = word_index_under_cursor()) {
    const EnglishWord w = text_.words(static_cast<size_t>(cursor_line()))[*k];
    place.sentence = sentence(cursor_line(), w);
    place.phrases = covering_phrases(run_around(cursor_line(), *k));
    if (sources_.reading_of) place.reading = sources_.reading_of(word, place.sentence);
  }
  look_up_as(word, place);
}

void Browser::look_up_as(std::string word, const WordPlace& place) {
  help_ = Help::kLookUp;
  lookup_help(video_, con_);
  video_.go_xy(cursor_x_, cursor_y_);
  const bool written = sources_.look_up_word(&word, place);
  help_ = Help::kNormal;
  normal_help(video_, con_);
  gloss_key_help();
  if (written && known_read_) {
    read_known();
    counter();
    draw_window();
  }
  video_.go_xy(cursor_x_, cursor_y_);
  video_.cursoron();
}

std::optional<size_t> Browser::word_index_under_cursor() {
  if (!exists(cursor_line())) return std::nullopt;
  const long long at = cursor_at();
  const std::vector<EnglishWord> words = text_.words(static_cast<size_t>(cursor_line()));
  const std::string_view line = text_.line(static_cast<size_t>(cursor_line()));
  if (at < 0 || static_cast<size_t>(at) >= line.size()) return std::nullopt;
  std::optional<size_t> under;
  for (size_t k = 0; k < words.size(); ++k) {
    const EnglishWord& w = words[k];
    if (w.at <= static_cast<size_t>(at) && static_cast<size_t>(at) < w.at + w.length) under = k;
  }
  return under;
}

WordRun Browser::run_around(long long i, size_t k) {
  const WordedLineAt line_at = [this](long long n) -> std::optional<WordedLine> {
    if (!exists(n)) return std::nullopt;
    const auto at = static_cast<size_t>(n);
    std::vector<EnglishWord> words = text_.words(at);
    return WordedLine{std::string(text_.line(at)), std::move(words)};
  };
  return word_run(line_at, i, k);
}

bool Browser::select_phrase(const Key& k) {
  const bool extend = k.typed && k.dos == "p";
  if (!selection_) {
    if (!extend) return false;
    if (const std::optional<size_t> under = word_index_under_cursor()) {
      selection_ = Selection{run_around(cursor_line(), *under), 1};
      if (selection_->run.cursor + 1 < selection_->run.words.size()) selection_->count = 2;
      show_selection();
    }
    return true;
  }
  if (extend) {
    const Selection& sel = *selection_;
    if (sel.count < kLongestPhrase && sel.run.cursor + sel.count < sel.run.words.size())
      ++selection_->count;
    show_selection();
    return true;
  }
  const Selection sel = *selection_;
  end_selection();
  if (k.dos == "\r" && !k.typed) {
    const RunWord& first = sel.run.words[sel.run.cursor];
    const std::string phrase = sel.run.joined(sel.run.cursor, sel.count);
    WordPlace place{
        first.line + 1, sentence(first.line, EnglishWord{first.at, first.length, false}), {}, {}};
    look_up_as(phrase, place);
    return true;
  }
  return !k.typed && k.dos == std::string(1, kEscape);
}

void Browser::show_selection() {
  draw_window();
  const Selection& sel = *selection_;
  message(std::string(kPhraseLabel) + sel.run.joined(sel.run.cursor, sel.count) +
          std::string(kPhraseKeys));
}

void Browser::end_selection() {
  selection_.reset();
  draw_window();
}

std::string Browser::sentence(long long i, const EnglishWord& w) {
  const LineAt line_at = [this](long long k) -> std::optional<std::string> {
    if (!exists(k)) return std::nullopt;
    return std::string(text_.line(static_cast<size_t>(k)));
  };
  return sentence_around(line_at, i, w.at, w.length);
}

void Browser::go_to(long long line, std::optional<size_t> at) {
  if (!exists(0)) return;
  if (line < 0) {
    line = 0;
  } else if (!exists(line)) {
    line = line_all() - 1;
  }
  bool moved = at && show_column(column_of(line, *at));
  if (line < start_line_ || line > end_line_) {
    // The line on top, unless the text ends within the page.
    start_line_ = exists(line + page() - 1) ? line : std::max(0LL, line_all() - page());
    end_line_ = lines_up_to(start_line_ + page()) - 1;
    moved = true;
  }
  cursor_y_ = row_of(line);
  if (moved) {
    redraw_window();
  } else {
    draw_window();
  }
}

bool Browser::show_column(long long want) {
  int shift = hx_;
  if (want + shift < 0 || want + shift > video_.cols() - 2) {
    shift = want <= video_.cols() - 2
                ? 0
                : static_cast<int>(std::max<long long>(kMaxShift, video_.cols() - 2 - want));
  }
  const bool moved = shift != hx_;
  hx_ = shift;
  cursor_x_ = static_cast<int>(std::min<long long>(want + hx_, video_.cols() - 1));
  return moved;
}

void Browser::end() {
  // The last page waits for the count to end.
  const long long all = line_all();
  if (all == 0) return;
  start_line_ = std::max(0LL, all - page());
  end_line_ = all - 1;
  cursor_y_ = row_of(end_line_);
  redraw_window();
}

void Browser::search(bool forward, bool ask) {
  if (ask) {
    prompt_ = forward ? '/' : '\\';
    bottom_ = Bottom::kPrompt;
    bottom_row();
    video_.cursoron();
    const std::optional<std::string> typed = con_.gets(kMaxPattern, ScreenConsole::Input::kSearch);
    bottom_ = Bottom::kKeys;
    bottom_row();
    video_.go_xy(cursor_x_, cursor_y_);
    if (!typed) return;
    if (!typed->empty()) pattern_ = *typed;
    forward_ = forward;
  }
  if (pattern_.empty() || !exists(0)) return;
  // The raw lines are searched: the pattern in the text's encoding.
  const std::string pattern = text_.encode(pattern_);
  const long long from = cursor_line();
  const long long at = std::max(0LL, cursor_at());
  for (long long i = from; !pattern.empty() && exists(i); i += forward ? 1 : -1) {
    const auto n = static_cast<size_t>(i);
    const std::string_view raw = text_.raw(n);
    size_t found = std::string_view::npos;
    if (!text_.recoded()) {
      found = forward
                  ? find_forward(raw, pattern, i == from ? static_cast<size_t>(at) + 1 : 0)
                  : find_backward(raw, pattern, i == from ? static_cast<size_t>(at) : raw.size());
    } else {
      // Offsets of the raw line; in the cursor's line only a match behind
      // (before) the cursor's shown offset counts.
      for (size_t r = forward ? raw.find(pattern) : raw.rfind(pattern); r != std::string_view::npos;
           r = forward ? raw.find(pattern, r + 1)
                       : (r == 0 ? std::string_view::npos : raw.rfind(pattern, r - 1))) {
        const auto shown = static_cast<long long>(text_.shown_size(raw.substr(0, r), n == 0));
        if (i != from || (forward ? shown > at : shown < at)) {
          found = static_cast<size_t>(shown);
          break;
        }
      }
    }
    if (found != std::string_view::npos) {
      match_ = Match{i, found, pattern_.size()};
      go_to(i, found);
      return;
    }
  }
  message(std::string(kNotFound) + pattern_);
}

void Browser::read_known() {
  sources_.read_known(&known_);
  reader_ = KnownWordList();
  if (sources_.read_reader) sources_.read_reader(&reader_);
  known_read_ = true;
  glossed_.clear();
  count_unknown_words();
}

void Browser::count_unknown_words() {
  if (sources_.census != nullptr && sources_.census->done())
    unknown_ = count_unknown(*sources_.census, known_, &reader_);
}

void Browser::toggle_known() {
  const std::string word = word_under_cursor();
  if (word.empty() || !sources_.mark_known) return;
  bool known = false;
  const Status marked = sources_.mark_known(word, &known);
  if (!marked.ok()) return message(marked.message());
  if (known_read_) {
    reader_ = KnownWordList();
    sources_.read_reader(&reader_);
    glossed_.clear();
    count_unknown_words();
    counter();
    draw_window();
  }
  message(std::string(known ? kNowKnown : kNoLongerKnown) + word);
  video_.go_xy(cursor_x_, cursor_y_);
}

void Browser::toggle_unknown() {
  if (!known_read_) read_known();
  marking_ = !marking_;
  counter();
  draw_window();
  if (marking_ && !unknown_ && sources_.census != nullptr) {
    // The count comes when the census is done, whatever the user is doing
    // meanwhile.
    awaiting_census_ = true;
    video_.set_idle([this] { return idle(); });
  }
}

void Browser::toggle_gloss() {
  if (!known_read_) read_known();
  // The cursor keeps its line and the byte under it.
  const long long line = cursor_line();
  const bool shown = exists(line);
  const long long at = shown ? cursor_at() : 0;
  glossing_ = !glossing_;
  glossed_.clear();
  if (line - start_line_ >= page()) start_line_ = line - page() + 1;
  end_line_ = lines_up_to(start_line_ + page()) - 1;
  cursor_y_ = row_of(line);
  if (shown) show_column(column_of(line, static_cast<size_t>(at)));
  redraw_window();
  help_row_now();
}

void Browser::next_unknown(bool forward) {
  if (!known_read_) read_known();
  if (!exists(0)) return;
  if (!unknown_) count_unknown_words();
  const long long from = cursor_line();
  const long long at = cursor_at();
  for (long long i = from; exists(i); i += forward ? 1 : -1) {
    // Until the census is done every line is looked at, but not too many
    // for one key.
    if (!unknown_ && sources_.census != nullptr && std::abs(i - from) > kLinesBeforeCensus)
      return message(std::string(kStillCounting));
    // Blocks of lines without an unknown word are passed over.
    const size_t block = static_cast<size_t>(i) / WordCensus::kBlockLines;
    if (unknown_ && (block >= unknown_->blocks.size() || !unknown_->blocks[block])) {
      if (forward) {
        i = static_cast<long long>((block + 1) * WordCensus::kBlockLines) - 1;
      } else {
        i = static_cast<long long>(block) * static_cast<long long>(WordCensus::kBlockLines);
      }
      continue;
    }
    const std::vector<EnglishWord> words = text_.words(static_cast<size_t>(i));
    const std::string_view line = text_.line(static_cast<size_t>(i));
    std::optional<size_t> found;
    for (const EnglishWord& w : words) {
      const auto start = static_cast<long long>(w.at);
      if (w.glued || (i == from && (forward ? start <= at : start >= at))) continue;
      if ((forward && found) || !unknown(line.substr(w.at, w.length))) continue;
      found = w.at;
    }
    if (found) {
      go_to(i, *found);
      return;
    }
  }
  message(std::string(kNoUnknown));
}

bool Browser::more(const Key& k) {
  const std::string& d = k.dos;
  const bool typed = d.size() == 1 && (k.typed || d == "\t");
  if (typed && d[0] >= '0' && d[0] <= '9') {
    if (number_.size() < kMaxDigits) number_ += d[0];
    bottom_row();
    return true;
  }
  // Any other key ends a line number: g and G go there, the others forget it.
  const std::string number = std::move(number_);
  number_.clear();
  if (!number.empty()) bottom_row();
  if (d.size() == 2 && d[0] == '\0') {
    const auto scan = static_cast<unsigned char>(d[1]);
    if (scan == kScanHome) {
      go_to(0);
    } else if (scan == kScanEnd) {
      end();
    } else if (scan == kScanShiftTab) {
      next_unknown(false);
    } else {
      return false;
    }
    return true;
  }
  if (!typed) return false;
  const char c = d[0];
  switch (c) {
    case 'g':
    case 'G':
      if (!number.empty()) {
        go_to(std::stoll(number) - 1);
      } else if (c == 'g') {
        go_to(0);
      } else {
        end();
      }
      return true;
    case '/':
    case '\\':
      search(c == '/', true);
      return true;
    case 'n':
    case 'N':
      search(c == 'n' ? forward_ : !forward_, false);
      return true;
    case '\t':
      next_unknown(true);
      return true;
    case 'u':
      toggle_unknown();
      return true;
    case 'r':
      toggle_gloss();
      return true;
    case 'k':
      toggle_known();
      return true;
    default:
      return false;
  }
}

void Browser::run() {
  const Video::Layer layer(video_, [this](const Screen& before) { paint(before); });
  // The idle work draws into this browser: it ends with it.
  struct IdleOff {
    Video& video;
    ~IdleOff() { video.set_idle(nullptr); }
  } const idle_off{video_};
  for (int y = 0; y < page() && exists(y); ++y) draw(y, row_of(y));
  end_line_ = lines_up_to(page()) - 1;
  counter();
  bottom_row();
  if (!text_.counted()) video_.set_idle([this] { return idle(); });
  for (;;) {
    if (shown_count_ != static_cast<long long>(text_.known()) || shown_final_ != text_.counted())
      counter();
    counter_number();
    video_.go_xy(cursor_x_, cursor_y_);
    const Key k = video_.next_key();
    if (bottom_ == Bottom::kMessage) {
      bottom_ = Bottom::kKeys;
      bottom_row();
    }
    if (select_phrase(k) || more(k)) continue;
    // The keys that have a key code act byte by byte, as the keyboard's stream
    // delivered them: a special key's scan code, or a typed capital.
    for (const char b : k.dos) {
      if (b == kCtrlZ) {
        video_.suspend();
        continue;
      }
      switch (Video::key_code(static_cast<unsigned char>(b))) {
        case kF1:
          return;
        case kEnter:
          look_up();
          break;
        case kDown:
          down();
          break;
        case kPgDn:
          page_down();
          break;
        case kLeft:
          left();
          break;
        case kRight:
          right();
          break;
        case kUp:
          up();
          break;
        case kPgUp:
          page_up();
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace

void browse(Video& video, ScreenConsole& con, Text& text, const BrowseSources& sources) {
  Browser(video, con, text, sources).run();
}

}  // namespace kvt
