/*
 * Turns the byte cells of a screen row into the strings that draw them. layout() walks the row,
 * settles ASCII and control bytes itself and looks the others up through pair() and single(),
 * which have decode() fill an entry on first use and then keep it. Converted entries rest on the
 * locale in force at that moment, so a table must not outlive a change of locale.
 */
#include "view/terminal/glyphs.h"

#include <cwchar>

#include "common/sjis.h"

namespace kvt {
namespace {

// 0x40 to 0x7E are ASCII too, so a byte counts as a trail only by the lead before it.
bool is_trail(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
bool is_half_kana(uint8_t c) { return c >= 0xA1 && c <= 0xDF; }

// The glyph of a byte that is no character of its own: controls, edge markers.
char control_glyph(uint8_t c) {
  switch (c) {
    case '\n':
      return ' ';
    case kRightCut:
      return '>';
    case kLeftCut:
      return '<';
    default:
      return '.';
  }
}

}  // namespace

GlyphTable::Mode GlyphTable::mode_for_locale() {
  return sjis_passes_through() ? Mode::kShiftJis : Mode::kConvert;
}

GlyphTable::GlyphTable(Mode mode) : mode_(mode), pairs_(65536), singles_(256) {
  if (mode_ == Mode::kConvert)
    to_terminal_ = std::make_unique<Recoder>("CP932", terminal_encoding());
}

GlyphTable::~GlyphTable() = default;

void GlyphTable::decode(std::string_view sjis, int cells, Entry* e) {
  // Set first, so that each early return leaves the entry settled as undecodable and it is not
  // tried again.
  e->state = 3;
  // No Recoder exists in this mode: return before to_terminal_ is used.
  if (mode_ == Mode::kShiftJis) {
    e->bytes.assign(sjis);
    e->state = 1;
    return;
  }
  bool exact = false;
  std::string out = to_terminal_->convert(sjis, "", &exact);
  if (!exact || out.empty()) return;
  std::mbstate_t st{};
  wchar_t wc = 0;
  const size_t n = std::mbrtowc(&wc, out.data(), out.size(), &st);
  // One character must use up all the output; mbrtowc's error values and its 0 for a NUL differ
  // from the size too.
  if (n != out.size()) return;
  const int w = ::wcwidth(wc);
  if (w < 0) return;  // not printable: never sent
  if (cells == 1 && w != 1) return;
  e->bytes = std::move(out);
  // With w 1, a pair such as 0x81 0xA6 gets state 2, pinned; with w 2 it gets 1.
  e->state = cells == 2 && w != 2 ? 2 : 1;
}

const GlyphTable::Entry& GlyphTable::pair(uint8_t lead, uint8_t trail) {
  Entry& e = pairs_[lead * 256u + trail];
  if (e.state == 0) {
    const char b[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    decode(std::string_view(b, 2), 2, &e);
  }
  return e;
}

const GlyphTable::Entry& GlyphTable::single(uint8_t byte) {
  Entry& e = singles_[byte];
  if (e.state == 0) {
    const char b = static_cast<char>(byte);
    decode(std::string_view(&b, 1), 1, &e);
  }
  return e;
}

void GlyphTable::layout(const Cell* cells, int cols, std::vector<Glyph>* out) {
  // The glyphs of the row before are overwritten in place: their strings
  // keep their room, so a row is laid out without allocating.
  size_t n = 0;
  for (int x = 0; x < cols;) {
    const Cell& c = cells[x];
    if (n == out->size()) out->emplace_back();
    Glyph& g = (*out)[n++];
    g.x = x;
    g.width = 1;
    g.attr = c.attr;
    g.pinned = false;
    if (c.ch >= 0x20 && c.ch < 0x7F) {
      g.bytes.assign(1, static_cast<char>(c.ch));
    } else if (c.ch < 0x20 || c.ch == 0x7F) {
      g.bytes.assign(1, control_glyph(c.ch));
    } else if (is_sjis_lead(c.ch) && x + 1 < cols && is_trail(cells[x + 1].ch)) {
      const Entry& e = pair(c.ch, cells[x + 1].ch);
      if (e.state == 1 || e.state == 2) {
        g.width = 2;
        g.bytes.assign(e.bytes);
        g.pinned = e.state == 2;
      } else {
        // The width stays 1, so the trail cell is read again by itself: 0x85 0x40 becomes '?' and
        // '@'.
        g.bytes.assign(1, '?');
      }
    } else if (is_half_kana(c.ch)) {
      const Entry& e = single(c.ch);
      if (e.state == 1) {
        g.bytes.assign(e.bytes);
      } else {
        g.bytes.assign(1, '?');
      }
    } else {
      g.bytes.assign(1, '?');
    }
    x += g.width;
  }
  out->resize(n);
}

}  // namespace kvt
