// The look-up log: KVT.LOG beside the dictionary (KVT + "KVT.LOG"), one line
// per look-up, registration and change, so that the user can review what
// they looked up and where. Shift-JIS with CR LF line ends, like the
// dictionary; each line ends with three TAB-separated fields (shown as
// <TAB>): the text file's name as the user gave it, the number of the line
// that holds the word (from 1), and the sentence around the word
// (common/look_up_log_format.h has the whole format):
//
//   2026-12-20 13:05:12 found hello : こんにちは<TAB>story.txt<TAB>12<TAB>"Hello," he said.
//   2026-12-20 13:05:20 missing quokka<TAB>story.txt<TAB>30<TAB>A quokka smiled.
//   2026-12-20 13:05:31 registered quokka : クオッカ<TAB>story.txt<TAB>30<TAB>A quokka smiled.
//   2026-12-20 13:06:02 changed hello : やあ<TAB>story.txt<TAB>12<TAB>"Hello," he said.
//
// Lines written before the three fields were added end behind the word or
// its Japanese side; they stay valid. The environment variable KVTLOG=off
// turns the log off. A log that cannot be written is passed over: it never
// stops the viewer.
#pragma once

#include <string>
#include <string_view>

#include "common/look_up_log_format.h"

namespace kvt {

// KVT's value followed by the log's name.
std::string log_path();
// Whether the log is written (KVTLOG is not "off").
bool logging_on();

// A look-up of word (lower case) from place: found with its Japanese side,
// or missing.
void log_look_up(std::string_view word, std::string_view japanese, bool found,
                 const LogPlace& place);
// A registration (the word had no entry) or a change, written to the
// dictionary, of word from place.
void log_change(std::string_view word, std::string_view japanese, bool was_found,
                const LogPlace& place);

}  // namespace kvt
