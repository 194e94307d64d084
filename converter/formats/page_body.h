// The body of an html page, gathered until the figures that open the page
// are known.
#pragma once

#include <cstddef>
#include <string>

#include "common/status.h"
#include "common/unique_fd.h"
#include "converter/io/output_stream.h"

namespace kvt::html {

// The page's body until the page is written: in memory up to a bound, then
// in a temporary file.
class PageBody {
 public:
  explicit PageBody(size_t in_memory) : in_memory_(in_memory) {}

  // Where the body's bytes are appended; '\n' stands for a line end.
  std::string* bytes() { return &memory_; }
  // Moves the bytes in memory to the file once they reach the bound.
  void spill();
  // The bytes of the body so far.
  size_t size() const { return in_file_ + memory_.size(); }
  // Writes the body's bytes from `from` up to `to` into out.
  void write_to(OutputStream* out, size_t from, size_t to);
  const Status& status() const { return status_; }

 private:
  void open_file();

  size_t in_memory_;
  std::string memory_;
  size_t in_file_ = 0;  // the bytes before memory_, in the file
  std::string folder_;  // where the file is
  UniqueFd file_;
  Status status_;
};

}  // namespace kvt::html
