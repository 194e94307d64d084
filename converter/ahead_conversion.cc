#include "converter/ahead_conversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "common/dos_text.h"
#include "common/link_rule.h"
#include "common/unique_fd.h"
#include "converter/parallel_convert.h"
#include "converter/progress.h"

namespace kvt {

namespace {

// Reads input whole into *bytes when it is a regular file of at most a
// chunk; else marks text unfit. A failure goes into text->read.
void read_small(const std::string& input, std::string* bytes, AheadText* text) {
  UniqueFd fd(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    text->read = Status::from_errno("cannot open", input);
    return;
  }
  if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > kChunkBytes) {
    text->unfit = true;
    return;
  }
  // One byte more than its length tells a file that grew since.
  bytes->resize(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  for (ssize_t n; got < bytes->size(); got += static_cast<size_t>(n)) {
    n = read_fd(fd.get(), bytes->data() + got, bytes->size() - got);
    if (n < 0) {
      text->read = Status::error("cannot read", input, std::strerror(errno));
      return;
    }
    if (n == 0) break;
  }
  bytes->resize(got);
  text->unfit = got > kChunkBytes;
}

// The text as LineReader reads one from memory: CRs dropped, cut at its
// first Ctrl-Z (before bytes), a last line that lacks its newline given one.
std::string as_lines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + 1);
  append_without_cr(text, &lines);
  if (!lines.empty() && lines.back() != '\n') lines.push_back('\n');
  return lines;
}

}  // namespace

void convert_ahead(const AheadJob& job, const std::string& input, const std::string& output,
                   AheadText* text) {
  std::string bytes;
  read_small(input, &bytes, text);
  if (text->unfit || !text->read.ok()) return;
  const RunSettings& settings = job.settings;
  text->survey = survey_bytes(bytes, !settings.encoding, nullptr);
  const TextEncoding encoding = text_encoding_of(settings, text->survey);
  const LookupTable* table = encoding == TextEncoding::kShiftJis ? job.sjis : job.utf8;
  UniqueFd device;
  text->created = open_if_stream(output, "cannot open", &device);
  text->unfit = (!settings.encoding && text->survey.eight_bit) || !table || device.valid();
  if (text->unfit || !text->created.ok()) return;
  text->created = AtomicFile::create(output, &text->file, nullptr, job.swept);
  if (!text->created.ok()) return;
  text->file->name_new_target();
  const std::string lines = as_lines(std::string_view(bytes).substr(0, text->survey.bytes));
  bytes = std::string();
  text->tally = WordTally(job.count_words);
  const ConversionPlan plan =
      plan_of_run(settings, encoding, text->survey, job.count_words, /*threads=*/false);
  ProgressCount quiet(nullptr, false);
  text->done = convert_stream(
      plan, TextInput{-1, input, text->survey.bytes, text->survey.lines, &lines},
      ConversionOutput{text->file->fd(), output}, [table](Status*) { return table; },
      ConversionTools{job.count_words ? &text->tally : nullptr, &quiet, nullptr, kChunkBytes,
                      settings.known, job.tagger_model});
  if (text->done.status.ok()) text->finished = text->file->finish(AtomicFile::Sync::kNone);
}

void AheadQueue::hand_over(size_t i, const AheadJob& job, const std::string& input,
                           const std::string& output) {
  AheadText* text;
  {
    std::lock_guard lock(mu_);
    text = texts_[i].text.get();
  }
  try {
    group_.run([this, i, job, &input, &output, text] {
      try {
        convert_ahead(job, input, output, text);
      } catch (...) {
        text->failure = std::current_exception();
      }
      std::lock_guard lock(mu_);
      texts_[i].done = true;
      converted_.notify_all();
    });
  } catch (const std::bad_alloc&) {
    std::lock_guard lock(mu_);
    texts_.erase(i);
  }
}

std::unique_ptr<AheadText> AheadQueue::take(size_t i) {
  std::unique_lock lock(mu_);
  auto found = texts_.find(i);
  if (found == texts_.end()) return nullptr;
  converted_.wait(lock, [found] { return found->second.done; });
  std::unique_ptr<AheadText> text = std::move(found->second.text);
  texts_.erase(found);
  if (text->failure) std::rethrow_exception(text->failure);
  return text;
}

}  // namespace kvt
