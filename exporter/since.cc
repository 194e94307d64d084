#include "exporter/since.h"

namespace kvt {
namespace {

// The number of the two digits at text[at], or -1.
int two_digits(std::string_view text, size_t at) {
  const auto digit = [&](size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  if (!digit(at) || !digit(at + 1)) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool in_range(int value, int low, int high) { return value >= low && value <= high; }

}  // namespace

std::optional<std::string> since_stamp(std::string_view date) {
  constexpr std::string_view kStart = "0000-00-00 00:00:00";
  if (date.size() != 10 && date.size() != 16 && date.size() != 19) return std::nullopt;
  for (size_t i = 0; i < 4; ++i)
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  if (date[4] != '-' || date[7] != '-' || !in_range(two_digits(date, 5), 1, 12) ||
      !in_range(two_digits(date, 8), 1, 31))
    return std::nullopt;
  if (date.size() >= 16 &&
      (date[10] != ' ' || date[13] != ':' || !in_range(two_digits(date, 11), 0, 23) ||
       !in_range(two_digits(date, 14), 0, 59)))
    return std::nullopt;
  if (date.size() == 19 && (date[16] != ':' || !in_range(two_digits(date, 17), 0, 59)))
    return std::nullopt;
  return std::string(date) + std::string(kStart.substr(date.size()));
}

}  // namespace kvt
