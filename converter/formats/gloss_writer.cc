#include "converter/formats/gloss_writer.h"

namespace kvt {

std::optional<Format> parse_format(std::string_view name) {
  if (name == "replace") return Format::kReplace;
  if (name == "bracket") return Format::kBracket;
  if (name == "interlinear") return Format::kInterlinear;
  if (name == "html") return Format::kHtml;
  if (name == "tsv") return Format::kTsv;
  return std::nullopt;
}

std::string_view format_extension(Format format) {
  switch (format) {
    case Format::kReplace:
    case Format::kBracket:
      return ".jap";
    case Format::kInterlinear:
      return ".txt";
    case Format::kHtml:
      return ".html";
    case Format::kTsv:
      return ".tsv";
  }
  return ".jap";
}

std::unique_ptr<GlossWriter> make_gloss_writer(Format, OutputStream*, const GlossContext&) {
  return nullptr;
}

}  // namespace kvt
