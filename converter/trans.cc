#include "converter/trans.h"

#include <memory>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/letter_index.h"
#include "converter/divide.h"
#include "converter/messages.h"

namespace kvt {

void LineConverter::put_word(std::string_view word) {
  // Only a word whose first byte lower-cased is a letter a-z is looked up.
  std::optional<std::string_view> japanese;
  if (letter_slot(static_cast<unsigned char>(word[0]) | 0x20) >= 0) japanese = lookup_->find(word);
  out_->write_raw(japanese ? *japanese : word);
}

void LineConverter::hold(std::string_view part) {
  if (held_out_) {
    out_->write_raw(part);
    return;
  }
  held_.append(part);
  // A word longer than every entry cannot be found, so it need not be kept.
  if (held_.size() > lookup_->longest_word()) {
    out_->write_raw(held_);
    held_.clear();
    held_out_ = true;
  }
}

void LineConverter::put_held() {
  if (!held_out_) put_word(held_);
  held_.clear();
  held_out_ = false;
}

bool LineConverter::convert(std::string_view piece) {
  const char* const end = piece.data() + piece.size();
  const bool ends_line = !piece.empty() && piece.back() == '\n';
  // Tokens lie one right behind the other, so the text between two replaced
  // words goes out in one piece.
  const char* copied = piece.data();
  bool first = true;
  divide(piece, [&](std::string_view token) {
    // A word that the end of the last piece cut goes on with this token.
    const bool continues = first && (!held_.empty() || held_out_);
    first = false;
    if (token.empty() || !is_word_char(static_cast<unsigned char>(token[0]))) {
      if (continues) put_held();  // it ended with the last piece
      return;
    }
    const bool cut = !ends_line && token.data() + token.size() == end;
    if (!continues && !cut && letter_slot(static_cast<unsigned char>(token[0]) | 0x20) < 0) return;
    out_->write_raw(std::string_view(copied, static_cast<size_t>(token.data() - copied)));
    copied = token.data() + token.size();
    if (cut) {
      hold(token);
    } else if (continues) {
      hold(token);
      put_held();
    } else {
      put_word(token);
    }
  });
  out_->write_raw(
      std::string_view(copied, static_cast<size_t>(end - copied - (ends_line ? 1 : 0))));
  if (ends_line) out_->write_raw("\r\n");
  return ends_line;
}

size_t convert_lines(LineReader* lines, size_t w, const WordLookup& lookup, DosWriter* out,
                     ProgressCount* progress) {
  LineConverter converter(&lookup, out);
  std::string_view piece;
  size_t l = 0;
  bool line_start = true;
  while (l < w && out->ok() && lines->next(&piece)) {
    if (line_start) progress->tick(l);
    line_start = converter.convert(piece);
    if (line_start) ++l;
  }
  progress->finish(l);
  return l;
}

// Ends the pass with its message, which may name the output, and the line on
// standard error that says what failed and why: the alternate screen is left
// first so that both stay visible.
static int fail(Console* console, std::string_view message, std::string_view name,
                const Status& why) {
  console->ret_mode();
  console->print_named("", name, message);
  // Only the dictionary and the index are found through KVT.
  if (name.empty()) {
    report_dictionary_error("kvt", why);
  } else {
    report_error("kvt", why);
  }
  return 1;
}

int trans(Console* console, const std::string& name, int input_fd, size_t w,
          const std::string& input) {
  std::unique_ptr<AtomicFile> output;
  Status s = AtomicFile::create(name, &output);
  if (!s.ok()) return fail(console, kNotOpen, name, s);
  const std::string dic = dictionary_path();
  std::string dictionary, why;
  if (!read_file(dic, &dictionary, &why)) {
    return fail(console, kDictNotOpen, "", Status::error("cannot open", dic, why));
  }
  const std::string idx = index_path();
  LetterIndex index;
  switch (read_index(idx, &index, &why)) {
    case IndexRead::kOk:
      break;
    case IndexRead::kMissing:
      return fail(console, kIndexNotOpen, "", Status::error("cannot open", idx, why));
    case IndexRead::kMalformed:
      return fail(console, kIndexError, "", Status::error("cannot read", idx, why));
  }
  console->print(kConverting);

  WordLookup lookup(dictionary, index);
  LineReader lines(input_fd);
  DosWriter out(output->fd());
  ProgressCount progress(console);
  convert_lines(&lines, w, lookup, &out, &progress);
  if (lines.failed()) {
    return fail(console, kWriteError, name, Status::error("cannot read", input, lines.error()));
  }
  if (!out.flush()) {
    return fail(console, kWriteError, name, Status::error("cannot write", name, out.error()));
  }
  // The output can be made again from the text, and waiting until a large one
  // is on disk would make the run as slow as the disk.
  s = output->commit(AtomicFile::Sync::kNone);
  if (!s.ok()) return fail(console, kWriteError, name, s);
  return 0;
}

}  // namespace kvt
