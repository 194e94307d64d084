#include "view/console/frame.h"

#include <string>

namespace kvt {

void bar(Video& video, ScreenConsole& con, int row, uint8_t attr) {
  video.go_xy(0, row);
  con.set_attr(attr);
  con.print(std::string(static_cast<size_t>(video.cols()), ' '));
}

void title(Video& video, ScreenConsole& con, std::string_view name) {
  video.go_xy(0, 0);
  con.print(kLabelAttr, "          File name : ");
  std::string padded(name);
  if (padded.size() < 12) padded.resize(12, ' ');
  con.print(kInfoAttr, padded + " ");
  // As many blanks as the row has behind column 35, from the cursor on: a
  // long name pushes them on into the next row, which the header bar covers.
  for (int x = 35; x < video.cols(); ++x) con.print(" ");
}

void menu(Video& video, ScreenConsole& con) {
  bar(video, con, 1, kTextBarAttr);
  video.go_xy(37, 1);
  con.print("\xc3\xb7\xbd\xc4");  // "ﾃｷｽﾄ"
  bar(video, con, video.bottom_row() - 5, kDictionaryBarAttr);
  video.go_xy(34, video.bottom_row() - 5);
  con.print("\x81\x40\x8e\xab\x8f\x91\xd7\xb2\xdd");  // "　辞書ﾗｲﾝ"
  start_up_help(video, con);
}

void start_up_help(Video& video, ScreenConsole& con) {
  // " (ｶｰｿﾙを英単語の先頭に置いて)="
  help_row(video, con,
           {video.bottom_row() - 1, kInfoAttr, 0, kHintAttr,
            " (\xb6\xb0\xbf\xd9\x82\xf0\x89\x70\x92\x50\x8c\xea\x82\xcc\x90\xe6\x93\xaa\x82\xc9"
            "\x92\x75\x82\xa2\x82\xc4)=",
            45, "Enter"});
}

void help_row(Video& video, ScreenConsole& con, const HelpRow& help) {
  bar(video, con, help.row, help.bar_attr);
  video.go_xy(help.exit_column, help.row);
  con.print(kLabelAttr, " F1");
  con.print(kInfoAttr, "-Exit");
  con.print(kLabelAttr, " k");
  con.print(kInfoAttr, "-\x8a\xf9\x92\x6d");  // "-既知"
  video.go_xy(15, help.row);
  con.print(help.hint_attr, help.hint);
  video.go_xy(help.enter_column, help.row);
  con.print(kLabelAttr, help.enter);
  con.print(kInfoAttr, "-\x92\x50\x8c\xea\x93\xc7\x82\xdd\x8d\x9e\x82\xdd");  // "-単語読み込み"
  con.set_attr(kNormalAttr);
}

}  // namespace kvt
