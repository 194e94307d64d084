#include "converter/io/output_stream.h"

namespace kvt {

namespace {

// Bytes are converted in blocks of about this size: converting every token
// on its own would cost a call of iconv for each.
constexpr size_t kRecodeBlock = 16 * 1024;

// The length of the part of bytes that ends with a whole character, so that
// a character cut by the end of a block waits for its other bytes.
size_t whole_characters(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kShiftJis) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (is_sjis_lead(static_cast<unsigned char>(bytes[i]))) {
        if (i + 1 == bytes.size()) return i;
        i += 2;
      } else {
        ++i;
      }
    }
    return bytes.size();
  }
  // A UTF-8 sequence is at most 4 bytes: look back for its lead.
  for (size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (is_utf8_continuation(c)) continue;
    const size_t length = utf8_sequence_length(c);
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace

OutputStream::OutputStream(int fd, TextEncoding from, TextEncoding to, bool crlf)
    : out_(fd), from_(from), to_(to), crlf_(crlf) {
  if (from != to) recoder_ = std::make_unique<Recoder>(iconv_name(from), iconv_name(to));
}

OutputStream::OutputStream(std::string* memory, TextEncoding from, TextEncoding to, bool crlf)
    : out_(memory), from_(from), to_(to), crlf_(crlf) {
  if (from != to) recoder_ = std::make_unique<Recoder>(iconv_name(from), iconv_name(to));
}

OutputStream::~OutputStream() { flush(); }

void OutputStream::recode(std::string_view bytes) {
  if (!converts()) return;
  pending_.append(bytes);
  if (pending_.size() < kRecodeBlock) return;
  const size_t whole = whole_characters(pending_, from_);
  convert(std::string_view(pending_).substr(0, whole));
  pending_.erase(0, whole);
}

void OutputStream::convert(std::string_view whole) {
  if (from_ == TextEncoding::kShiftJis && to_ == TextEncoding::kUtf8) {
    // The common direction goes by table: iconv would cost more than the conversion itself.
    converted_.clear();
    SjisToUtf8::table().convert(whole, &converted_);
    out_.write_raw(converted_);
  } else {
    // A UTF-8 text's byte order mark has no place in Shift-JIS.
    std::string text(whole);
    if (from_ == TextEncoding::kUtf8) {
      for (size_t at; (at = text.find("\xef\xbb\xbf")) != std::string::npos;) text.erase(at, 3);
    }
    size_t unconverted = 0;
    out_.write_raw(recoder_->convert(text, "?", nullptr, &unconverted));
    replaced_ += unconverted;
  }
}

void OutputStream::flush_pending() {
  if (pending_.empty()) return;
  // A line end or the end ends every character.
  convert(pending_);
  pending_.clear();
}

void OutputStream::write_output_lines(std::string_view bytes) {
  if (!converts()) return;
  flush_pending();
  if (!crlf_) {
    out_.write_raw(bytes);
    return;
  }
  for (size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
    out_.write_raw(bytes.substr(0, end));
    out_.write_raw(line_end_bytes());
    bytes.remove_prefix(end + 1);
  }
  out_.write_raw(bytes);
}

bool OutputStream::flush() {
  if (!converts()) return false;
  flush_pending();
  return out_.flush();
}

}  // namespace kvt
