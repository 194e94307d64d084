// The conversion pass.
#pragma once

#include <cstddef>
#include <string>

#include "common/console.h"
#include "common/dos_text.h"
#include "common/line_store.h"
#include "converter/progress.h"
#include "converter/word_lookup.h"

namespace kvt {

// Converts the first w lines that lines delivers, writing one output line per input
// line to out: a word token whose first byte lower-cased is a letter a-z and
// that the dictionary knows becomes its Japanese part; every other token is
// copied in the case it has in the text. Returns the number of lines written.
size_t convert_lines(LineReader* lines, size_t w, WordLookup* lookup, DosWriter* out,
                     ProgressCount* progress);

// The whole pass: creates the output file `name` (it replaces an existing file
// only once it is complete), reads the dictionary and the index, converts the
// w lines that input_fd delivers from its current position, and reports every failure on console
// after leaving the alternate screen. Returns the exit status.
int trans(Console* console, const std::string& name, int input_fd, size_t w);

}  // namespace kvt
