// The time from which on --since takes the log's lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvt {

// date, YYYY-MM-DD[ HH:MM[:SS]], as the stamp of its first second,
// "YYYY-MM-DD HH:MM:SS", which the log's stamps are compared with; none
// when it is no such date or time (month 1-12, day 1-31, hour 0-23,
// minute and second 0-59).
std::optional<std::string> since_stamp(std::string_view date);

}  // namespace kvt
