#include "converter/stream_conversion.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "common/line_store.h"
#include "converter/formats/gloss_writer.h"
#include "converter/io/output_stream.h"
#include "converter/line_converter.h"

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

StreamOutcome failed(Status why) { return StreamOutcome{std::move(why), 0}; }

Status cannot_write(const ConversionOutput& out, const std::string& cause) {
  return Status::error("cannot write", std::string(out.name), cause);
}

// The replacement on worker threads, written to out's file directly.
StreamOutcome convert_on_threads(const ConversionPlan& plan, const TextInput& in,
                                 const ConversionOutput& out, const LookupTable& words,
                                 const ConversionTools& tools) {
  const ChunkJob job{&words, plan, tools.chunk_bytes};
  const ParallelOutcome done =
      convert_in_parallel(in.fd, in.bytes, out.fd, job, tools.threads, tools.tally, tools.progress);
  if (!done.read_error.empty()) {
    return failed(Status::error("cannot read", std::string(in.name), done.read_error));
  }
  if (!done.write_error.empty()) return failed(cannot_write(out, done.write_error));
  return StreamOutcome{Status(), done.replaced};
}

// One pass over the text's lines into stream.
Status convert_in_one_pass(const ConversionPlan& plan, const TextInput& in,
                           const ConversionOutput& out, const LookupTable& words,
                           const ConversionTools& tools, OutputStream* stream) {
  LineReader lines(in.fd, plan.tab_columns, plan.tabs);
  if (plan.format == Format::kReplace) {
    ReplaceSink sink(stream);
    convert_lines(&lines, in.lines, words, &sink, *stream, tools.tally, tools.progress, plan.glued,
                  plan.utf8);
  } else {
    std::unique_ptr<GlossWriter> writer =
        make_gloss_writer(plan.format, stream,
                          GlossContext{std::string(in.name), plan.encoding, plan.width,
                                       std::string(out.path), html_page_text(), plan.output.crlf});
    if (!writer) return cannot_write(out, "the format has no writer");
    GlossSink sink(writer.get());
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
