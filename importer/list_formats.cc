#include "importer/list_formats.h"

#include <algorithm>
#include <iterator>

namespace kvt {
namespace {

// The bullet that opens every line of the bullet format, in UTF-8 and in Shift-JIS.
constexpr std::string_view kBulletUtf8 = "\xE2\x96\xA0";
constexpr std::string_view kBulletSjis = "\x81\xA1";
constexpr std::string_view kSlashes = "///";
constexpr std::string_view kBulletColon = " : ";

// word minus the part-of-speech marks in braces that the bullet and slashes
// formats put behind it.
std::string without_marks(std::string_view word) {
  std::string out;
  int depth = 0;
  for (char c : word) {
    if (c == '{') {
      ++depth;
    } else if (c == '}' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out.push_back(c);
    }
  }
  return out;
}

// The fields of a line whose separator, when found at at, is separator.
LineFields around(std::string_view line, size_t at, std::string_view separator, bool marks) {
  LineFields f;
  f.separated = at != std::string_view::npos;
  const std::string_view word = line.substr(0, at);
  f.word = marks ? without_marks(word) : std::string(word);
  if (f.separated) f.japanese = line.substr(at + separator.size());
  return f;
}

bool has_tab(std::string_view line) { return line.find('\t') != std::string_view::npos; }

LineFields split_tab(std::string_view line, bool) {
  const size_t tab = line.find('\t');
  LineFields f = around(line, tab, "\t", false);
  if (f.separated) f.japanese = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
  return f;
}

bool has_comma(std::string_view line) { return line.find(',') != std::string_view::npos; }

// The first two fields, a field's quotes taken off; broken when a quote is left open.
LineFields split_comma(std::string_view line, bool) {
  LineFields f;
  std::string* fields[2] = {&f.word, &f.japanese};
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
  f.separated = field > 0;
  if (quoted) f.broken = "a quote is not closed";
  return f;
}

bool has_slashes(std::string_view line) { return line.find(kSlashes) != std::string_view::npos; }

LineFields split_slashes(std::string_view line, bool) {
  return around(line, line.find(kSlashes), kSlashes, true);
}

bool opens_with_bullet(std::string_view line) {
  return line.starts_with(kBulletUtf8) || line.starts_with(kBulletSjis);
}

LineFields split_bullet(std::string_view line, bool utf8) {
  const std::string_view bullet = utf8 ? kBulletUtf8 : kBulletSjis;
  if (!line.starts_with(bullet)) {
    LineFields f;
    f.broken = "no " + std::string(kBulletSjis) + " before the word";
    return f;
  }
  line.remove_prefix(bullet.size());
  return around(line, line.find(kBulletColon), kBulletColon, true);
}

// In the order the formats are told apart.
constexpr LineFormat kLineFormats[] = {
    {ListFormat::kBullet, "bullet", true, opens_with_bullet, split_bullet,
     "no \" : \" after the word"},
    {ListFormat::kTab, "tsv", false, has_tab, split_tab, "no tab after the word"},
    {ListFormat::kSlashes, "slashes", true, has_slashes, split_slashes, "no /// after the word"},
    {ListFormat::kComma, "csv", false, has_comma, split_comma, "no comma after the word"},
};

}  // namespace

const LineFormat& line_format(ListFormat f) {
  return *std::find_if(std::begin(kLineFormats), std::end(kLineFormats),
                       [f](const LineFormat& l) { return l.format == f; });
}

const LineFormat* line_format_named(std::string_view name) {
  for (const LineFormat& l : kLineFormats) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

ListFormat detect_line_format(std::string_view line) {
  for (const LineFormat& l : kLineFormats) {
    if (l.detect(line)) return l.format;
  }
  return ListFormat::kTab;
}

std::string_view trim_field(std::string_view s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace kvt
