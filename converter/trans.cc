#include "converter/trans.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/dos_text.h"
#include "common/line_store.h"
#include "common/link_rule.h"
#include "common/unique_fd.h"
#include "converter/line_converter.h"
#include "converter/messages.h"
#include "converter/output_stream.h"
#include "converter/parallel_convert.h"
#include "converter/progress.h"

namespace kvt {

ConversionRun::ConversionRun(Console* console, const RunSettings& settings)
    : console_(console), settings_(settings) {
  if (settings.jobs > 1) threads_ = std::make_unique<ThreadPool>(settings.jobs);
}

TextEncoding ConversionRun::text_encoding(const TextSurvey& survey) const {
  if (settings_.encoding) return *settings_.encoding;
  return survey.utf8 ? TextEncoding::kUtf8 : TextEncoding::kShiftJis;
}

// Ends a text with its message, which may name the output, and the line on
// standard error that says what failed and why: the alternate screen is left
// first so that both stay visible.
bool ConversionRun::fail(std::string_view message, std::string_view name, const Status& why) {
  console_->ret_mode();
  console_->print_named("", name, message);
  // Only the dictionary and the index are found through KVT.
  if (name.empty()) {
    report_dictionary_error("kvt", why);
  } else {
    report_error("kvt", why);
  }
  return false;
}

bool ConversionRun::load_dictionary() {
  if (loaded_) return true;
  const std::string dic = dictionary_path();
  // The dictionary and its index are read under the dictionary's lock, so
  // that kvtimport cannot put a new pair in place between the two reads.
  LockedDictionary locked;
  const Status opened = lock_at(dic, O_RDONLY, LockMode::kShared, &locked);
  if (!opened.ok()) {
    fatal_ = true;
    return fail(kDictNotOpen, "", opened);
  }
  std::string why;
  const std::string idx = index_path();
  switch (read_index(idx, &index_, &why)) {
    case IndexRead::kOk:
      break;
    case IndexRead::kMissing:
      fatal_ = true;
      return fail(kIndexNotOpen, "", Status::error("cannot open", idx, why));
    case IndexRead::kMalformed:
      fatal_ = true;
      return fail(kIndexError, "", Status::error("cannot read", idx, why));
  }
  const Status table = load_table(locked.fd.get(), dic, index_, table_path(), &sjis_lookup_);
  if (!table.ok()) {
    fatal_ = true;
    return fail(kDictNotOpen, "", table);
  }
  loaded_ = true;
  return true;
}

const LookupTable* ConversionRun::lookup(TextEncoding encoding, Status* status) {
  if (encoding != TextEncoding::kUtf8) return sjis_lookup_.get();
  // The renderings are converted once, into the text's encoding.
  if (!utf8_lookup_) {
    const Recoder to_utf8("CP932", "UTF-8");
    if (!to_utf8.ok()) {
      *status =
          Status::error("cannot convert the renderings of", table_path(), to_utf8.status().cause());
      return nullptr;
    }
    utf8_lookup_ = sjis_lookup_->recoded(to_utf8);
  }
  return utf8_lookup_.get();
}

bool ConversionRun::convert(const std::string& input, int input_fd, const TextSurvey& survey,
                            const std::string& output, WordTally* tally) {
  const bool to_stdout = output == kStandardOutput;
  // A device or a pipe (-o /dev/stdout) is written as it is; a file is
  // replaced only once its new bytes are complete.
  std::unique_ptr<AtomicFile> file;
  UniqueFd device;
  if (!to_stdout) {
    const Status s = open_if_stream(output, "cannot open", &device);
    if (!s.ok()) return fail(kNotOpen, output, s);
  }
  const bool stream = device.valid();
  if (!stream && !to_stdout) {
    Status s = AtomicFile::create(output, &file);
    if (!s.ok()) return fail(kNotOpen, output, s);
    // About as many bytes go out as come in.
    file->expect(survey.bytes);
  }
  if (!load_dictionary()) return false;
  console_->print(kConverting);

  const TextEncoding encoding = text_encoding(survey);
  TextEncoding out_encoding = settings_.format == Format::kHtml ? TextEncoding::kUtf8
                              : settings_.output_encoding       ? *settings_.output_encoding
                                                                : encoding;
  // Shift-JIS output has the DOS line ends it always had; UTF-8 output the
  // text's own.
  bool crlf = out_encoding == TextEncoding::kShiftJis || survey.crlf || settings_.crlf;
  // Texts that share standard output share its encoding and line ends: the
  // first text's.
  if (to_stdout) {
    if (!stdout_form_) stdout_form_ = std::make_pair(out_encoding, crlf);
    std::tie(out_encoding, crlf) = *stdout_form_;
  }
  const std::string shown_name = to_stdout ? "standard output" : output;
  {
    const int out_fd = to_stdout ? STDOUT_FILENO : stream ? device.get() : file->fd();
    OutputStream out(out_fd, encoding, out_encoding, crlf);
    if (!out.ok()) {
      return fail(kWriteError, shown_name, Status::error("cannot write", shown_name, out.error()));
    }
    Status unconverted;
    const LookupTable* table = lookup(encoding, &unconverted);
    if (!table) return fail(kWriteError, shown_name, unconverted);
    const LookupTable& words = *table;
    size_t replaced = 0;
    // The conversion expands the tabs of a Shift-JIS text itself, as it gives
    // out the bytes between the words, rather than the reader into a copy.
    LineReader lines(input_fd,
                     encoding == TextEncoding::kUtf8 ? TabColumns::kCharacters : TabColumns::kBytes,
                     encoding == TextEncoding::kUtf8 ? Tabs::kExpanded : Tabs::kLeftIn);
    ProgressCount progress(console_, settings_.show_progress);
    // In a Shift-JIS text the replacement takes every byte alone, as it always
    // did; the figures, and the other formats, go by characters.
    const bool sjis = encoding == TextEncoding::kShiftJis;
    const GluedWords glued = sjis && tally ? GluedWords::kUncounted : GluedWords::kLookedUp;
    if (settings_.format == Format::kReplace && threads_) {
      const ChunkJob job{&words, encoding, out_encoding, crlf, glued, !sjis};
      const ParallelOutcome done = convert_in_parallel(input_fd, survey.bytes, out_fd, job,
                                                       threads_.get(), tally, &progress);
      if (!done.read_error.empty()) {
        return fail(kWriteError, shown_name, Status::error("cannot read", input, done.read_error));
      }
      if (!done.write_error.empty()) {
        return fail(kWriteError, shown_name,
                    Status::error("cannot write", shown_name, done.write_error));
      }
      replaced = done.replaced;
    } else if (settings_.format == Format::kReplace) {
      ReplaceSink sink(&out);
      convert_lines(&lines, survey.lines, words, &sink, out, tally, &progress, glued, !sjis);
    } else {
      std::unique_ptr<GlossWriter> writer =
          make_gloss_writer(settings_.format, &out, GlossContext{input, encoding, settings_.width});
      if (!writer) {
        return fail(kWriteError, shown_name,
                    Status::error("cannot write", shown_name, "the format has no writer"));
      }
      GlossSink sink(writer.get());
      convert_lines(&lines, survey.lines, words, &sink, out, tally, &progress,
                    sjis ? GluedWords::kSplit : GluedWords::kLookedUp, !sjis);
      const Status written = writer->status();
      if (!written.ok()) return fail(kWriteError, shown_name, written);
    }
    if (lines.failed()) {
      return fail(kWriteError, shown_name, Status::error("cannot read", input, lines.error()));
    }
    if (!out.flush()) {
      return fail(kWriteError, shown_name, Status::error("cannot write", shown_name, out.error()));
    }
    replaced += out.replaced();
    if (replaced > 0) {
      report_error("kvt",
                   Status::error("warning:", shown_name,
                                 std::to_string(replaced) +
                                     (replaced == 1 ? " character has" : " characters have") +
                                     " no form in its encoding and went out as ?"));
    }
  }
  if (!file) return true;
  // The output can be made again from the text, and waiting until a large one
  // is on disk would make the run as slow as the disk.
  Status s = file->commit(AtomicFile::Sync::kNone);
  if (!s.ok()) return fail(kWriteError, output, s);
  return true;
}

}  // namespace kvt
