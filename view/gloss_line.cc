#include "view/gloss_line.h"

#include <algorithm>

#include "common/interlinear_layout.h"

namespace kvt {

GlossedLine::GlossedLine(std::string_view line, const std::vector<EnglishWord>& words,
                         const GlossOf& gloss_of, const ReaderKnows& knows, size_t reach) {
  size_t end = std::min(line.size(), reach);
  InterlinearLine pair(TextEncoding::kShiftJis);
  size_t done = 0;
  for (const EnglishWord& w : words) {
    if (w.at >= reach) break;
    end = std::max(end, w.at + w.length);
    const std::string_view word = line.substr(w.at, w.length);
    const std::string* gloss = gloss_of(word);
    if (gloss == nullptr || gloss->empty() || (knows && knows(word))) continue;
    pair.add_text(line.substr(done, w.at - done));
    pair.add_unit(word, *gloss);
    done = w.at + w.length;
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
