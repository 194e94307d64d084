// kvt: converts an English text file into NAME.jap, replacing every word that
// the dictionary knows by its Japanese part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "common/atomic_file.h"
#include "common/console.h"
#include "common/dictionary.h"
#include "common/line_store.h"
#include "common/link_rule.h"
#include "common/lookup_table.h"
#include "common/status.h"
#include "common/unique_fd.h"
#include "common/version.h"
#include "converter/ahead_conversion.h"
#include "converter/conversion_run.h"
#include "converter/messages.h"
#include "converter/options.h"
#include "converter/output_name.h"
#include "converter/parallel_convert.h"
#include "converter/reading/known_choice.h"
#include "converter/text_survey.h"

namespace kvt {
namespace {

// Copies what fd delivers (a pipe, say) into an unnamed temporary file, so that
// the text can be read twice without being held in memory.
Status spool_to_temp(int fd, const std::string& input, UniqueFd* out) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
  UniqueFd temp(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!temp.valid()) {
    // Without unnamed files: a named one, removed at once.
    std::string name = dir + "/kvt-XXXXXX";
    temp = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (!temp.valid()) return Status::from_errno("cannot create a temporary file in", dir);
    ::unlink(name.c_str());
  }
  std::string block(1 << 20, '\0');
  for (;;) {
    ssize_t n = read_fd(fd, block.data(), block.size());
    if (n < 0) return Status::from_errno("cannot read", input);
    if (n == 0) break;
    if (!write_all(temp.get(), block.data(), static_cast<size_t>(n))) {
      return Status::from_errno("cannot write a temporary file in", dir);
    }
  }
  if (::lseek(temp.get(), 0, SEEK_SET) != 0) return Status::from_errno("cannot read", input);
  *out = std::move(temp);
  return Status();
}

// Opens the input for two passes from its start.
Status open_input(const std::string& path, UniqueFd* out) {
  if (path == kStandardStream) return spool_to_temp(STDIN_FILENO, "standard input", out);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Status::from_errno("cannot open", path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Status::from_errno("cannot open", path);
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return spool_to_temp(fd.get(), path, out);
  *out = std::move(fd);
  return Status();
}

bool is_folder(const std::string& path) {
  struct stat st;
  return path.ends_with('/') || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// Where the conversion of input goes: a file, or "-" for standard output;
// into_folder tells whether -o names a folder (looked at once for all texts).
std::string output_for(const ConvertOptions& o, const std::string& input, bool into_folder) {
  const std::string_view ext = format_extension(o.format);
  if (o.output && *o.output == kStandardOutput) return std::string(kStandardOutput);
  if (o.output && into_folder) {
    const std::string& dir = *o.output;
    const std::string base = input == kStandardStream ? "stdin" : input;
    return dir + (dir.ends_with('/') ? "" : "/") + output_name(base, ext);
  }
  if (o.output) return *o.output;
  if (input == kStandardStream) return std::string(kStandardOutput);
  return output_name(input, ext);
}

// The files a run may not write over: its texts, and the outputs of its
// earlier texts. Each file is looked at once, so that a run of many texts
// costs a look a text, not one a pair of texts.
class OutputGuard {
 public:
  OutputGuard(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs)
      : inputs_(inputs), outputs_(outputs) {
    std::set<Id> earlier_outputs;  // the files that the outputs so far replace
    for (size_t i = 0; i < inputs.size(); ++i) {
      const std::optional<Id> id = inputs[i] == kStandardStream ? std::nullopt : id_of(inputs[i]);
      if (id) texts_.insert(*id);
      unchanged_.push_back(id && !earlier_outputs.count(*id));
      if (outputs[i] == kStandardOutput) continue;
      if (const std::optional<Id> output = id_of(outputs[i])) earlier_outputs.insert(*output);
    }
  }
  // Whether text i holds, whatever the texts before it write, what it held
  // when the run began: it was there then, and is none of the files that
  // their outputs replace (a plain run replaces a text it was given).
  bool unchanged_by_earlier(size_t i) const { return unchanged_[i]; }

  // Why output i may not be written: it would replace the output of an
  // earlier text of the run, or (spare_texts) one of the texts being
  // converted. Call it for each text in turn.
  Status check(size_t i, bool spare_texts) {
    const std::string& output = outputs_[i];
    for (; named_ < i; ++named_) names_.emplace(outputs_[named_], named_);
    if (output == kStandardOutput) return Status();
    const std::optional<Id> id = id_of(output);
    if (spare_texts && id && texts_.count(*id)) {
      return Status::error("cannot write", output, "it is one of the texts being converted");
    }
    auto by_name = names_.find(output);
    auto by_id = id ? written_.find(*id) : written_.end();
    if (by_name != names_.end() || by_id != written_.end()) {
      const size_t k = by_name != names_.end() ? by_name->second : by_id->second;
      return Status::error("cannot write", output,
                           "it is the output of " + inputs_[k] +
                               " too; put the outputs of texts of one name into folders of "
                               "their own with -o DIR/");
    }
    return Status();
  }
  // Output i has been written: a later output that is the same file clashes.
  void written(size_t i) {
    if (const std::optional<Id> id = id_of(outputs_[i])) written_.emplace(*id, i);
  }
  // Whether path is one of the texts being converted.
  bool is_text(const std::string& path) const {
    const std::optional<Id> id = id_of(path);
    return id && texts_.count(*id);
  }

 private:
  using Id = std::pair<dev_t, ino_t>;
  static std::optional<Id> id_of(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return Id{st.st_dev, st.st_ino};
  }

  const std::vector<std::string>& inputs_;
  const std::vector<std::string>& outputs_;
  std::set<Id> texts_;
  std::vector<bool> unchanged_;          // each text: see unchanged_by_earlier()
  std::map<std::string, size_t> names_;  // the outputs of the texts before: name, text
  size_t named_ = 0;
  std::map<Id, size_t> written_;  // the outputs written: file, text
};

// Why the list of unknown words may not go to path: it would replace a text
// of the run, or a list that exists already (one the user may be filling in).
Status unknown_clash(const OutputGuard& guard, const std::string& path) {
  if (path == kStandardOutput) return Status();
  if (guard.is_text(path)) {
    return Status::error("cannot write", path, "it is one of the texts being converted");
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    return Status::error("cannot write", path,
                         "it exists, and you may be filling it in: remove it, or name another "
                         "list with --unknown=FILE");
  }
  return Status();
}

// Writes the words the dictionary lacks to path ("-": standard output), most
// frequent first, as a list to fill in and give to kvtimport.
Status write_unknown(const std::string& path, const WordTally& tally) {
  std::string list =
      "# The words the dictionary lacks, most frequent first: the word, a tab, its\n"
      "# Japanese (fill it in), a tab, how often the texts hold it.\n";
  for (const auto& [word, count] : tally.unknown_by_count()) {
    list += word + "\t\t" + std::to_string(count) + "\n";
  }
  if (path == kStandardOutput) {
    if (!write_all(STDOUT_FILENO, list.data(), list.size())) {
      return Status::from_errno("cannot write", "standard output");
    }
    return Status();
  }
  UniqueFd device;
  const Status opened = open_if_stream(path, "cannot write", &device);
  if (!opened.ok()) return opened;
  if (device.valid()) {
    if (!write_all(device.get(), list.data(), list.size())) {
      return Status::from_errno("cannot write", path);
    }
    return Status();
  }
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), list.data(), list.size()))
    return Status::from_errno("cannot write", path);
  return file->commit(AtomicFile::Sync::kNone);
}

