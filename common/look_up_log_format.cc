#include "common/look_up_log_format.h"

#include <charconv>
#include <ctime>

namespace kvt {
namespace {

constexpr std::string_view kStampPattern = "0000-00-00 00:00:00";
constexpr std::string_view kJapaneseMark = " : ";
constexpr LogEvent kEvents[] = {LogEvent::kFound, LogEvent::kMissing, LogEvent::kRegistered,
                                LogEvent::kChanged};

bool is_stamp(std::string_view text) {
  if (text.size() != kStampPattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kStampPattern[i] == '0' ? !digit : text[i] != kStampPattern[i]) return false;
  }
  return true;
}

// Appends field with every byte of breaks made a space.
void append_field(std::string_view field, std::string_view breaks, std::string* out) {
  for (const char c : field) *out += breaks.find(c) == std::string_view::npos ? c : ' ';
}

Status bad(std::string cause) { return Status::error("", "", std::move(cause)); }

// The place behind the first TAB: file, line and sentence, TAB-separated.
Status parse_place(std::string_view rest, LogPlace* place) {
  const size_t file_end = rest.find('\t');
  const size_t line_end =
      file_end == std::string_view::npos ? file_end : rest.find('\t', file_end + 1);
  if (line_end == std::string_view::npos)
    return bad("the place needs a file, a line and a sentence, separated by TABs");
  place->file = rest.substr(0, file_end);
  const std::string_view number = rest.substr(file_end + 1, line_end - file_end - 1);
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), place->line);
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      place->line == 0)
    return bad("the line number \"" + std::string(number) + "\" is no number from 1 up");
  place->sentence = rest.substr(line_end + 1);
  return Status();
}

}  // namespace

std::string_view log_event_name(LogEvent event) {
  switch (event) {
    case LogEvent::kFound:
      return "found";
    case LogEvent::kMissing:
      return "missing";
    case LogEvent::kRegistered:
      return "registered";
    case LogEvent::kChanged:
      return "changed";
  }
  return "";
}

std::string log_time_stamp(long long when) {
  const auto t = static_cast<std::time_t>(when);
  struct tm local {};
  char stamp[32] = "";
  if (::localtime_r(&t, &local) != nullptr)
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  return stamp;
}

std::string format_log_line(const LogRecord& record) {
  constexpr std::string_view kFieldBreaks = "\t\r\n";
  std::string line(record.stamp);
  line += ' ';
  line += log_event_name(record.event);
  line += ' ';
  append_field(record.word, kFieldBreaks, &line);
  if (record.japanese) {
    line += kJapaneseMark;
    append_field(*record.japanese, kFieldBreaks, &line);
  }
  if (record.place) {
    line += '\t';
    append_field(record.place->file, kFieldBreaks, &line);
    line += '\t';
    line += std::to_string(record.place->line);
    line += '\t';
    append_field(record.place->sentence, "\r\n", &line);
  }
  return line;
}

Status parse_log_line(std::string_view line, LogRecord* out) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  *out = LogRecord();
  if (line.size() <= kStampPattern.size() || !is_stamp(line.substr(0, kStampPattern.size())) ||
      line[kStampPattern.size()] != ' ')
    return bad("no time stamp (YYYY-MM-DD HH:MM:SS) at its start");
  out->stamp = line.substr(0, kStampPattern.size());
  std::string_view head = line.substr(kStampPattern.size() + 1);
  const size_t tab = head.find('\t');
  if (tab != std::string_view::npos) {
    LogPlace place;
    const Status s = parse_place(head.substr(tab + 1), &place);
    if (!s.ok()) return s;
    out->place = place;
    head = head.substr(0, tab);
  }
  const size_t space = head.find(' ');
  const std::string_view name = head.substr(0, space);
  bool known = false;
  for (const LogEvent event : kEvents) {
    if (log_event_name(event) != name) continue;
    out->event = event;
    known = true;
  }
  if (!known) return bad("unknown event \"" + std::string(name) + "\"");
  const std::string_view rest = space == std::string_view::npos ? "" : head.substr(space + 1);
  const size_t mark = rest.find(kJapaneseMark);
  out->word = rest.substr(0, mark);
  if (out->word.empty() || out->word.find(' ') != std::string_view::npos)
    return bad("no single word behind \"" + std::string(name) + "\"");
  const bool missing = out->event == LogEvent::kMissing;
  if (missing != (mark == std::string_view::npos))
    return bad(missing ? "a missing word with a Japanese side" : "no Japanese side behind \" : \"");
  if (!missing) out->japanese = rest.substr(mark + kJapaneseMark.size());
  return Status();
}

}  // namespace kvt
