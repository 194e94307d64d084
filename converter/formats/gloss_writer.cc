#include "converter/formats/gloss_writer.h"

#include "converter/formats/writers.h"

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
    // The renderings in place or between the lines: a text like the
    // default's, whose name must not take the text's own (.txt).
    case Format::kReplace:
    case Format::kBracket:
    case Format::kInterlinear:
      return ".jap";
    case Format::kHtml:
      return ".html";
    case Format::kTsv:
      return ".tsv";
  }
  return ".jap";
}

std::unique_ptr<GlossWriter> make_gloss_writer(Format format, OutputStream* out,
                                               const GlossContext& context) {
  switch (format) {
    case Format::kReplace:
      return make_replace_writer(out);
    case Format::kBracket:
      return make_bracket_writer(out, context.encoding);
    case Format::kInterlinear:
      return make_interlinear_writer(out, context.encoding, context.width);
    case Format::kHtml:
      return make_html_writer(out, context);
    case Format::kTsv:
      return make_tsv_writer(out, context.encoding, context.first_line);
  }
  return nullptr;
}

}  // namespace kvt
