#include "view/frame.h"

#include <string>

namespace kvt {

void bar(Video& video, ScreenConsole& con, int row, std::string_view colour) {
  video.go_xy(0, row);
  for (int x = 0; x < video.hix(); ++x) {
    con.print(colour);
    con.print(" ");
  }
}

void title(Video& video, ScreenConsole& con, std::string_view name) {
  video.go_xy(0, 0);
  con.print("\x1b[31;47m          File name : ");
  con.print("\x1b[30;47m");
  std::string padded(name);
  if (padded.size() < 12) padded.resize(12, ' ');
  con.text(padded);
  con.print(" ");
  for (int x = 35; x < video.hix(); ++x) con.print("\x1b[30;47m ");
}

void menu(Video& video, ScreenConsole& con) {
  bar(video, con, 1, "\x1b[42m");
  video.go_xy(37, 1);
  con.print("\x1b[30;42m\xc3\xb7\xbd\xc4");  // "ﾃｷｽﾄ"
  bar(video, con, video.hiy() - 5, "\x1b[46m");
  video.go_xy(34, video.hiy() - 5);
  con.print("\x1b[30;46m\x81\x40\x8e\xab\x8f\x91\xd7\xb2\xdd");  // "　辞書ﾗｲﾝ"
  bar(video, con, video.hiy() - 1, "\x1b[47m");
  video.go_xy(0, video.hiy() - 1);
  con.print("\x1b[31;47m F1");
  con.print("\x1b[30;47m-Exit");
  video.go_xy(15, video.hiy() - 1);
  // " (ｶｰｿﾙを英単語の先頭に置いて)="
  con.print(
      "\x1b[33;47m "
      "(\xb6\xb0\xbf\xd9\x82\xf0\x89\x70\x92\x50\x8c\xea\x82\xcc\x90\xe6\x93\xaa\x82\xc9\x92\x75"
      "\x82\xa2\x82\xc4)=");
  video.go_xy(45, video.hiy() - 1);
  con.print("\x1b[31;47mEnter");
  con.print("\x1b[30;47m-\x92\x50\x8c\xea\x93\xc7\x82\xdd\x8d\x9e\x82\xdd");  // "-単語読み込み"
  con.print("\x1b[0m");
}

}  // namespace kvt
