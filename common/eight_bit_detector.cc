#include "common/eight_bit_detector.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kvt {

namespace {

constexpr std::string_view kWindows1252 = "WINDOWS-1252";

// The 8-bit encodings of scripts other than the Western European ones.
bool non_western(const std::string& name) {
  static constexpr std::string_view kNames[] = {
      "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",
      "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",   "ISO-8859-10",  "ISO-8859-11",
      "ISO-8859-13",  "ISO-8859-16",  "WINDOWS-1250", "WINDOWS-1251", "WINDOWS-1253",
      "WINDOWS-1254", "WINDOWS-1255", "WINDOWS-1256", "WINDOWS-1257", "WINDOWS-1258",
      "KOI8-R",       "KOI8-U",       "IBM855",       "IBM866",       "TIS-620",
      "MAC-CYRILLIC", "ISO-8859-8-I", "VISCII"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// The answers that name no 8-bit encoding.
bool multi_byte_or_none(const std::string& name) {
  return name.empty() || name == "ASCII" || name.starts_with("UTF-") || name.starts_with("EUC-") ||
         name.starts_with("ISO-2022") || name == "BIG5" || name == "GB18030" ||
         name == "HZ-GB-2312";
}

}  // namespace

EightBitVerdict choose_encoding(const SjisEvidence& e, std::string_view answer) {
  std::string name(answer);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const EightBitVerdict sjis{std::string(kShiftJisName), e.first_bad_line};
  const bool runs = e.japanese * 2 >= e.high;
  if (e.high == 0 || (runs && e.bad * 10 <= e.high)) return sjis;
  if (name == kShiftJisName || name == "CP932") return sjis;
  if (multi_byte_or_none(name))
    return e.bad == 0 ? sjis : EightBitVerdict{std::string(kWindows1252)};
  if (non_western(name) && runs) return EightBitVerdict{name};
  return EightBitVerdict{std::string(kWindows1252)};
}

void EightBitDetector::Free::operator()(uchardet* detector) const { uchardet_delete(detector); }

EightBitDetector::EightBitDetector() : detector_(uchardet_new()) {}

EightBitDetector::~EightBitDetector() = default;

void EightBitDetector::feed(std::string_view piece) {
  scan_.feed(piece);
  const size_t take = std::min(piece.size(), kDetectorBytes - fed_);
  if (detector_ && take > 0) uchardet_handle_data(detector_.get(), piece.data(), take);
  fed_ += take;
}

EightBitVerdict EightBitDetector::finish() {
  std::string answer;
  if (detector_) {
    uchardet_data_end(detector_.get());
    answer = uchardet_get_charset(detector_.get());
  }
  return choose_encoding(scan_.finish(), answer);
}

}  // namespace kvt
