#include "converter/formats/html_writer.h"
#include "converter/formats/writers.h"
#include "converter/gloss_pass.h"

namespace kvt {

Status convert_html_lines(const GlossPass& pass, const GlossContext& context) {
  HtmlWriter writer(pass.out, context, kPageBodyInMemory);
  return run_gloss_pass(pass, &writer);
}

}  // namespace kvt