// One converted text: its output and its figures.
struct Converted {
  std::string output;
  WordTally tally;
};

// What the command line asks that is wrong before any text is read, or an ok
// status. outputs holds each text's output.
Status check_command(const ConvertOptions& o, const std::vector<std::string>& outputs,
                     std::string* hint) {
  if (o.output && o.inputs.size() > 1 && *o.output != kStandardOutput && !is_folder(*o.output)) {
    *hint = "name a folder with -o DIR/";
    return Status::error("cannot write", *o.output, "one output file for several texts");
  }
  const bool to_stdout =
      std::find(outputs.begin(), outputs.end(), kStandardOutput) != outputs.end();
  if (to_stdout && o.unknown && *o.unknown == kStandardOutput) {
    return Status::error("cannot list the unknown words on", "standard output",
                         "it holds the conversion");
  }
  return Status();
}

// Reports a text that fails before its conversion begins: its message names
// name, the line on standard error says why.
void report_text_failure(Console* console, const std::string& name, const Status& why) {
  console->ret_mode();
  console->print_named("", name, kNotOpen);
  report_error("kvt", why);
}

// Prints what text i of the survey is read from and written to, and checks
// its output against the run's other files; false when it may not be written.
bool announce_text(const ConvertOptions& o, const std::vector<std::string>& outputs, size_t i,
                   const TextSurvey& survey, Console* console, OutputGuard* guard) {
  console->print_named(kReading, o.inputs[i], strprintf(kLines, survey.lines));
  const std::string& output = outputs[i];
  console->print_named(kOutput, output == kStandardOutput ? "-" : output, "\n");
  // A plain run converts a text into itself as it always did: its output
  // is complete before it replaces the text.
  const Status clash = guard->check(i, !o.plain);
  if (!clash.ok()) {
    report_text_failure(console, output, clash);
    return false;
  }
  return true;
}

