// The converter's own messages, in Shift-JIS.
#pragma once

#include <string_view>

namespace kvt {

// "英語＞日本語 変換プログラム\n"
constexpr std::string_view kBanner =
    "\x89p\x8c\xea\x81\x84\x93\xfa\x96{\x8c\xea "
    "\x95\xcf\x8a\xb7\x83v\x83\x8d\x83O\x83\x89\x83\x80\n";
// "[注意] これは変換であって翻訳ではありません\n\n"
constexpr std::string_view kNotice =
    "[\x92\x8d\x88\xd3] "
    "\x82\xb1\x82\xea\x82\xcd\x95\xcf\x8a\xb7\x82\xc5\x82\xa0\x82\xc1\x82\xc4\x96|"
    "\x96\xf3\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n\n";
// This text and the two below are plain ASCII, so their bytes are the same in Shift-JIS and in
// UTF-8.
constexpr std::string_view kError = "Error !!\n";
constexpr std::string_view kUsage = "KVT filename\n";
constexpr std::string_view kNotOpen = " not open!!\n";
// " 読込みファイル　=  " name " ( %zu  行 )\n"
constexpr std::string_view kReading =
    " \x93\xc7\x8d\x9e\x82\xdd\x83t\x83@\x83"
    "C\x83\x8b\x81@=  ";
// A printf format that takes a size_t, hence a null-terminated const char* and no string_view. The
// s behind \x8d is the second byte of that character; being no hex digit, it also ends the escape.
constexpr const char* kLines = " ( %zu  \x8ds )\n";
// " 出力ファイル　　=  " name "\n"
constexpr std::string_view kOutput =
    " \x8fo\x97\xcd\x83t\x83@\x83"
    "C\x83\x8b\x81@\x81@=  ";
// "変換処理中!!\n"
constexpr std::string_view kConverting = "\x95\xcf\x8a\xb7\x8f\x88\x97\x9d\x92\x86!!\n";
constexpr std::string_view kWriteError = " write error!!\n";

}  // namespace kvt
