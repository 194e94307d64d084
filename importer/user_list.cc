#include "importer/user_list.h"

#include <fcntl.h>

#include <algorithm>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/sjis.h"
#include "common/unique_fd.h"
#include "importer/entry_word.h"
#include "importer/text_lines.h"

namespace kvt {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// U+FFFD, which Shift-JIS lacks: what stands for a broken UTF-16 unit.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
// How many bytes of a refused line's word the summary shows.
constexpr size_t kShownBytes = 24;

std::string lower(std::string_view name) {
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return s;
}

// The encoding that the byte-order mark at the start of bytes names, and its
// length; kDetect when there is none.
ListEncoding bom_encoding(std::string_view bytes, size_t* length) {
  for (auto [bom, encoding] :
       {std::pair{kUtf8Bom, ListEncoding::kUtf8}, std::pair{kUtf16LeBom, ListEncoding::kUtf16Le},
        std::pair{kUtf16BeBom, ListEncoding::kUtf16Be}}) {
    if (bytes.starts_with(bom)) {
      *length = bom.size();
      return encoding;
    }
  }
  *length = 0;
  return ListEncoding::kDetect;
}

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms,
// no surrogates, nothing beyond U+10FFFF), 0 when none starts there.
size_t utf8_length(std::string_view s, size_t i) {
  auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

bool is_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = utf8_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// The code point of the well-formed sequence seq.
char32_t utf8_code_point(std::string_view seq) {
  const auto lead = static_cast<unsigned char>(seq[0]);
  if (seq.size() == 1) return lead;
  char32_t cp = lead & (0x7F >> seq.size());
  for (char c : seq.substr(1)) cp = (cp << 6) | (static_cast<unsigned char>(c) & 0x3F);
  return cp;
}

void append_utf8(char32_t cp, std::string* out) {
  auto put = [out](char32_t bits) { out->push_back(static_cast<char>(bits)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

// UTF-16 text as UTF-8. An unpaired surrogate, and an odd last byte, become U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (char32_t{a} << 8) | b : (char32_t{b} << 8) | a;
  };
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  size_t i = 0;
  while (i + 1 < bytes.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
      const char32_t v = unit(i);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        i += 2;
        append_utf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), &out);
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) {
      out += kReplacement;
    } else {
      append_utf8(u, &out);
    }
  }
  if (i < bytes.size()) out += kReplacement;
  return out;
}

std::string_view trim(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The first two fields of a comma-separated line, a field's quotes taken
// off. *separated tells whether a comma follows the first field. Returns
// false when a quote is left open.
bool split_comma(std::string_view line, std::string* first, std::string* second, bool* separated) {
  std::string* fields[2] = {first, second};
  first->clear();
  second->clear();
  size_t field = 0;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      if (field < 2) fields[field]->push_back('"');
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      ++field;
    } else if (field < 2) {
      fields[field]->push_back(c);
    }
  }
  *separated = field > 0;
  return !quoted;
}

// A shortened form of text (in the list's encoding) to show in the summary,
// in Shift-JIS: control bytes and what Shift-JIS lacks become '?'.
std::string shown_text(std::string_view text, bool utf8, const Recoder& to_sjis) {
  size_t keep = 0;
  while (keep < text.size()) {
    const auto c = static_cast<unsigned char>(text[keep]);
    const size_t n = utf8 ? std::max<size_t>(utf8_length(text, keep), 1) : is_sjis_lead(c) ? 2 : 1;
    if (keep + n > kShownBytes) break;
    keep += n;
  }
  std::string clipped(text.substr(0, std::min(keep, text.size())));
  for (char& c : clipped) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  if (utf8) {
    clipped = to_sjis.convert(clipped, "?");
  } else {
    std::string out;
    for (size_t i = 0; i < clipped.size(); ++i) {
      const auto c = static_cast<unsigned char>(clipped[i]);
      if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) {
        out.push_back(clipped[i]);
      } else if (is_sjis_lead(c) && i + 1 < clipped.size() &&
                 is_sjis_trail(static_cast<unsigned char>(clipped[i + 1]))) {
        out.append(clipped, i++, 2);
      } else {
        out.push_back('?');
      }
    }
    clipped = std::move(out);
  }
  return keep < text.size() ? clipped + "..." : clipped;
}

// Why Japanese (valid UTF-8) has no exact Shift-JIS form: its first character without one.
std::string missing_sjis(std::string_view japanese, const Recoder& to_sjis) {
  for (size_t i = 0; i < japanese.size();) {
    const size_t n = std::max<size_t>(utf8_length(japanese, i), 1);
    bool exact = true;
    to_sjis.convert(japanese.substr(i, n), "?", &exact);
    if (!exact) {
      return strprintf("no Shift-JIS form for U+%04X",
                       static_cast<unsigned>(utf8_code_point(japanese.substr(i, n))));
    }
    i += n;
  }
  return "no Shift-JIS form";
}

// Takes the CR off the end of *line; false for a comment or a blank line.
bool holds_content(std::string_view* line) {
  if (line->ends_with('\r')) line->remove_suffix(1);
  return !line->starts_with('#') && !trim(*line).empty();
}

class ListReader {
 public:
  ListReader(ListFormat format, bool utf8, UserList* list)
      : format_(format), utf8_(utf8), list_(list), to_sjis_("UTF-8", "CP932") {}

