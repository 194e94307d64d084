// A StarDict dictionary: the .ifo file of its settings, the .idx file of its
// words and the .dict file (or the dictzip'd .dict.dz) of their data.
//
// The .ifo opens with the line "StarDict's dict ifo file" and holds
// key=value lines: version (2.4.2 or 3.0.0), wordcount, idxfilesize,
// sametypesequence, idxoffsetbits (3.0.0 only: 32 or 64). Each .idx entry is
// the word in UTF-8, a NUL, its data's offset in the .dict (32 bits, or 64
// with idxoffsetbits=64) and its size (32 bits), big-endian. The data is a
// sequence of fields, each a type letter (left out when sametypesequence
// names the types) and a NUL-terminated text for a lower-case type, a 32-bit
// big-endian size and that many bytes for an upper-case one; the last field
// of a sametypesequence runs to the end of the data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace kvt {

struct StarDictWord {
  std::string word;        // as the .idx spells it
  std::string definition;  // its first text field, markup taken out; "" when it has none
};

// The stem (path without its ending) when path names a file of a StarDict
// dictionary by its ending (.ifo, .idx, .idx.gz, .dict, .dict.dz), else "".
std::string stardict_stem(std::string_view path);

// Reads the dictionary whose stem is given, in .idx order. A failure names
// the file and the cause.
Status read_stardict(const std::string& stem, std::vector<StarDictWord>* words);

// The text of a definition field: plain text as it stands; the markup of
// Pango, HTML and XDXF ('g', 'h', 'x') taken out (a line break for <br>,
// <p>, <div> and <li>; the headword in XDXF's <k> and a transcription left
// out), the common character entities read.
std::string definition_text(char type, std::string_view field);

}  // namespace kvt
