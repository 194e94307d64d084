#include "converter/formats/bracket_writer.h"
#include "converter/gloss_pass.h"

namespace kvt {

Status convert_bracket_lines(const GlossPass& pass, const GlossContext& context) {
  BracketWriter writer(pass.out, context.encoding);
  return run_gloss_pass(pass, &writer);
}

}  // namespace kvt
