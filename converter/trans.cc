#include "converter/trans.h"

#include <memory>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/letter_index.h"
#include "converter/divide.h"
#include "converter/messages.h"

namespace kvt {

size_t convert_lines(LineReader* lines, size_t w, WordLookup* lookup, DosWriter* out,
                     ProgressCount* progress) {
  std::string gline;
  std::string_view line;
  size_t l = 0;
  while (l < w && lines->next(&line)) {
    progress->tick(l);
    gline.clear();
    // Every token but a word is copied as it stands, so the text between two
    // replaced words is copied in one piece.
    const char* copied = line.data();
    for_each_word(line, [&](std::string_view word) {
      // Only a word whose first byte lower-cased is a letter a-z is looked up.
      if (letter_slot(static_cast<unsigned char>(word[0]) | 0x20) < 0) return;
      std::optional<std::string_view> japanese = lookup->find(word);
      if (!japanese) return;
      gline.append(copied, word.data());
      gline.append(*japanese);
      copied = word.data() + word.size();
    });
    gline.append(copied, line.data() + line.size() - 1);
    // No token holds a line end, so the line is written as it stands.
    gline.append("\r\n");
    out->write_raw(gline);
    ++l;
  }
  progress->finish(l);
  return l;
}

// Ends the pass with a message: the alternate screen is left first so that the
// message stays visible.
static int fail(Console* console, std::string_view message) {
  console->ret_mode();
  console->print(message);
  return 1;
}

int trans(Console* console, const std::string& name, int input_fd, size_t w) {
  std::string err;
  std::unique_ptr<AtomicFile> output = AtomicFile::create(name, &err);
  if (!output) {
    console->ret_mode();
    console->print_named("", name, kNotOpen);
    return 1;
  }
  std::string dictionary;
  if (!read_file(dictionary_path(), &dictionary, &err)) return fail(console, kDictNotOpen);
  LetterIndex index;
  switch (read_index(index_path(), &index)) {
    case IndexRead::kOk:
      break;
    case IndexRead::kMissing:
      return fail(console, kIndexNotOpen);
    case IndexRead::kMalformed:
      return fail(console, kIndexError);
  }
  console->print(kConverting);

  WordLookup lookup(dictionary, index);
  LineReader lines(input_fd);
  DosWriter out(output->fd());
  ProgressCount progress(console);
  convert_lines(&lines, w, &lookup, &out, &progress);
  if (lines.failed() || !out.flush() || !output->commit(&err)) {
    console->ret_mode();
    console->print_named("", name, kWriteError);
    return 1;
  }
  return 0;
}

}  // namespace kvt
