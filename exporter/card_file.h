// The cards as a text file that the importer reads without being told how:
// UTF-8, its settings in header lines at its top, one note a line.
//
//   #separator:tab
//   #html:true
//   #notetype:NAME            (when named)
//   #deck:NAME                (when named)
//   #columns:Word<TAB>Rendering<TAB>Sentence<TAB>Source<TAB>Tags
//   #tags column:5
//   hello<TAB>こんにちは<TAB><b>Hello</b>, he said.<TAB>story.txt:12<TAB>kvt
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exporter/note.h"

namespace kvt {

enum class Separator { kTab, kComma };

struct CardFileOptions {
  Separator separator = Separator::kTab;
  std::string notetype;  // empty: the importer's choice
  std::string deck;      // empty: the importer's choice
};

// field as it stands in a line of the file: in double quotes, each quote in
// it doubled, when it holds the separator, a double quote, a CR or an LF, or
// begins with '#' (a line that begins with '#' is a comment to the
// importer); as it is otherwise.
std::string quoted_field(std::string_view field, char separator);

// The whole file: the headers, then a line for each note, LF-ended.
std::string card_file(const std::vector<Note>& notes, const CardFileOptions& options);

}  // namespace kvt