// Converts text i of the run into *c, surveying it on the run's threads;
// returns false when it fails.
bool convert_text(const ConvertOptions& o, const std::vector<std::string>& outputs, size_t i,
                  bool count_words, Console* console, ConversionRun* conversion, OutputGuard* guard,
                  Converted* c) {
  const std::string& input = o.inputs[i];
  UniqueFd fd;
  Status opened = open_input(input, &fd);
  TextSurvey survey;
  std::string why;
  if (opened.ok() && (!survey_file(fd.get(), !o.encoding, conversion->threads(), &survey, &why) ||
                      ::lseek(fd.get(), 0, SEEK_SET) != 0)) {
    opened = Status::error("cannot read", input, why.empty() ? std::strerror(errno) : why);
  }
  if (!opened.ok()) {
    report_text_failure(console, input, opened);
    return false;
  }
  if (!announce_text(o, outputs, i, survey, console, guard)) return false;
  const std::string& output = outputs[i];
  c->output = output;
  // The words are counted only where the figures are shown.
  if (!conversion->convert(input, fd.get(), survey, output, count_words ? &c->tally : nullptr)) {
    return false;
  }
  guard->written(i);
  return true;
}

// Whether text i may be converted ahead of its turn: it is read before the
// texts in front of it are written, and holds what its turn would read.
bool may_go_ahead(const std::vector<std::string>& outputs, const OutputGuard& guard, size_t i) {
  return outputs[i] != kStandardOutput && guard.unchanged_by_earlier(i);
}

// Ends text i, converted ahead into *text, in its turn: as convert_text()
// would convert it.
bool finish_ahead_text(const ConvertOptions& o, const std::vector<std::string>& outputs, size_t i,
                       Console* console, ConversionRun* conversion, OutputGuard* guard,
                       AheadText* text, Converted* c) {
  if (!text->read.ok()) {
    report_text_failure(console, o.inputs[i], text->read);
    return false;
  }
  if (!announce_text(o, outputs, i, text->survey, console, guard)) return false;
  c->output = outputs[i];
  if (!conversion->finish_ahead(outputs[i], text)) return false;
  c->tally = std::move(text->tally);
  guard->written(i);
  return true;
}

// After the run: the figures of each output, and the list of unknown words.
// Returns false when the list could not be written.
// With known words, --stats adds the reading shares, indented, under each
// figures' line.
bool finish_run(const ConvertOptions& o, const OutputGuard& guard,
                const std::vector<Converted>& done, bool count_words, bool show_figures,
                bool known_words, Console* console) {
  WordTally total(count_words);
  for (const Converted& c : done) total.merge(c.tally);
  auto reading = [&](const WordTally& tally) {
    if (!known_words || !o.stats) return;
    std::string lines = tally.reading_summary();
    for (size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1) lines.insert(at, "  ");
    console->print(lines);
  };
  if (show_figures) {
    for (const Converted& c : done) {
      console->print_named("", c.output, ": " + c.tally.summary() + "\n");
      reading(c.tally);
    }
    if (done.size() > 1) {
      console->print("all texts: " + total.summary() + "\n");
      reading(total);
    }
  }
  if (!o.unknown || done.empty()) return true;
  std::string list = *o.unknown;
  if (list == kUnknownList && o.output && is_folder(*o.output)) {
    list = *o.output + (o.output->ends_with('/') ? "" : "/") + list;
  }
  Status written = unknown_clash(guard, list);
  if (written.ok()) written = write_unknown(list, total);
  if (written.ok()) return true;
  report_error("kvt", written);
  return false;
}

