// The look-up log's reader and the cards file: any bytes as KVT.LOG. Each
// line that reads is written again and reads back as the same fields; the
// cards are distinct and have a rendering; the cards file is UTF-8 and reads
// back, by the importer's quoting rules, as one record of five fields per
// card, each field as the card's note holds it.
#include <string>
#include <string_view>
#include <vector>

#include "common/look_up_log_format.h"
#include "common/utf8.h"
#include "exporter/card_collection.h"
#include "exporter/card_file.h"
#include "fuzz/check.h"

namespace kvt {
namespace {

bool same_record(const LogRecord& a, const LogRecord& b) {
  if (a.stamp != b.stamp || a.event != b.event || a.word != b.word || a.japanese != b.japanese ||
      a.place.has_value() != b.place.has_value())
    return false;
  return !a.place || (a.place->file == b.place->file && a.place->line == b.place->line &&
                      a.place->sentence == b.place->sentence);
}

void check_lines(std::string_view log) {
  while (!log.empty()) {
    const size_t end = log.find('\n');
    const std::string_view line = log.substr(0, end);
    log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
    // A CR inside the line is read into a field, which is written with a space for it.
    if (line.substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)).find('\r') !=
        std::string_view::npos)
      continue;
    LogRecord record;
    if (!parse_log_line(line, &record).ok()) continue;
    const std::string again = format_log_line(record);
    FUZZ_CHECK(again.find_first_of("\r\n") == std::string::npos, "a written line holds a break");
    LogRecord reread;
    FUZZ_CHECK(parse_log_line(again, &reread).ok(), "a written line does not read back");
    // A line read holds no TAB in its fields before the sentence: it is written as it came.
    FUZZ_CHECK(same_record(record, reread), "a written line reads back as other fields");
  }
}

// The records of a cards file behind its header lines, by the importer's
// rules: a field in double quotes runs to the lone closing quote, "" in it
// being one quote; a line that begins with '#' is a comment.
std::vector<std::vector<std::string>> read_records(std::string_view file, char separator) {
  while (file.starts_with('#')) file.remove_prefix(file.find('\n') + 1);
  std::vector<std::vector<std::string>> records;
  while (!file.empty()) {
    FUZZ_CHECK(!file.starts_with('#'), "a record begins with #");
    std::vector<std::string>& record = records.emplace_back(1);
    size_t i = 0;
    bool quoted = false;
    for (; i < file.size(); ++i) {
      const char c = file[i];
      if (quoted) {
        if (c != '"') {
          record.back() += c;
        } else if (i + 1 < file.size() && file[i + 1] == '"') {
          record.back() += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == '"' && record.back().empty()) {
        quoted = true;
      } else if (c == separator) {
        record.emplace_back();
      } else if (c == '\n') {
        break;
      } else {
        FUZZ_CHECK(c != '"' && c != '\r', "an unquoted field holds a quote or a CR");
        record.back() += c;
      }
    }
    FUZZ_CHECK(!quoted && i < file.size(), "a record does not end with a line end");
    file.remove_prefix(i + 1);
  }
  return records;
}

void check_cards(std::string_view log) {
  CardCollection collection;
  std::vector<LogProblem> problems;
  collection.add_log(log, "", &problems);
  for (size_t i = 1; i < problems.size(); ++i)
    FUZZ_CHECK(problems[i - 1].line < problems[i].line, "the problems are out of order");
  std::vector<Note> notes;
  for (const Card& card : collection.cards()) {
    FUZZ_CHECK(!card.rendering.empty(), "a card without a rendering");
    notes.push_back(note_of(card));
  }
  for (const Separator separator : {Separator::kTab, Separator::kComma}) {
    const std::string file = card_file(notes, {separator, "", ""});
    FUZZ_CHECK(is_utf8(file), "the cards file is no UTF-8");
    const auto records = read_records(file, separator == Separator::kTab ? '\t' : ',');
    FUZZ_CHECK(records.size() == notes.size(), "the cards file reads as another number of cards");
    for (size_t i = 0; i < notes.size(); ++i) {
      const Note& n = notes[i];
      FUZZ_CHECK(records[i] ==
                     (std::vector<std::string>{n.word, n.rendering, n.sentence, n.source, "kvt"}),
                 "a card's fields read back otherwise");
    }
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view log(reinterpret_cast<const char*>(data), size);
  kvt::check_lines(log);
  kvt::check_cards(log);
  return 0;
}
