#include "converter/formats/bracket_writer.h"

#include "converter/formats/writers.h"

namespace kvt {

std::unique_ptr<GlossWriter> make_bracket_writer(OutputStream* out, TextEncoding encoding) {
  return std::make_unique<BracketWriter>(out, encoding);
}

}  // namespace kvt
