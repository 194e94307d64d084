#include "common/sjis_evidence.h"

#include "common/sjis.h"

namespace kvt {

void SjisScan::high_unit(bool japanese, bool bad) {
  ++e_.high;
  if (bad) {
    ++e_.bad;
    if (e_.first_bad_line == 0) e_.first_bad_line = line_;
  }
  // Two neighbours from 0x80 on are both Japanese-looking.
  if (last_high_ && !last_counted_) ++e_.japanese;
  const bool counted = japanese || last_high_;
  if (counted) ++e_.japanese;
  last_high_ = true;
  last_counted_ = counted;
}

void SjisScan::feed(std::string_view piece) {
  for (const char ch : piece) {
    const auto c = static_cast<unsigned char>(ch);
    if (after_lead_) {
      after_lead_ = false;
      if (is_sjis_trail(c)) {
        high_unit(c >= 0x80, false);
        continue;
      }
      high_unit(false, true);
    }
    if (c < 0x80) {
      last_high_ = false;
      if (c == '\n') ++line_;
    } else if (is_sjis_lead(c)) {
      after_lead_ = true;
    } else {
      high_unit(false, c == 0x80 || c == 0xA0 || c >= 0xFD);
    }
  }
}

SjisEvidence SjisScan::finish() {
  if (after_lead_) high_unit(false, true);
  after_lead_ = false;
  return e_;
}

}  // namespace kvt
