#include "exporter/json_text.h"

#include <charconv>

#include "common/utf8.h"

namespace kvt {
namespace {

// A reader of one JSON text, which stops at the first fault.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool failed() const { return failed_; }
  void skip_space() {
    while (at_ < text_.size() &&
           std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
      ++at_;
  }
  // Takes c (after white space) when it comes next.
  bool take(char c) {
    skip_space();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool at_end() {
    skip_space();
    return at_ == text_.size();
  }
  bool peek(char c) {
    skip_space();
    return at_ < text_.size() && text_[at_] == c;
  }
  // A string, its escapes decoded.
  std::string string() {
    std::string out;
    if (!take('"')) return fail();
    while (at_ < text_.size() && text_[at_] != '"') {
      const char c = text_[at_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ == text_.size()) return fail();
      const char e = text_[at_++];
      const std::string_view simple = "\"\\/bfnrt";
      const size_t which = simple.find(e);
      if (which != std::string_view::npos) {
        out += "\"\\/\b\f\n\r\t"[which];
      } else if (e == 'u') {
        append_utf8(code_point(), &out);
      } else {
        return fail();
      }
    }
    if (!take('"')) return fail();
    return out;
  }
  // Any value, passed over.
  void skip_value() {
    skip_space();
    if (peek('"')) {
      string();
    } else if (take('{')) {
      skip_members();
    } else if (take('[')) {
      if (take(']')) return;
      do skip_value();
      while (!failed_ && take(','));
      if (!take(']')) fail();
    } else {
      const size_t start = at_;
      while (at_ < text_.size() &&
             std::string_view(",]} \t\r\n").find(text_[at_]) == std::string_view::npos)
        ++at_;
      if (at_ == start) fail();
    }
  }
  // Whether the literal word comes next; takes it when it does.
  bool take_word(std::string_view word) {
    skip_space();
    if (!text_.substr(at_).starts_with(word)) return false;
    at_ += word.size();
    return true;
  }
  std::string fail() {
    failed_ = true;
    at_ = text_.size();
    return "";
  }

 private:
  void skip_members() {
    if (take('}')) return;
    do {
      string();
      if (!take(':')) fail();
      skip_value();
    } while (!failed_ && take(','));
    if (!take('}')) fail();
  }
  // The four hex digits behind \u, a surrogate pair joined.
  char32_t code_point() {
    const char32_t high = four_hex();
    if (high < 0xD800 || high > 0xDBFF || !text_.substr(at_).starts_with("\\u")) return high;
    at_ += 2;
    const char32_t low = four_hex();
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  }
  char32_t four_hex() {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(
        text_.data() + at_, text_.data() + std::min(at_ + 4, text_.size()), value, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) {
      fail();
      return 0;
    }
    at_ += 4;
    return value;
  }

  std::string_view text_;
  size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Status json_member_string(std::string_view text, std::string_view name,
                          std::optional<std::string>* value) {
  JsonReader reader(text);
  const auto bad = [](std::string cause) { return Status::error("", "", std::move(cause)); };
  if (!reader.take('{')) return bad("the reply is no JSON object");
  bool found = false;
  if (!reader.take('}')) {
    do {
      const std::string key = reader.string();
      if (!reader.take(':')) reader.fail();
      if (key != name || reader.failed()) {
        reader.skip_value();
        continue;
      }
      found = true;
      if (reader.take_word("null")) {
        value->reset();
      } else if (reader.peek('"')) {
        *value = reader.string();
      } else {
        return bad("the reply's \"" + std::string(name) + "\" is neither a string nor null");
      }
    } while (!reader.failed() && reader.take(','));
    if (!reader.take('}')) reader.fail();
  }
  if (reader.failed() || !reader.at_end()) return bad("the reply is no JSON object");
  if (!found) return bad("the reply has no \"" + std::string(name) + "\"");
  return Status();
}

}  // namespace kvt
