// How the viewer ends when it cannot go on, and the OS text that its
// messages carry.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace kvt {

// Thrown where the viewer cannot go on. main catches it, gives the terminal
// back, prints message() on standard output and "kvtview: " diagnosis() on
// standard error, and ends with status 1.
class ViewerFailure : public std::runtime_error {
 public:
  // message: the viewer's message in Shift-JIS with its line end. diagnosis:
  // one line without its line end that names the file and the cause, in the
  // OS's encoding.
  ViewerFailure(std::string message, const std::string& diagnosis)
      : std::runtime_error(diagnosis), message_(std::move(message)) {}

  const std::string& message() const { return message_; }
  const char* diagnosis() const { return what(); }

 private:
  std::string message_;
};

// Text from the OS (a file name, a system message) in Shift-JIS, converted
// from the locale's encoding, with every control byte shown as '?'.
std::string sjis_from_os(std::string_view os_text);

}  // namespace kvt
