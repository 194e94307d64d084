#include "converter/gloss_pass.h"

#include <memory>

namespace kvt {

Status convert_gloss_lines(Format format, const GlossPass& pass, const GlossContext& context) {
  switch (format) {
    case Format::kBracket:
      return convert_bracket_lines(pass, context);
    case Format::kTsv:
      return convert_tsv_lines(pass, context);
    case Format::kInterlinear:
      return convert_interlinear_lines(pass, context);
    case Format::kHtml:
      return convert_html_lines(pass, context);
    case Format::kReplace:
      break;
  }
  // The formats without a pass of their own take the writers' interface.
  std::unique_ptr<GlossWriter> writer = make_gloss_writer(format, pass.out, context);
  return run_gloss_pass(pass, writer.get());
}

}  // namespace kvt
