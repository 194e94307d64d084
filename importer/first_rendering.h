// The rendering an entry takes from a definition written the way dictionary
// tools export them: "{名} 本、書物; {動} 予約する ◆note".
#pragma once

#include <string>
#include <string_view>

namespace kvt {

// The first rendering of a definition (UTF-8): what stands before the first
// separator, once the annotations are taken out. Annotations are whatever
// stands in brackets: 〔 〕 《 》 【 】 ［ ］ （ ） ＜ ＞ and their ASCII
// forms ( ) [ ] < >, the usage and field labels and the objects of a verb
// that dictionaries set off that way. A part-of-speech mark in braces
// ({名} ｛動｝) is dropped too, and like the separators (、 ， , ; ； / ／
// ＝ ◆ ■ \ and a line end) it ends a rendering, since a new sense follows it.
// Blanks (the ideographic one too) around the rendering go. Pieces left empty
// are passed over; "" when none has text.
std::string first_rendering(std::string_view definition);

}  // namespace kvt
