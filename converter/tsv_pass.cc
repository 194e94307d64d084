#include "converter/formats/tsv_writer.h"
#include "converter/gloss_pass.h"

namespace kvt {

Status convert_tsv_lines(const GlossPass& pass, const GlossContext& context) {
  TsvWriter writer(pass.out, context.encoding, context.first_line);
  return run_gloss_pass(pass, &writer);
}

}  // namespace kvt
