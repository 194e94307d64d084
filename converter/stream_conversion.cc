#include "converter/stream_conversion.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/line_store.h"
#include "converter/formats/gloss_writer.h"
#include "converter/gloss_pass.h"
#include "converter/graded_replace.h"
#include "converter/io/output_stream.h"
#include "converter/line_converter.h"
#include "converter/reading/known_filter.h"
#include "converter/reading/phrase_joiner.h"
#include "converter/reading/sense_chooser.h"

namespace kvt {

namespace {

// The bytes of text an html page holds: kPageText, or, so that a test can
// make pages of a small text, the number that KVT_HTML_PAGE_TEXT holds.
size_t html_page_text() {
  const char* value = std::getenv("KVT_HTML_PAGE_TEXT");
  if (!value || *value == '\0') return kPageText;
  char* end = nullptr;
  const unsigned long long bytes = std::strtoull(value, &end, 10);
  return *end == '\0' && bytes > 0 ? static_cast<size_t>(bytes) : kPageText;
}

// What the writer of the text's format knows of it.
GlossContext gloss_context(const ConversionPlan& plan, const TextInput& in,
                           const ConversionOutput& out) {
  return GlossContext{std::string(in.name),  plan.encoding,    plan.width,
                      std::string(out.path), html_page_text(), plan.output.crlf};
}

StreamOutcome failed(Status why) { return StreamOutcome{std::move(why), 0}; }

Status cannot_write(const ConversionOutput& out, const std::string& cause) {
  return Status::error("cannot write", std::string(out.name), cause);
}

// The replacement on worker threads, written to out's file directly.
StreamOutcome convert_on_threads(const ConversionPlan& plan, const TextInput& in,
                                 const ConversionOutput& out, const LookupTable& words,
                                 const ConversionTools& tools) {
  const ChunkJob job{&words, plan, tools.chunk_bytes, plan.known_words ? tools.known : nullptr};
  const ParallelOutcome done =
      convert_in_parallel(in.fd, in.bytes, out.fd, job, tools.threads, tools.tally, tools.progress);
  if (!done.read_error.empty()) {
    return failed(Status::error("cannot read", std::string(in.name), done.read_error));
  }
  if (!done.write_error.empty()) return failed(cannot_write(out, done.write_error));
  return StreamOutcome{Status(), done.replaced};
}

// The reading stages that the plan asks for in front of writer, each
// forwarding to the one after it; *stages owns them. Returns the first.
GlossWriter* reading_stages(const ConversionPlan& plan, const LookupTable& words,
                            const ConversionTools& tools, GlossWriter* writer,
                            std::vector<std::unique_ptr<GlossWriter>>* stages) {
  GlossWriter* first = writer;
  if (plan.known_words && tools.known) {
    // The stages before it may hand over their own copies of the renderings.
    stages->push_back(std::make_unique<KnownFilter>(tools.known, first, tools.tally,
                                                    /*in_table=*/!plan.phrases && !plan.context));
    first = stages->back().get();
  }
  if (plan.phrases) {
    // In the replacement a pronoun between would go with the phrase's words.
    const PhraseRules rules{plan.format != Format::kReplace};
    stages->push_back(std::make_unique<PhraseJoiner>(&words, first, rules));
    first = stages->back().get();
  }
  // The tagger sees the text's own words, before any are joined.
  if (plan.context && tools.tagger_model) {
    stages->push_back(std::make_unique<SenseChooser>(first, words, *tools.tagger_model));
    first = stages->back().get();
  }
  return first;
}

// One pass over the text's lines into stream.
Status convert_in_one_pass(const ConversionPlan& plan, const TextInput& in,
                           const ConversionOutput& out, const LookupTable& words,
                           const ConversionTools& tools, OutputStream* stream) {
  LineReader lines = in.memory ? LineReader(*in.memory, 0, plan.tab_columns, plan.tabs)
                               : LineReader(in.fd, plan.tab_columns, plan.tabs);
  const bool context = plan.context && tools.tagger_model;
  const bool stages = plan.phrases || plan.known_words || context;
  if (plan.format == Format::kReplace && !stages) {
    ReplaceSink sink(stream);
    convert_lines(&lines, in.lines, words, &sink, *stream, tools.tally, tools.progress, plan.glued,
                  plan.utf8);
  } else if (plan.format == Format::kReplace && !plan.phrases && tools.known) {
    // Known words the only stage: the chain's bytes, on the replacement's path.
    convert_graded_lines(&lines, in.lines, words, stream, tools.known, tools.tally, tools.progress,
                         plan.glued, plan.utf8);
  } else if (!stages) {
    const GlossPass pass{&lines,      in.lines,       &words,     stream,
                         tools.tally, tools.progress, plan.glued, plan.utf8};
    const Status written = convert_gloss_lines(plan.format, pass, gloss_context(plan, in, out));
    if (!written.ok()) return written;
  } else {
    std::unique_ptr<GlossWriter> writer =
        make_gloss_writer(plan.format, stream, gloss_context(plan, in, out));
    if (!writer) return cannot_write(out, "the format has no writer");
    std::vector<std::unique_ptr<GlossWriter>> owned;
    GlossSink sink(reading_stages(plan, words, tools, writer.get(), &owned));
    convert_lines(&lines, in.lines, words, &sink, *stream, tools.tally, tools.progress, plan.glued,
                  plan.utf8);
    const Status written = writer->status();
    if (!written.ok()) return written;
  }
  if (lines.failed()) return Status::error("cannot read", std::string(in.name), lines.error());
  return Status();
}

}  // namespace

StreamOutcome convert_stream(const ConversionPlan& plan, const TextInput& in,
                             const ConversionOutput& out, const WordTableSource& words,
                             const ConversionTools& tools) {
  OutputStream stream(out.fd, plan.encoding, plan.output.encoding, plan.output.crlf);
  if (!stream.ok()) return failed(cannot_write(out, stream.error()));
  Status no_table;
  const LookupTable* table = words(&no_table);
  if (!table) return failed(no_table);
  StreamOutcome outcome;
  if (plan.on_threads) {
    outcome = convert_on_threads(plan, in, out, *table, tools);
  } else {
    outcome.status = convert_in_one_pass(plan, in, out, *table, tools, &stream);
  }
  if (!outcome.status.ok()) return outcome;
  if (!stream.flush()) return failed(cannot_write(out, stream.error()));
  outcome.replaced += stream.replaced();
  return outcome;
}

}  // namespace kvt