int run(int argc, char** argv) {
  ConvertOptions o;
  Status s = parse_options(argc, argv, &o);
  if (!s.ok()) {
    report_error("kvt", s, "kvt --help lists the options");
    return 1;
  }
  if (o.help || o.version) {
    Console out;
    out.print(o.help ? std::string(kConvertHelp) : "kvt " + std::string(kVersion) + "\n");
    return 0;
  }
  std::vector<std::string> outputs;
  const bool into_folder = o.output && *o.output != kStandardOutput && is_folder(*o.output);
  for (const std::string& input : o.inputs) outputs.push_back(output_for(o, input, into_folder));
  std::string hint;
  s = check_command(o, outputs, &hint);
  if (!s.ok()) {
    report_error("kvt", s, hint);
    return 1;
  }
  // Messages never go into a conversion or a list that goes to standard output.
  const bool to_stdout =
      std::find(outputs.begin(), outputs.end(), kStandardOutput) != outputs.end();
  const bool list_to_stdout = o.unknown && *o.unknown == kStandardOutput;
  Console console(to_stdout || list_to_stdout ? STDERR_FILENO : STDOUT_FILENO);
  if (!to_stdout && !list_to_stdout) console.get_mode();
  console.print(kBanner);
  console.print(kNotice);
  if (o.inputs.empty()) {
    console.ret_mode();
    console.print(kError);
    console.print(kUsage);
    report_error("kvt", Status::error("", "", "no file name given"), "kvt --help shows the usage");
    return 1;
  }

  KnownWordList known;
  bool known_words = false;
  s = load_known_words(o.format, KnownChoice{o.known, o.level}, &known, &known_words, &hint);
  if (!s.ok()) {
    console.ret_mode();
    report_error("kvt", s, hint);
    return 1;
  }

  RunSettings settings;
  settings.format = o.format;
  settings.known = known_words ? &known : nullptr;
  settings.encoding = o.encoding;
  settings.recoded_from = o.recoded_from;
  settings.output_encoding = o.output_encoding;
  settings.crlf = o.crlf;
  settings.show_progress = !to_stdout;
  settings.jobs = o.jobs ? *o.jobs : available_cores();
  settings.width = interlinear_width(o, to_stdout);
  settings.phrases = o.phrases;
  settings.words = o.words;
  settings.context = o.context;
  ConversionRun conversion(&console, settings);
  // Words are counted, and unknown ones kept, only where they are shown.
  const bool count_words = o.unknown || o.stats || console.is_terminal();
  OutputGuard guard(o.inputs, outputs);
  std::vector<Converted> done;
  bool failed = false;
  // Up to a few texts a thread are converted ahead of their turn, each
  // holding its new file open: never so many that they would run out of
  // descriptors.
  AheadQueue ahead(conversion.threads());
  const size_t window = std::min<size_t>(4 * settings.jobs, 256);
  size_t looked_at = 0;  // the texts before it were handed over, or not
  for (size_t i = 0; i < o.inputs.size(); ++i) {
    if (i > 0) console.clear();
    if (o.inputs.size() > 1) console.print(strprintf("(%zu/%zu)\n", i + 1, o.inputs.size()));
    AheadJob job;
    if (conversion.ahead_job(count_words, &job)) {
      for (looked_at = std::max(looked_at, i);
           looked_at < o.inputs.size() && looked_at < i + window; ++looked_at) {
        if (may_go_ahead(outputs, guard, looked_at)) {
          ahead.hand_over(looked_at, job, o.inputs[looked_at], outputs[looked_at]);
        }
      }
    }
    Converted c{"", WordTally(count_words)};
    const std::unique_ptr<AheadText> text = ahead.take(i);
    if (text && !text->unfit
            ? finish_ahead_text(o, outputs, i, &console, &conversion, &guard, text.get(), &c)
            : convert_text(o, outputs, i, count_words, &console, &conversion, &guard, &c)) {
      done.push_back(std::move(c));
      continue;
    }
    failed = true;
    if (conversion.fatal()) break;
  }
  console.ret_mode();
  // On a terminal one line a text stays in view: its output and its figures.
  const bool show_figures = o.stats || (console.is_terminal() && !to_stdout);
  if (!finish_run(o, guard, done, count_words, show_figures, known_words, &console)) {
    failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (!kvt::terminal_converts("kvt")) return 1;
  try {
    return kvt::run(argc, argv);
  } catch (const std::bad_alloc&) {
    // The console has left the alternate screen while unwinding.
    kvt::Console console;
    console.print(kvt::kOutOfMemory);
    return 1;
  } catch (const kvt::TableRebuildFailed& failed) {
    // A damaged word table whose dictionary could no longer be read: what
    // was converted so far is not written.
    kvt::Console().print(std::string(kvt::kDictNotOpen));
    kvt::report_error("kvt", failed.status);
    return 1;
  }
}
