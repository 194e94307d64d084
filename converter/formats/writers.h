// The writers of the formats, one file each, that make_gloss_writer chooses
// from.
#pragma once

#include <cstddef>
#include <memory>

#include "converter/formats/gloss_writer.h"

namespace kvt {

std::unique_ptr<GlossWriter> make_replace_writer(OutputStream* out);
std::unique_ptr<GlossWriter> make_bracket_writer(OutputStream* out, TextEncoding encoding);
// Lines wrap at width display columns; 0 never wraps.
std::unique_ptr<GlossWriter> make_interlinear_writer(OutputStream* out, TextEncoding encoding,
                                                     size_t width);
// first_line: the number of the first line given (GlossContext::first_line).
std::unique_ptr<GlossWriter> make_tsv_writer(OutputStream* out, TextEncoding encoding,
                                             size_t first_line = 1);

// How much of a page's body the html writer holds in memory; the rest waits
// in a temporary file until the figures, which open the page, are known.
constexpr size_t kPageBodyInMemory = 1024 * 1024;
std::unique_ptr<GlossWriter> make_html_writer(OutputStream* out, const GlossContext& context,
                                              size_t body_in_memory = kPageBodyInMemory);

}  // namespace kvt