  void read_line(size_t number, std::string_view line) {
    if (!holds_content(&line)) return;
    std::string word, japanese;
    bool separated = false;
    if (format_ == ListFormat::kTab) {
      const size_t tab = line.find('\t');
      separated = tab != std::string_view::npos;
      word = line.substr(0, tab);
      if (separated) japanese = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    } else if (!split_comma(line, &word, &japanese, &separated)) {
      return refuse(number, trim(line), "a quote is not closed");
    }
    const std::string_view written = trim(word);
    if (!separated) {
      return refuse(
          number, written,
          format_ == ListFormat::kTab ? "no tab after the word" : "no comma after the word");
    }
    std::string english(written);
    lower_ascii(&english);
    if (!is_entry_word(english)) {
      const bool digit_first = !english.empty() && english[0] >= '0' && english[0] <= '9' &&
                               is_entry_word("a" + english.substr(1));
      return refuse(
          number, written,
          digit_first ? "begins with a digit, so it is never looked up" : "not a single word");
    }
    const std::string_view meaning = trim(japanese);
    if (meaning.empty()) {
      ++list_->not_filled_in;
      return;
    }
    if (std::any_of(meaning.begin(), meaning.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
      return refuse(number, written, "the Japanese holds a control character");
    }
    if (meaning.find(':') != std::string_view::npos) {
      return refuse(number, written, "the Japanese holds a colon");
    }
    std::string sjis;
    if (utf8_) {
      bool exact = true;
      sjis = to_sjis_.convert(meaning, "?", &exact);
      if (!exact) return refuse(number, written, missing_sjis(meaning, to_sjis_));
    } else {
      const size_t bad = first_non_sjis(meaning);
      if (bad != std::string_view::npos) {
        return refuse(number, written,
                      strprintf("byte 0x%02X is no Shift-JIS",
                                static_cast<unsigned>(static_cast<unsigned char>(meaning[bad]))));
      }
      sjis = meaning;
    }
    const size_t length = english.size() + 1 + sjis.size();
    if (length > kMaxEntryLine) {
      return refuse(
          number, written,
          strprintf("too long for an entry line (%zu bytes of %zu)", length, kMaxEntryLine));
    }
    const int header = header_letter(english + ":" + sjis);
    if (header >= 0) {
      return refuse(number, written,
                    strprintf("ends in \"%c=\", which reads as a section header", 'A' + header));
    }
    list_->entries.push_back({std::move(english), std::move(sjis)});
  }

 private:
  void refuse(size_t number, std::string_view written, std::string reason) {
    list_->refusals.push_back({number, shown_text(written, utf8_, to_sjis_), std::move(reason)});
  }

  ListFormat format_;
  bool utf8_;
  UserList* list_;
  Recoder to_sjis_;
};

// The format of text: that of its first line with a word.
ListFormat detect_format(std::string_view text) {
  std::string_view line;
  while (take_line(&text, &line)) {
    if (!holds_content(&line)) continue;
    if (line.find('\t') != std::string_view::npos) return ListFormat::kTab;
    return line.find(',') != std::string_view::npos ? ListFormat::kComma : ListFormat::kTab;
  }
  return ListFormat::kTab;
}

}  // namespace

std::optional<ListFormat> list_format_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "tsv") return ListFormat::kTab;
  if (n == "csv") return ListFormat::kComma;
  return std::nullopt;
}

std::optional<ListEncoding> list_encoding_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "utf-8" || n == "utf8") return ListEncoding::kUtf8;
  if (n == "utf-16le") return ListEncoding::kUtf16Le;
  if (n == "utf-16be") return ListEncoding::kUtf16Be;
  if (n == "shift-jis" || n == "shift_jis" || n == "sjis" || n == "cp932") {
    return ListEncoding::kShiftJis;
  }
  return std::nullopt;
}

UserList read_user_list(std::string_view bytes, ListFormat format, ListEncoding encoding) {
  UserList list;
  size_t bom_length = 0;
  const ListEncoding marked = bom_encoding(bytes, &bom_length);
  // A named encoding skips a mark of its own only.
  if (encoding == ListEncoding::kDetect || encoding == marked) {
    bytes.remove_prefix(bom_length);
    if (encoding == ListEncoding::kDetect) encoding = marked;
  }
  if (encoding == ListEncoding::kDetect) {
    encoding = is_utf8(bytes) ? ListEncoding::kUtf8 : ListEncoding::kShiftJis;
  }
  list.encoding = encoding;
  std::string decoded;
  std::string_view text = bytes;
  if (encoding == ListEncoding::kUtf16Le || encoding == ListEncoding::kUtf16Be) {
    decoded = utf16_to_utf8(bytes, encoding == ListEncoding::kUtf16Be);
    text = decoded;
  }
  list.format = format == ListFormat::kDetect ? detect_format(text) : format;
  list.entries.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  ListReader reader(list.format, encoding != ListEncoding::kShiftJis, &list);
  std::string_view line;
  for (size_t number = 1; take_line(&text, &line); ++number) reader.read_line(number, line);
  return list;
}

Status read_user_list_file(const std::string& path, ListFormat format, ListEncoding encoding,
                           UserList* list) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Status::from_errno("cannot open", path);
  std::string bytes;
  Status status = read_whole(fd.get(), path, &bytes);
  if (!status.ok()) return status;
  *list = read_user_list(bytes, format, encoding);
  return {};
}

}  // namespace kvt
