#include "exporter/card_file.h"

namespace kvt {
namespace {

constexpr std::string_view kColumns[] = {"Word", "Rendering", "Sentence", "Source", "Tags"};

void append_line(const std::vector<std::string_view>& fields, char separator, std::string* out) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) *out += separator;
    *out += quoted_field(fields[i], separator);
  }
  *out += '\n';
}

std::string joined_tags(const std::vector<std::string>& tags) {
  std::string out;
  for (const std::string& tag : tags) out += (out.empty() ? "" : " ") + tag;
  return out;
}

}  // namespace

std::string quoted_field(std::string_view field, char separator) {
  const bool quote =
      field.starts_with('#') ||
      field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos;
  if (!quote) return std::string(field);
  std::string out = "\"";
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string card_file(const std::vector<Note>& notes, const CardFileOptions& options) {
  const bool tab = options.separator == Separator::kTab;
  const char separator = tab ? '\t' : ',';
  std::string out = tab ? "#separator:tab\n" : "#separator:comma\n";
  out += "#html:true\n";
  if (!options.notetype.empty()) out += "#notetype:" + options.notetype + "\n";
  if (!options.deck.empty()) out += "#deck:" + options.deck + "\n";
  out += "#columns:";
  append_line(std::vector<std::string_view>(std::begin(kColumns), std::end(kColumns)), separator,
              &out);
  out += "#tags column:" + std::to_string(std::size(kColumns)) + "\n";
  for (const Note& note : notes) {
    const std::string tags = joined_tags(note.tags);
    append_line({note.word, note.rendering, note.sentence, note.source, tags}, separator, &out);
  }
  return out;
}

}  // namespace kvt
