// The conversion pass.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/dos_text.h"
#include "common/line_store.h"
#include "converter/progress.h"
#include "converter/word_lookup.h"

namespace kvt {

// Converts text piece by piece, so that a line of any length costs no more
// memory than its longest word: a word token whose first byte lower-cased is
// a letter a-z and that the dictionary knows becomes its Japanese part; every
// other token goes out as it stands, in the case it has in the text.
class LineConverter {
 public:
  LineConverter(const WordLookup* lookup, DosWriter* out) : lookup_(lookup), out_(out) {}

  // Converts the next piece of the text; a piece that ends with '\n' ends
  // its line, which goes out with CR LF. Returns whether it ended a line.
  bool convert(std::string_view piece);

 private:
  // Writes the word, or its Japanese part when the dictionary knows it.
  void put_word(std::string_view word);
  // Takes a word that runs on into the next piece.
  void hold(std::string_view part);
  // Writes the held word, now that it has ended, and holds nothing.
  void put_held();

  const WordLookup* lookup_;
  DosWriter* out_;
  std::string held_;       // the beginning of a word that the end of a piece cut
  bool held_out_ = false;  // that word was too long for the dictionary and went out as it stood
};

// Converts the first w lines that lines delivers into out, one output line
// per input line. Returns the number of lines written.
size_t convert_lines(LineReader* lines, size_t w, const WordLookup& lookup, DosWriter* out,
                     ProgressCount* progress);

// The whole pass: creates the output file `name` (it replaces an existing file
// only once it is complete), reads the dictionary and the index, converts the
// w lines that input_fd (the text named input) delivers from its current
// position, and reports every failure after leaving the alternate screen: the
// message on console, what failed and why on standard error. Returns the exit
// status.
int trans(Console* console, const std::string& name, int input_fd, size_t w,
          const std::string& input);

}  // namespace kvt
