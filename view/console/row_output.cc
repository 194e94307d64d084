#include "view/console/row_output.h"

#include <algorithm>

namespace kvt {

int dosv_putstr(Screen& vram, int shift, int row, std::string_view text, int attr) {
  enum class Lead { kNone, kAfterLead, kAfterTrail } state = Lead::kNone;
  size_t pos = 0;
  if (shift < 0) {
    const size_t hidden = std::min(static_cast<size_t>(-static_cast<long>(shift)), text.size());
    for (; pos < hidden; ++pos) {
      if (state == Lead::kAfterLead) {
        state = Lead::kAfterTrail;
      } else {
        state = dosv_lead(static_cast<unsigned char>(text[pos])) ? Lead::kAfterLead : Lead::kNone;
      }
    }
  }
  if (row < 0 || row >= vram.rows()) return 0;
  const int columns = vram.cols();
  const auto a = static_cast<uint8_t>(attr);
  int written = 0;
  for (; pos < text.size() && written < columns; ++pos, ++written) {
    vram.put(written, row, Cell{static_cast<uint8_t>(text[pos]), a});
  }
  if (written == columns && columns >= 2 && dosv_lead(vram.at(columns - 1, row).ch) &&
      !dosv_lead(vram.at(columns - 2, row).ch)) {
    vram.put(columns - 1, row, Cell{kRightCut, a});
  }
  if (written > 0 && state == Lead::kAfterLead) vram.put(0, row, Cell{kLeftCut, a});
  return written;
}

}  // namespace kvt
