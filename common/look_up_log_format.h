// The line format of the look-up log KVT.LOG: the one place that writes and
// reads it. A line (Shift-JIS, CR LF at its end in the file) is
//
//   2026-12-20 13:05:12 found hello : こんにちは<TAB>story.txt<TAB>12<TAB>"Hello," he said.
//   2026-12-20 13:05:20 missing quokka<TAB>story.txt<TAB>14<TAB>A quokka smiled.
//   2026-12-20 13:05:31 registered quokka : クオッカ<TAB>story.txt<TAB>14<TAB>A quokka smiled.
//   2026-12-20 13:06:02 changed hello : やあ<TAB>story.txt<TAB>12<TAB>"Hello," he said.
//
// the local time, what happened, the word (lower case) and, except for a
// missing word, " : " and its Japanese side (which may be empty); then the
// place of the look-up: the text's file name, its line (from 1) and that
// line as the viewer shows it, the name and the line in Shift-JIS like the
// rest. Lines written before places were logged end
// behind the word or its Japanese side.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace kvt {

// The log's name, beside the dictionary: KVT + "KVT.LOG".
constexpr std::string_view kLookUpLogName = "KVT.LOG";

enum class LogEvent {
  kFound,       // a look-up of a word the dictionary has
  kMissing,     // a look-up of a word it lacks
  kRegistered,  // the word had no entry and was given one
  kChanged,     // the word's entry was given another Japanese side
};

// The event's word in the line: "found", "missing", "registered", "changed".
std::string_view log_event_name(LogEvent event);

// Where the word was looked up.
struct LogPlace {
  std::string_view file;      // the text's name
  uint64_t line = 0;          // its line, from 1
  std::string_view sentence;  // the sentence around the word (common/log_sentence.h)
};

struct LogRecord {
  std::string_view stamp;  // local time, "YYYY-MM-DD HH:MM:SS"
  LogEvent event = LogEvent::kFound;
  std::string_view word;
  std::optional<std::string_view> japanese;  // none for kMissing, always one for the others
  std::optional<LogPlace> place;             // none on old lines
};

// The local time of when (seconds since the epoch) as a line's stamp.
std::string log_time_stamp(long long when);

// The line of record without its line end. A TAB, CR or LF in the word, the
// Japanese side or the file name, and a CR or LF in the sentence, become a
// space, so that the line parses back into the same fields (a TAB in the
// sentence stays: the sentence is the rest of the line).
std::string format_log_line(const LogRecord& record);

// Reads line (without its LF; a CR at its end is dropped) into *out, whose
// views point into line. On failure *out is unspecified and the status's
// cause says what is wrong with the line ("no time stamp", "unknown event
// \"looked\"", ...); its action and path are empty, for the caller to name
// the file and the line.
Status parse_log_line(std::string_view line, LogRecord* out);

}  // namespace kvt
