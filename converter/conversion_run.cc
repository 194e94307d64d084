#include "converter/conversion_run.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/atomic_file.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/link_rule.h"
#include "common/text_recoding.h"
#include "common/unique_fd.h"
#include "converter/ahead_conversion.h"
#include "converter/messages.h"
#include "converter/progress.h"
#include "converter/stream_conversion.h"
#include "tagger/compiled_model.h"

namespace kvt {

ConversionRun::ConversionRun(Console* console, const RunSettings& settings)
    : console_(console), settings_(settings) {
  if (settings.jobs > 1) threads_ = std::make_unique<ThreadPool>(settings.jobs);
}

TextEncoding text_encoding_of(const RunSettings& settings, const TextSurvey& survey) {
  if (settings.encoding) return *settings.encoding;
  return survey.utf8 ? TextEncoding::kUtf8 : TextEncoding::kShiftJis;
}

ConversionPlan plan_of_run(const RunSettings& settings, TextEncoding encoding,
                           const TextSurvey& survey, bool counting, bool threads) {
  return plan_for(PlanRequest{settings.format, encoding, settings.output_encoding, survey.crlf,
                              settings.crlf, counting, threads, settings.width, settings.phrases,
                              settings.known != nullptr, settings.words, settings.context});
}

TextEncoding ConversionRun::text_encoding(const TextSurvey& survey) const {
  return text_encoding_of(settings_, survey);
}

Status ConversionRun::text_to_read(const std::string& input, int input_fd, TextSurvey* survey,
                                   UniqueFd* recoded, int* read_fd, TextEncoding* encoding) const {
  *read_fd = input_fd;
  *encoding = text_encoding(*survey);
  std::string from = settings_.recoded_from;
  if (from.empty() && !settings_.encoding && survey->eight_bit) {
    EightBitVerdict verdict;
    if (!detect_eight_bit(input_fd, survey->bytes, &verdict)) {
      return Status::from_errno("cannot read", input);
    }
    if (verdict.sjis() && verdict.first_bad_line > 0) {
      report_error("kvt", Status::error("warning:", input,
                                        "line " + std::to_string(verdict.first_bad_line) +
                                            " holds bytes that no Shift-JIS character has"));
    }
    if (!verdict.sjis()) {
      from = verdict.encoding;
      report_error("kvt", Status::error("", "", input + " read as " + from));
    }
  }
  if (from.empty()) return Status();
  Status s = recode_to_utf8(input_fd, survey->bytes, from, input, recoded);
  std::string why;
  if (s.ok() && !survey_text(recoded->get(), true, survey, &why)) {
    s = Status::error("cannot read", input, why);
  }
  if (s.ok() && ::lseek(recoded->get(), 0, SEEK_SET) != 0)
    s = Status::from_errno("cannot read", input);
  *read_fd = recoded->get();
  *encoding = TextEncoding::kUtf8;
  return s;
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

const PosModel* ConversionRun::tagger_model() {
  if (tagger_tried_) return tagger_model_.get();
  tagger_tried_ = true;
  auto model = std::make_unique<PosModel>();
  const Status loaded = load_model(std::string(kPoslexFolder),
                                   kvt_prefix() + std::string(kCompiledModelName), model.get());
  if (!loaded.ok()) {
    report_error("kvt", Status::error("warning:", loaded.path(),
                                      loaded.cause() + ": words are read without their context"));
    return nullptr;
  }
  tagger_model_ = std::move(model);
  return tagger_model_.get();
}

const LookupTable* ConversionRun::lookup(bool recoded, Status* status) {
  if (!recoded) return sjis_lookup_.get();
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

bool ConversionRun::convert(const std::string& input, int input_fd, const TextSurvey& text_survey,
                            const std::string& output, WordTally* tally) {
  TextSurvey survey = text_survey;
  UniqueFd recoded;
  int read_fd = input_fd;
  TextEncoding encoding = TextEncoding::kShiftJis;
  const Status read = text_to_read(input, input_fd, &survey, &recoded, &read_fd, &encoding);
  if (!read.ok()) return fail(kNotOpen, input, read);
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
    Status s = AtomicFile::create(output, &file, nullptr, &swept_);
    if (!s.ok()) return fail(kNotOpen, output, s);
    file->name_new_target();
    // About as many bytes go out as come in.
    file->expect(survey.bytes);
  }
  if (!load_dictionary()) return false;
  console_->print(kConverting);

  // A text of one chunk is converted as fast on the caller's thread as on
  // the pool's, without waking it.
  const bool threads = threads_ && survey.bytes > kChunkBytes;
  ConversionPlan plan = plan_of_run(settings_, encoding, survey, tally != nullptr, threads);
  // Texts that share standard output share its encoding and line ends: the
  // first text's.
  if (to_stdout) {
    if (!stdout_form_) stdout_form_ = plan.output;
    plan.output = *stdout_form_;
  }
  const std::string shown_name = to_stdout ? "standard output" : output;
  const int out_fd = to_stdout ? STDOUT_FILENO : stream ? device.get() : file->fd();
  ProgressCount progress(console_, settings_.show_progress);
  const StreamOutcome done = convert_stream(
      plan, TextInput{read_fd, input, survey.bytes, survey.lines},
      ConversionOutput{out_fd, shown_name, file ? std::string_view(output) : std::string_view()},
      [&](Status* why) { return lookup(plan.recoded_renderings, why); },
      ConversionTools{tally, &progress, threads_.get(), kChunkBytes, settings_.known,
                      plan.context ? tagger_model() : nullptr});
  if (!done.status.ok()) return fail(kWriteError, shown_name, done.status);
  warn_replaced(shown_name, done.replaced);
  if (!file) return true;
  // The output can be made again from the text, and waiting until a large one
  // is on disk would make the run as slow as the disk.
  Status s = file->commit(AtomicFile::Sync::kNone);
  if (!s.ok()) return fail(kWriteError, output, s);
  return true;
}

void ConversionRun::warn_replaced(const std::string& shown_name, size_t replaced) {
  if (replaced == 0) return;
  report_error("kvt", Status::error("warning:", shown_name,
                                    std::to_string(replaced) +
                                        (replaced == 1 ? " character has" : " characters have") +
                                        " no form in its encoding and went out as ?"));
}

bool ConversionRun::ahead_job(bool count_words, AheadJob* job) {
  if (!loaded_ || !threads_ || !settings_.recoded_from.empty()) return false;
  *job = AheadJob{settings_, sjis_lookup_.get(), utf8_lookup_.get(), count_words, &swept_};
  if (reads_in_context(settings_.format, settings_.words, settings_.context)) {
    job->tagger_model = tagger_model();
  }
  return true;
}

bool ConversionRun::finish_ahead(const std::string& output, AheadText* text) {
  if (!text->created.ok()) return fail(kNotOpen, output, text->created);
  console_->print(kConverting);
  // The count as the conversion would have shown it: at its first line, and
  // at its end.
  ProgressCount progress(console_, settings_.show_progress);
  if (text->survey.lines > 0) progress.tick(0);
  progress.finish(text->survey.lines);
  if (!text->done.status.ok()) return fail(kWriteError, output, text->done.status);
  warn_replaced(output, text->done.replaced);
  if (!text->finished.ok()) return fail(kWriteError, output, text->finished);
  const Status named = text->file->rename(AtomicFile::Sync::kNone);
  if (!named.ok()) return fail(kWriteError, output, named);
  return true;
}

}  // namespace kvt
