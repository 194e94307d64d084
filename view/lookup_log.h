// The look-up log: KVT.LOG beside the dictionary (KVT + "KVT.LOG"), one line
// per look-up, registration and change, so that the user can review what
// they looked up. Shift-JIS with CR LF line ends, like the dictionary:
//
//   2026-12-20 13:05:12 found hello : こんにちは
//   2026-12-20 13:05:20 missing quokka
//   2026-12-20 13:05:31 registered quokka : クオッカ
//   2026-12-20 13:06:02 changed hello : やあ
//
// The environment variable KVTLOG=off turns it off. A log that cannot be
// written is passed over: it never stops the viewer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvt {

constexpr std::string_view kLogName = "KVT.LOG";

// KVT's value followed by the log's name.
std::string log_path();
// Whether the log is written (KVTLOG is not "off").
bool logging_on();

// A look-up of word (lower case): found with its Japanese side, or missing.
void log_look_up(std::string_view word, std::string_view japanese, bool found);
// A registration (the word had no entry) or a change, written to the dictionary.
void log_change(std::string_view word, std::string_view japanese, bool was_found);

// The log line without its line end, for a time given as seconds since the
// epoch: what happened to the word and, when it has one, its Japanese side.
std::string log_line(long long when, std::string_view what, std::string_view word,
                     std::optional<std::string_view> japanese);

}  // namespace kvt
