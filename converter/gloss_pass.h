// The conversion pass straight into a gloss format's writer, where no
// reading stage stands between them (--words, no known words): the writer's
// calls inline into the pass, as the replacement's do.
//
// Each format's pass is compiled in a source of its own, outside the unity
// batches: with several instantiations of the pass in one unit, the
// compiler's budget for the unit runs out and the look-ups, the word scanner
// and the writer's calls stay calls.
#pragma once

#include <cstddef>

#include "common/line_store.h"
#include "common/lookup_table.h"
#include "common/status.h"
#include "converter/formats/gloss_writer.h"
#include "converter/formats/writer_sink.h"
#include "converter/io/output_stream.h"
#include "converter/line_converter.h"
#include "converter/progress.h"
#include "converter/word_tally.h"

namespace kvt {

// What the pass converts and where to: as convert_lines takes them.
struct GlossPass {
  LineReader* lines;
  size_t line_count;  // the lines to convert
  const LookupTable* words;
  OutputStream* out;
  WordTally* tally;  // may be null
  ProgressCount* progress;
  GluedWords glued;
  bool utf8;
  size_t* converted = nullptr;  // when given, takes the number of lines converted
};

// Converts pass's lines into a writer of format (not kReplace) made for
// context; returns the writer's status() at the end.
Status convert_gloss_lines(Format format, const GlossPass& pass, const GlossContext& context);

// The pass into writer; the format's sources instantiate it.
template <typename Writer>
Status run_gloss_pass(const GlossPass& pass, Writer* writer) {
  WriterSink<Writer> sink(writer);
  const size_t lines = convert_lines(pass.lines, pass.line_count, *pass.words, &sink, *pass.out,
                                     pass.tally, pass.progress, pass.glued, pass.utf8);
  if (pass.converted) *pass.converted = lines;
  return writer->status();
}

// Each format's pass, in its own source.
Status convert_bracket_lines(const GlossPass& pass, const GlossContext& context);
Status convert_tsv_lines(const GlossPass& pass, const GlossContext& context);
Status convert_interlinear_lines(const GlossPass& pass, const GlossContext& context);
Status convert_html_lines(const GlossPass& pass, const GlossContext& context);

}  // namespace kvt
