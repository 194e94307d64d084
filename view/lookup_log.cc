#include "view/lookup_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "common/dictionary.h"
#include "common/link_rule.h"
#include "common/unique_fd.h"

namespace kvt {
namespace {

void append(LogEvent event, std::string_view word, std::optional<std::string_view> japanese,
            const LogPlace& place) {
  if (!logging_on()) return;
  const std::string path = log_path();
  UniqueFd fd;
  if (!open_following(path, O_WRONLY | O_APPEND | O_CREAT, 0644, "cannot write", &fd).ok()) return;
  // One write per line: lines of viewers that share the log never mix.
  const std::string stamp = log_time_stamp(static_cast<long long>(std::time(nullptr)));
  const std::string line = format_log_line({stamp, event, word, japanese, place}) + "\r\n";
  [[maybe_unused]] const ssize_t n = ::write(fd.get(), line.data(), line.size());
}

}  // namespace

std::string log_path() { return kvt_prefix() + std::string(kLookUpLogName); }

bool logging_on() {
  const char* v = std::getenv("KVTLOG");
  return v == nullptr || std::string_view(v) != "off";
}

void log_look_up(std::string_view word, std::string_view japanese, bool found,
                 const LogPlace& place) {
  if (found) {
    append(LogEvent::kFound, word, japanese, place);
  } else {
    append(LogEvent::kMissing, word, std::nullopt, place);
  }
}

void log_change(std::string_view word, std::string_view japanese, bool was_found,
                const LogPlace& place) {
  append(was_found ? LogEvent::kChanged : LogEvent::kRegistered, word, japanese, place);
}

}  // namespace kvt
