#include "common/interlinear_layout.h"

#include <algorithm>

#include "common/line_store.h"

namespace kvt {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A pair of lines being filled from the left.
class RowBuilder {
 public:
  // Fills row, emptied first.
  explicit RowBuilder(InterlinearRow* row) : row_(row) {
    row_->text.clear();
    row_->glosses.clear();
  }

  // The state to return to when a run of text does not fit after all.
  struct Mark {
    size_t text_size, glosses_size, column, gloss_end;
    bool glossed, filled;
    size_t pad_at;
  };

  // Blanks and tabs; a tab reaches to the next multiple of kTabWidth.
  void add_blanks(std::string_view blanks) {
    if (blanks.empty()) return;
    if (std::all_of(blanks.begin(), blanks.end(), [](char c) { return c == ' '; })) {
      // Blanks alone (most runs) go in as they stand.
      row_->text += blanks;
      column_ += blanks.size();
    } else {
      for (const char c : blanks) {
        const size_t to = c == '\t' ? (column_ / kTabWidth + 1) * size_t{kTabWidth} : column_ + 1;
        row_->text.append(to - column_, ' ');
        column_ = to;
      }
    }
    pad_at_ = row_->text.size();
  }
  void add_text(std::string_view text, size_t width) {
    row_->text += text;
    column_ += width;
    filled_ = true;
  }
  void add_unit(std::string_view text, size_t width, std::string_view gloss, size_t gloss_width) {
    const size_t start = std::max(column_, glossed_ ? gloss_end_ + 1 : 0);
    row_->text.insert(std::min(pad_at_, row_->text.size()), start - column_, ' ');
    column_ = start;
    add_text(text, width);
    row_->glosses.append(start - gloss_end_, ' ');
    row_->glosses += gloss;
    gloss_end_ = start + gloss_width;
    glossed_ = true;
    pad_at_ = std::string::npos;
  }

  // The columns that the wider of the two lines takes.
  size_t extent() const { return std::max(column_, gloss_end_); }
  // Whether the row holds text beyond blanks.
  bool filled() const { return filled_; }
  Mark mark() const {
    return {
        row_->text.size(), row_->glosses.size(), column_, gloss_end_, glossed_, filled_, pad_at_};
  }
  // Takes back what came after m; all of it was appended behind m's sizes.
  void restore(const Mark& m) {
    row_->text.resize(m.text_size);
    row_->glosses.resize(m.glosses_size);
    column_ = m.column;
    gloss_end_ = m.gloss_end;
    glossed_ = m.glossed;
    filled_ = m.filled;
    pad_at_ = m.pad_at;
  }
  // Leaves the row as it stands and starts over on row.
  void next(InterlinearRow* row) { *this = RowBuilder(row); }

 private:
  InterlinearRow* row_;
  size_t column_ = 0;     // the English line's columns
  size_t gloss_end_ = 0;  // the gloss line's columns
  bool glossed_ = false;  // the row holds a gloss
  bool filled_ = false;
  // Where blanks that push the next glossed unit right go: behind the last
  // blank run since the last glossed unit; npos for in front of the unit.
  size_t pad_at_ = std::string::npos;
};

}  // namespace

void InterlinearLine::add_unit(std::string_view text, std::string_view gloss) {
  flush_text();
  const size_t gloss_start = glosses_.size();
  glosses_ += gloss;
  const auto gloss_bytes = glosses_.begin() + static_cast<std::ptrdiff_t>(gloss_start);
  std::replace(gloss_bytes, glosses_.end(), '\t', ' ');
  pieces_.push_back(Piece{text_.size(), display_width(text, encoding_), gloss_start, gloss.size(),
                          display_width(std::string_view(glosses_).substr(gloss_start), encoding_),
                          false});
  text_ += text;
  flushed_ = text_.size();
}

void InterlinearLine::flush_text() {
  for (size_t at = flushed_; at < text_.size();) {
    const bool blank = is_blank(text_[at]);
    size_t end = at + 1;
    while (end < text_.size() && is_blank(text_[end]) == blank) ++end;
    // A run goes on the text piece before it, of its kind, that holds no gloss.
    const bool goes_on =
        !pieces_.empty() && pieces_.back().gloss_size == 0 && pieces_.back().blank == blank;
    if (!goes_on) pieces_.push_back(Piece{at, 0, 0, 0, 0, blank});
    flushed_ = end;
    if (!blank) pieces_.back().width = display_width(text_of(pieces_.size() - 1), encoding_);
    at = end;
  }
}

std::string_view InterlinearLine::text_of(size_t i) const {
  const size_t end = i + 1 < pieces_.size() ? pieces_[i + 1].start : flushed_;
  return std::string_view(text_).substr(pieces_[i].start, end - pieces_[i].start);
}

std::vector<InterlinearRow> InterlinearLine::lay_out(size_t width) {
  std::vector<InterlinearRow> rows;
  rows.resize(lay_out(width, &rows));
  return rows;
}

size_t InterlinearLine::lay_out(size_t width, std::vector<InterlinearRow>* rows) {
  flush_text();
  size_t count = 0;
  // The next row of *rows, made when it has none there yet.
  const auto next_row = [&]() -> InterlinearRow* {
    if (rows->size() == count) rows->emplace_back();
    return &(*rows)[count++];
  };
  RowBuilder row(next_row());
  std::string_view blanks;  // the blank run in front of the next run of text
  for (size_t i = 0; i < pieces_.size();) {
    if (pieces_[i].blank) {
      blanks = text_of(i++);
      continue;
    }
    size_t end = i;
    while (end < pieces_.size() && !pieces_[end].blank) ++end;
    const RowBuilder::Mark before = row.mark();
    for (bool wrapped = false;;) {
      if (!wrapped) row.add_blanks(blanks);
      for (size_t k = i; k < end; ++k) {
        const Piece& p = pieces_[k];
        if (p.gloss_size == 0) {
          row.add_text(text_of(k), p.width);
        } else {
          const std::string_view gloss(glosses_.data() + p.gloss_start, p.gloss_size);
          row.add_unit(text_of(k), p.width, gloss, p.gloss_width);
        }
      }
      if (wrapped || width == 0 || row.extent() <= width || !before.filled) break;
      row.restore(before);
      row.next(next_row());
      wrapped = true;
    }
    blanks = {};
    i = end;
  }
  row.add_blanks(blanks);
  text_.clear();
  glosses_.clear();
  pieces_.clear();
  flushed_ = 0;
  return count;
}

}  // namespace kvt
