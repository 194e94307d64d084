#include "view/browser.h"

#include <algorithm>

#include "common/console.h"
#include "view/dosv.h"
#include "view/frame.h"

namespace kvt {
namespace {

constexpr int kTextAttr = 7;
// The furthest the text can be shifted left.
constexpr int kMaxShift = -255;

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The key help row while a word is looked up.
void lookup_help(Video& video, ScreenConsole& con) {
  const int row = video.hiy() - 1;
  bar(video, con, row, "\x1b[47m");
  video.go_xy(15, row);
  con.print("\x1b[31;47m F5");
  con.print("\x1b[30;47m-\x93\x6f\x98\x5e/\x95\xcf\x8d\x58");  // "-登録/変更"
  video.go_xy(32, row);
  con.print("\x1b[31;47m F6");
  con.print("\x1b[30;47m-\x93\x6f\x98\x5e/\x95\xcf\x8d\x58\x82\xb9\x82\xb8");  // "-登録/変更せず"
}

// The key help row from the first look-up on.
void normal_help(Video& video, ScreenConsole& con) {
  const int row = video.hiy() - 1;
  bar(video, con, row, "\x1b[47m");
  video.go_xy(1, row);
  con.print("\x1b[31;47m F1");
  con.print("\x1b[30;47m-Exit");
  video.go_xy(15, row);
  // " （ｶ-ｿﾙを英単語の先頭に置いて）＝＞"
  con.print(
      "\x1b[31;47m "
      "\x81\x69\xb6\x2d\xbf\xd9\x82\xf0\x89\x70\x92\x50\x8c\xea\x82\xcc\x90\xe6\x93\xaa\x82"
      "\xc9\x92\x75\x82\xa2\x82\xc4\x81\x6a\x81\x81\x81\x84");
  video.go_xy(56, row);
  con.print("\x1b[31;47m Enter");
  con.print("\x1b[30;47m-\x92\x50\x8c\xea\x93\xc7\x82\xdd\x8d\x9e\x82\xdd");  // "-単語読み込み"
  con.print("\x1b[0m");
}

class Browser {
 public:
  Browser(Video& video, ScreenConsole& con, LineStore& lines, const WordLookup& trans)
      : video_(video),
        con_(con),
        lines_(lines),
        trans_(trans),
        line_all_(static_cast<long long>(lines.size())),
        page_(video.hiy() - 7) {}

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
  const WordLookup& trans_;
  const long long line_all_;
  const int page_;  // rows of the text window, lines of a page
  long long start_line_ = 0;
  long long end_line_ = -1;
  int cursol_x_ = 0;
  int cursol_y_ = 2;
  int hx_ = 0;
};

// What each key code does; F1 ends the loop, other codes do nothing.
const Browser::Action Browser::kActions[] = {
    {kEnter, &Browser::look_up}, {kDown, &Browser::down},   {kPgDn, &Browser::page_down},
    {kLeft, &Browser::left},     {kRight, &Browser::right}, {kUp, &Browser::up},
    {kPgUp, &Browser::page_up},
};

void Browser::down() {
  if (cursol_y_ < video_.hiy() - 6 && cursol_y_ < line_all_ - start_line_ + 1) {
    ++cursol_y_;
  } else if (end_line_ + 1 < line_all_) {
    ++start_line_;
    ++end_line_;
    video_.scroll(1, 1);
    draw(end_line_, video_.hiy() - 6);
  }
}

void Browser::up() {
  if (cursol_y_ > 2) {
    --cursol_y_;
  } else if (start_line_ > 0) {
    --start_line_;
    if (start_line_ + page_ < line_all_) --end_line_;
    video_.scroll(2, 1);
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
    cursol_y_ = static_cast<int>(line_all_ - start_line_ + 1);
  }
  video_.scroll(1, page_);
  draw_window();
}

void Browser::page_up() {
  if (start_line_ <= 0) return;
  start_line_ = std::max(start_line_ - page_, 0LL);
  end_line_ = start_line_ + page_ - 1;
  video_.scroll(2, page_);
  draw_window();
}

void Browser::left() {
  if (cursol_x_ > 0) --cursol_x_;
  if (cursol_x_ == 0 && hx_ < 0) {
    ++hx_;
    draw_window();
    video_.go_xy(cursol_x_, cursol_y_);
  }
}

void Browser::right() {
  if (cursol_x_ < video_.hix() - 1) ++cursol_x_;
  if (cursol_x_ == video_.hix() - 1 && hx_ > kMaxShift) {
    --hx_;
    draw_window();
    video_.go_xy(cursol_x_, cursol_y_);
  }
}

void Browser::look_up() {
  lookup_help(video_, con_);
  // The word is read back from the screen: what the window shows from the
  // cursor rightwards, up to the row's end.
  std::string word;
  int cx = cursol_x_;
  video_.go_xy(cursol_x_, cursol_y_);
  while (word.size() < kMaxWord) {
    const int ch = video_.get_crt();
    if (!is_letter(ch)) break;
    ++cx;
    video_.go_xy(cx, cursol_y_);
    word.push_back(static_cast<char>(ch));
  }
  trans_(&word);
  normal_help(video_, con_);
  video_.go_xy(cursol_x_, cursol_y_);
  video_.cursoron();
}

void Browser::run() {
  for (int y = 0; y < page_ && y < line_all_; ++y) draw(y, y + 2);
  end_line_ = std::min<long long>(page_, line_all_) - 1;
  video_.go_xy(50, 0);
  con_.print("\x1b[31;47m line ");
  con_.print(strprintf("\x1b[30;47m%4lld", start_line_ + 1));
  con_.print(strprintf("\x1b[31;47m / %4lld             ", line_all_));
  con_.print("\x1b[0m");
  for (;;) {
    const long long hy = start_line_;
    video_.go_xy(56, 0);
    con_.print(strprintf("\x1b[30;47m%4lld", hy + cursol_y_ - 1));
    con_.print("\x1b[0m");
    video_.go_xy(cursol_x_, cursol_y_);
    const int k = video_.keyget();
    if (k == kF1) return;
    for (const Action& a : kActions) {
      if (a.code == k) (this->*a.act)();
    }
  }
}

}  // namespace

void edit(Video& video, ScreenConsole& con, LineStore& lines, const WordLookup& trans) {
  Browser(video, con, lines, trans).run();
}

}  // namespace kvt
