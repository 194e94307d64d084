#include "converter/formats/interlinear_writer.h"
#include "converter/gloss_pass.h"

namespace kvt {

Status convert_interlinear_lines(const GlossPass& pass, const GlossContext& context) {
  InterlinearWriter writer(pass.out, context.encoding, context.width);
  return run_gloss_pass(pass, &writer);
}

}  // namespace kvt
