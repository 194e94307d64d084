#include "view/browser.h"

#include <algorithm>

#include "common/console.h"
#include "view/dosv.h"
#include "view/frame.h"

namespace kvt {
namespace {

constexpr uint8_t kTextAttr = kNormalAttr;
// The furthest the text can be shifted left.
constexpr int kMaxShift = -255;

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The key help row while the viewer runs: blanked in white on white, the keys
// in red, what they do in black.
constexpr uint8_t kHelpRowAttr = make_attr(Colour::kWhite, Colour::kWhite);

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
  const int row = video.bottom_row() - 1;
  bar(video, con, row, kHelpRowAttr);
  video.go_xy(1, row);
  con.print(kLabelAttr, " F1");
  con.print(kInfoAttr, "-Exit");
  video.go_xy(15, row);
  // " （ｶ-ｿﾙを英単語の先頭に置いて）＝＞"
  con.print(kLabelAttr,
            " \x81\x69\xb6\x2d\xbf\xd9\x82\xf0\x89\x70\x92\x50\x8c\xea\x82\xcc\x90\xe6\x93\xaa\x82"
            "\xc9\x92\x75\x82\xa2\x82\xc4\x81\x6a\x81\x81\x81\x84");
  video.go_xy(56, row);
  con.print(kLabelAttr, " Enter");
  con.print(kInfoAttr, "-\x92\x50\x8c\xea\x93\xc7\x82\xdd\x8d\x9e\x82\xdd");  // "-単語読み込み"
  con.set_attr(kNormalAttr);
}

class Browser {
 public:
  Browser(Video& video, ScreenConsole& con, LineStore& lines, const OnWord& look_up_word)
      : video_(video),
        con_(con),
        lines_(lines),
        look_up_word_(look_up_word),
        line_all_(static_cast<long long>(lines.size())),
        page_(video.bottom_row() - 7) {}

  void run();

 private:
  void draw(long long i, int row) {
    dosv_putstr(*video_.dosv_getvramadr(), hx_, row, lines_.line(static_cast<size_t>(i)),
                kTextAttr);
  }
  void draw_window() {
    for (long long i = start_line_; i <= end_line_; ++i)
      draw(i, static_cast<int>(i - start_line_ + 2));
  }
  void down();
  void up();
  void page_down();
  void page_up();
  void left();
  void right();
  void look_up();

  struct Action {
    int code;
    void (Browser::*act)();
  };
  static const Action kActions[];

  Video& video_;
  ScreenConsole& con_;
  LineStore& lines_;
  const OnWord& look_up_word_;
  const long long line_all_;
  const int page_;  // rows of the text window, lines of a page
  long long start_line_ = 0;
  long long end_line_ = -1;
  int cursor_x_ = 0;
  int cursor_y_ = 2;
  int hx_ = 0;
};

// What each key code does; F1 ends the loop, other codes do nothing.
const Browser::Action Browser::kActions[] = {
    {kEnter, &Browser::look_up}, {kDown, &Browser::down},   {kPgDn, &Browser::page_down},
    {kLeft, &Browser::left},     {kRight, &Browser::right}, {kUp, &Browser::up},
    {kPgUp, &Browser::page_up},
};

void Browser::down() {
  if (cursor_y_ < video_.bottom_row() - 6 && cursor_y_ < line_all_ - start_line_ + 1) {
    ++cursor_y_;
  } else if (end_line_ + 1 < line_all_) {
    ++start_line_;
    ++end_line_;
    video_.scroll(Video::Scroll::kUp, 1);
    draw(end_line_, video_.bottom_row() - 6);
  }
}

void Browser::up() {
  if (cursor_y_ > 2) {
    --cursor_y_;
  } else if (start_line_ > 0) {
    --start_line_;
    if (start_line_ + page_ < line_all_) --end_line_;
    video_.scroll(Video::Scroll::kDown, 1);
    draw(start_line_, 2);
  }
}

void Browser::page_down() {
  if (start_line_ + page_ >= line_all_) return;
  start_line_ += page_;
  if (start_line_ + page_ <= line_all_) {
    end_line_ = start_line_ + page_ - 1;
  } else {
    end_line_ = line_all_ - 1;
    cursor_y_ = static_cast<int>(line_all_ - start_line_ + 1);
  }
  video_.scroll(Video::Scroll::kUp, page_);
  draw_window();
}

void Browser::page_up() {
  if (start_line_ <= 0) return;
  start_line_ = std::max(start_line_ - page_, 0LL);
  end_line_ = start_line_ + page_ - 1;
  video_.scroll(Video::Scroll::kDown, page_);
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

void Browser::look_up() {
  lookup_help(video_, con_);
  // The word is read back from the screen: what the window shows from the
  // cursor rightwards, up to the row's end.
  std::string word;
  int cx = cursor_x_;
  video_.go_xy(cursor_x_, cursor_y_);
  while (word.size() < kMaxWord) {
    const int ch = video_.get_crt();
    if (!is_letter(ch)) break;
    ++cx;
    video_.go_xy(cx, cursor_y_);
    word.push_back(static_cast<char>(ch));
  }
  look_up_word_(&word);
  normal_help(video_, con_);
  video_.go_xy(cursor_x_, cursor_y_);
  video_.cursoron();
}

void Browser::run() {
  for (int y = 0; y < page_ && y < line_all_; ++y) draw(y, y + 2);
  end_line_ = std::min<long long>(page_, line_all_) - 1;
  video_.go_xy(50, 0);
  con_.print(kLabelAttr, " line ");
  con_.print(kInfoAttr, strprintf("%4lld", start_line_ + 1));
  con_.print(kLabelAttr, strprintf(" / %4lld             ", line_all_));
  con_.set_attr(kNormalAttr);
  for (;;) {
    const long long hy = start_line_;
    video_.go_xy(56, 0);
    con_.print(kInfoAttr, strprintf("%4lld", hy + cursor_y_ - 1));
    con_.set_attr(kNormalAttr);
    video_.go_xy(cursor_x_, cursor_y_);
    const int k = video_.keyget();
    if (k == kF1) return;
    for (const Action& a : kActions) {
      if (a.code == k) (this->*a.act)();
    }
  }
}

}  // namespace

void browse(Video& video, ScreenConsole& con, LineStore& lines, const OnWord& look_up_word) {
  Browser(video, con, lines, look_up_word).run();
}

}  // namespace kvt
