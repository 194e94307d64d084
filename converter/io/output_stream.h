// Where a conversion's bytes go: a file or standard output, with the line
// end the output wants and, when the output's encoding differs from the
// text's, converted on the way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/dos_text.h"
#include "common/sjis.h"
#include "converter/io/text_encoding.h"

namespace kvt {

class OutputStream {
 public:
  // Writes to fd (not owned). Bytes come in the text's encoding (from) and go
  // out in to; line_end() writes crlf ? CR LF : LF. When the converter from
  // one to the other cannot be loaded, ok() is false from the start and
  // error() says so: nothing may be written then.
  OutputStream(int fd, TextEncoding from, TextEncoding to, bool crlf);
  // Writes into *memory instead.
  OutputStream(std::string* memory, TextEncoding from, TextEncoding to, bool crlf);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // Bytes that hold no line end ('\n').
  void write(std::string_view bytes) {
    if (recoder_) {
      recode(bytes);
    } else {
      out_.write_raw(bytes);
    }
  }
  // The same, for bytes that may let memory behind them be read.
  void write_padded(PaddedView bytes) {
    if (recoder_) {
      recode(bytes.bytes());
    } else {
      out_.write_raw_padded(bytes);
    }
  }
  // Room for up to n bytes that go out as they stand (see DosWriter::room),
  // or null when the output's bytes are converted on the way.
  char* room(size_t n) { return recoder_ ? nullptr : out_.room(n); }
  void commit(size_t written) { out_.commit(written); }
  void line_end() {
    flush_pending();
    out_.write_raw(line_end_bytes());
  }
  // What line_end() writes: for a writer that builds a line with its end in
  // room() (where the bytes go out as they stand, nothing is pending).
  std::string_view line_end_bytes() const {
    return crlf_ ? std::string_view("\r\n") : std::string_view("\n");
  }
  // Bytes already in the output's encoding, whose every '\n' is a line end:
  // they go out as they stand, after the bytes before them.
  void write_output_lines(std::string_view bytes);
  // Writes out everything buffered; returns ok().
  bool flush();
  bool ok() const { return converts() && out_.ok(); }
  const std::string& error() const {
    return converts() ? out_.error() : recoder_->status().cause();
  }
  TextEncoding encoding() const { return to_; }
  // How many characters had no form in the output's encoding and went out as '?'.
  size_t replaced() const { return replaced_; }

 private:
  void recode(std::string_view bytes);
  // Converts and writes bytes that end with a whole character.
  void convert(std::string_view whole);
  void flush_pending();
  // The converter, when one is needed, was loaded.
  bool converts() const { return !recoder_ || recoder_->ok(); }

  DosWriter out_;
  TextEncoding from_;
  TextEncoding to_;
  bool crlf_;
  std::unique_ptr<Recoder> recoder_;  // null when from and to are the same
  std::string pending_;               // bytes not yet converted: a character may go on
  std::string converted_;             // scratch for a block's conversion
  size_t replaced_ = 0;
};

}  // namespace kvt
