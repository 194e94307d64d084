#include "view/gloss_line.h"

#include <algorithm>

#include "common/dictionary.h"
#include "common/interlinear_layout.h"

namespace kvt {

namespace {

// How many words from words[k] on (at most kLongestPhrase) stand one blank
// apart in line, as the converter joins the words of a phrase.
size_t run_from(std::string_view line, const std::vector<EnglishWord>& words, size_t k) {
  size_t n = 1;
  while (n < kLongestPhrase && k + n < words.size()) {
    const size_t gap = words[k + n - 1].at + words[k + n - 1].length;
    if (words[k + n].at != gap + 1 || line[gap] != ' ') break;
    ++n;
  }
  return n;
}

}  // namespace

GlossedLine::GlossedLine(std::string_view line, const std::vector<EnglishWord>& words,
                         const GlossOf& gloss_of, const ReaderKnows& knows, size_t reach) {
  size_t end = std::min(line.size(), reach);
  InterlinearLine pair(TextEncoding::kShiftJis);
  size_t done = 0;
  for (size_t k = 0; k < words.size() && words[k].at < reach;) {
    // The longest phrase of the dictionary that starts here wins over its
    // first word, and takes its words also when the reader knows it, as the
    // converter joins them; without one n ends at 1, the word.
    size_t n = run_from(line, words, k);
    std::string_view unit;
    const std::string* gloss = nullptr;
    for (;; --n) {
      const EnglishWord& last = words[k + n - 1];
      unit = line.substr(words[k].at, last.at + last.length - words[k].at);
      gloss = gloss_of(unit);
      if (gloss != nullptr || n == 1) break;
    }
    const size_t at = words[k].at;
    end = std::max(end, at + unit.size());
    k += n;
    if (gloss == nullptr || gloss->empty() || (knows && knows(unit))) continue;
    pair.add_text(line.substr(done, at - done));
    pair.add_unit(unit, *gloss);
    done = at + unit.size();
  }
  pair.add_text(line.substr(done, end - done));
  InterlinearRow row = std::move(pair.lay_out(0).front());
  text_ = std::move(row.text);
  glosses_ = std::move(row.glosses);
  // The layout only adds blanks: each byte of the line is the next one of
  // the widened text that equals it.
  columns_.resize(end);
  size_t column = 0;
  for (size_t i = 0; i < end; ++i) {
    while (column < text_.size() && text_[column] != line[i]) ++column;
    columns_[i] = static_cast<uint32_t>(column++);
  }
}

size_t GlossedLine::column_of(size_t at) const {
  if (at < columns_.size()) return columns_[at];
  return columns_.empty() ? at : columns_.back() + 1 + (at - columns_.size());
}

size_t GlossedLine::offset_at(size_t column) const {
  if (columns_.empty()) return column;
  if (column > columns_.back()) return columns_.size() - 1 + (column - columns_.back());
  const auto behind = std::upper_bound(columns_.begin(), columns_.end(), column);
  return behind == columns_.begin() ? 0 : static_cast<size_t>(behind - columns_.begin()) - 1;
}

}  // namespace kvt
