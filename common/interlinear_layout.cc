#include "common/interlinear_layout.h"

#include <algorithm>

#include "common/line_store.h"

namespace kvt {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A pair of lines being filled from the left.
class RowBuilder {
 public:
  // The state to return to when a run of text does not fit after all.
  struct Mark {
    size_t text_size, glosses_size, column, gloss_end;
    bool glossed, filled;
    size_t pad_at;
  };

  // Blanks and tabs; a tab reaches to the next multiple of kTabWidth.
  void add_blanks(std::string_view blanks) {
    for (const char c : blanks) {
      const size_t to = c == '\t' ? (column_ / kTabWidth + 1) * size_t{kTabWidth} : column_ + 1;
      row_.text.append(to - column_, ' ');
      column_ = to;
    }
    if (!blanks.empty()) pad_at_ = row_.text.size();
  }
  void add_text(std::string_view text, size_t width) {
    row_.text += text;
    column_ += width;
    filled_ = true;
  }
  void add_unit(std::string_view text, size_t width, std::string_view gloss, size_t gloss_width) {
    const size_t start = std::max(column_, glossed_ ? gloss_end_ + 1 : 0);
    row_.text.insert(std::min(pad_at_, row_.text.size()), start - column_, ' ');
    column_ = start;
    add_text(text, width);
    row_.glosses.append(start - gloss_end_, ' ');
    row_.glosses += gloss;
    gloss_end_ = start + gloss_width;
    glossed_ = true;
    pad_at_ = std::string::npos;
  }

  // The columns that the wider of the two lines takes.
  size_t extent() const { return std::max(column_, gloss_end_); }
  // Whether the row holds text beyond blanks.
  bool filled() const { return filled_; }
  Mark mark() const {
    return {row_.text.size(), row_.glosses.size(), column_, gloss_end_, glossed_, filled_, pad_at_};
  }
  // Takes back what came after m; all of it was appended behind m's sizes.
  void restore(const Mark& m) {
    row_.text.resize(m.text_size);
    row_.glosses.resize(m.glosses_size);
    column_ = m.column;
    gloss_end_ = m.gloss_end;
    glossed_ = m.glossed;
    filled_ = m.filled;
    pad_at_ = m.pad_at;
  }
  // The row so far; the builder starts the next one.
  InterlinearRow take() {
    InterlinearRow done = std::move(row_);
    *this = RowBuilder();
    return done;
  }

 private:
  InterlinearRow row_;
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
  Piece unit{std::string(text), display_width(text, encoding_), std::string(gloss), 0, false};
  std::replace(unit.gloss.begin(), unit.gloss.end(), '\t', ' ');
  unit.gloss_width = display_width(unit.gloss, encoding_);
  pieces_.push_back(std::move(unit));
}

void InterlinearLine::flush_text() {
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const bool blank = is_blank(rest[0]);
    size_t end = 1;
    while (end < rest.size() && is_blank(rest[end]) == blank) ++end;
    push(rest.substr(0, end), blank);
    rest.remove_prefix(end);
  }
  pending_.clear();
}

void InterlinearLine::push(std::string_view text, bool blank) {
  if (!pieces_.empty() && pieces_.back().gloss.empty() && pieces_.back().blank == blank) {
    pieces_.back().text += text;
  } else {
    pieces_.push_back(Piece{std::string(text), 0, "", 0, blank});
  }
  if (!blank) pieces_.back().width = display_width(pieces_.back().text, encoding_);
}

std::vector<InterlinearRow> InterlinearLine::lay_out(size_t width) {
  flush_text();
  std::vector<InterlinearRow> rows;
  RowBuilder row;
  std::string_view blanks;  // the blank run in front of the next run of text
  for (size_t i = 0; i < pieces_.size();) {
    if (pieces_[i].blank) {
      blanks = pieces_[i++].text;
      continue;
    }
    size_t end = i;
    while (end < pieces_.size() && !pieces_[end].blank) ++end;
    const RowBuilder::Mark before = row.mark();
    for (bool wrapped = false;;) {
      if (!wrapped) row.add_blanks(blanks);
      for (size_t k = i; k < end; ++k) {
        const Piece& p = pieces_[k];
        if (p.gloss.empty()) {
          row.add_text(p.text, p.width);
        } else {
          row.add_unit(p.text, p.width, p.gloss, p.gloss_width);
        }
      }
      if (wrapped || width == 0 || row.extent() <= width || !before.filled) break;
      row.restore(before);
      rows.push_back(row.take());
      wrapped = true;
    }
    blanks = {};
    i = end;
  }
  row.add_blanks(blanks);
  rows.push_back(row.take());
  pieces_.clear();
  return rows;
}

}  // namespace kvt
