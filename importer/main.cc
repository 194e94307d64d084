// kvtimport: builds the dictionary KVT.DIC and its index KVT.IDX from dictd
// English-Japanese databases, with the inflected forms of every word.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/console.h"
#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/letter_index.h"
#include "common/unique_fd.h"
#include "importer/dictd_reader.h"
#include "importer/entry_builder.h"
#include "importer/inflection.h"
#include "importer/merge.h"

namespace kvt {
namespace {

constexpr std::string_view kDefaultDatabase = "/usr/share/dictd/freedict-eng-jpn.index";
constexpr std::string_view kDefaultWordNet = "/usr/share/wordnet";
constexpr std::string_view kExceptionFiles[] = {"verb.exc", "noun.exc", "adj.exc", "adv.exc"};

constexpr std::string_view kUsage =
    "usage: kvtimport [--no-forms] [--wordnet DIR] [FILE.index ...]\n"
    "Builds the dictionary KVT.DIC and its index KVT.IDX, in the folder that the\n"
    "variable KVT names, from dictd English-Japanese databases.\n"
    "\n"
    "  (no FILE)      import /usr/share/dictd/freedict-eng-jpn.index\n"
    "                 (Debian package dict-freedict-eng-jpn)\n"
    "  FILE.index     import these dictd databases, the first named winning;\n"
    "                 FILE.dict.dz or FILE.dict lies beside each\n"
    "  --wordnet DIR  the folder of WordNet's exception lists (verb.exc, noun.exc,\n"
    "                 adj.exc, adv.exc) for the irregular forms; default\n"
    "                 /usr/share/wordnet (Debian package wordnet-base)\n"
    "  --no-forms     import the words only, without their inflected forms\n"
    "  --help         show this text\n"
    "\n"
    "An existing dictionary keeps every line: its entries stay first in their\n"
    "sections and win, and the entries appended behind its indexed end move into\n"
    "their sections. The dictionary changes only when the whole import succeeds.\n";

struct Options {
  std::vector<std::string> databases;
  std::string wordnet;
  bool wordnet_required = true;
  bool forms = true;
  bool help = false;
};

bool parse_options(int argc, char** argv, Options* options, std::string* err) {
  bool named_wordnet = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else if (arg == "--no-forms") {
      options->forms = false;
    } else if (arg == "--wordnet") {
      if (i + 1 == argc) {
        *err = "--wordnet needs a folder";
        return false;
      }
      options->wordnet = argv[++i];
      named_wordnet = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      *err = "unknown option " + std::string(arg);
      return false;
    } else {
      options->databases.emplace_back(arg);
    }
  }
  // The exception lists are a named source of the default import; beside
  // databases named by hand they are used when installed.
  options->wordnet_required = named_wordnet || options->databases.empty();
  if (!named_wordnet) options->wordnet = kDefaultWordNet;
  if (options->databases.empty()) options->databases.emplace_back(kDefaultDatabase);
  return true;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Redraws one status line on a terminal, a few times a second at most.
class ProgressLine {
 public:
  explicit ProgressLine(Console* console) : console_(console) {}
  ~ProgressLine() { clear(); }

  void show(std::string_view what, size_t done, size_t total) {
    if (!console_->is_terminal()) return;
    auto now = std::chrono::steady_clock::now();
    if (now < next_ && done != total) return;
    next_ = now + std::chrono::milliseconds(100);
    console_->print(
        strprintf("\r%.*s %zu/%zu ", static_cast<int>(what.size()), what.data(), done, total));
    shown_ = true;
  }
  void clear() {
    if (!shown_) return;
    console_->print("\r\x1b[K");
    shown_ = false;
  }

 private:
  Console* console_;
  std::chrono::steady_clock::time_point next_{};
  bool shown_ = false;
};

// The dictionary being replaced.
struct OldDictionary {
  // The viewer writes under this lock; holding it from the read to the
  // rename keeps its entries out of the old file while the new one is made,
  // and shows it, once it has the lock, that the file has been replaced.
  UniqueFd locked;
  std::string bytes;
  std::optional<size_t> indexed_end;  // slot 26 of its index, when that is readable
};

// Locks and reads the dictionary at dic and the end its index records.
bool read_old(const std::string& dic, const std::string& idx, OldDictionary* old, std::string* note,
              std::string* err) {
  old->locked = UniqueFd(::open(dic.c_str(), O_RDONLY | O_CLOEXEC));
  if (!old->locked.valid() || ::flock(old->locked.get(), LOCK_EX) != 0) {
    *err = std::strerror(errno);
    return false;
  }
  if (!read_all(old->locked.get(), &old->bytes, err)) return false;
  LetterIndex index;
  if (read_index(idx, &index) == IndexRead::kOk) {
    old->indexed_end = index[kLetters];
  } else {
    *note += "no readable index beside the dictionary: no entries taken for its tail\n";
  }
  return true;
}

class Importer {
 public:
  Importer() : out_(1), err_(2) {}
  int run(int argc, char** argv);

 private:
  int fail(std::string_view message, std::string_view hint = {}) {
    progress_.clear();
    err_.print("kvtimport: ");
    err_.print_name(message);
    err_.print("\n");
    if (!hint.empty()) err_.print(hint);
    return 1;
  }
  bool load_exceptions(const Options& options, std::vector<IrregularForm>* forms, std::string* note,
                       std::string* err);
  bool write_files(const std::string& dic, const std::string& idx, const std::string& bytes,
                   std::string* err, bool* dictionary_written);
  void summary(const ImportCounts& c, const MergeCounts& m, const std::string& note, bool forms,
               double seconds);

  Console out_;
  Console err_;
  ProgressLine progress_{&out_};
};

bool Importer::load_exceptions(const Options& options, std::vector<IrregularForm>* forms,
                               std::string* note, std::string* err) {
  for (std::string_view name : kExceptionFiles) {
    std::string path = options.wordnet + "/" + std::string(name);
    if (!options.wordnet_required && !exists(path)) {
      forms->clear();
      *note = "WordNet's exception lists are not installed: regular forms only\n";
      return true;
    }
    if (!read_exception_list(path, forms, err)) return false;
  }
  return true;
}

bool Importer::write_files(const std::string& dic, const std::string& idx, const std::string& bytes,
                           std::string* err, bool* dictionary_written) {
  *dictionary_written = false;
  // Both files are complete before either replaces the old one.
  std::unique_ptr<AtomicFile> dic_file = AtomicFile::create(dic, err);
  if (!dic_file) {
    *err = dic + ": " + *err;
    return false;
  }
  DosWriter dic_out(dic_file->fd());
  dic_out.write_raw(bytes);
  if (!dic_out.flush()) {
    *err = dic + ": " + dic_out.error();
    return false;
  }
  std::unique_ptr<AtomicFile> idx_file = AtomicFile::create(idx, err);
  if (!idx_file) {
    *err = idx + ": " + *err;
    return false;
  }
  DosWriter idx_out(idx_file->fd());
  idx_out.write(format_index(build_index(bytes)));
  if (!idx_out.flush()) {
    *err = idx + ": " + idx_out.error();
    return false;
  }
  if (!dic_file->commit(err)) {
    *err = dic + ": " + *err;
    return false;
  }
  *dictionary_written = true;
  if (!idx_file->commit(err)) {
    *err = idx + ": " + *err;
    return false;
  }
  return true;
}

void Importer::summary(const ImportCounts& c, const MergeCounts& m, const std::string& note,
                       bool forms, double seconds) {
  out_.print(strprintf("headwords read:          %zu\n", c.headwords));
  out_.print(strprintf("words imported:          %zu\n", c.imported));
  out_.print(
      strprintf("function words:          %zu (from the built-in table)\n", c.function_words));
  if (forms) {
    out_.print(strprintf("forms generated:         %zu (%zu irregular, %zu regular)\n",
                         c.irregular_forms + c.regular_forms, c.irregular_forms, c.regular_forms));
  }
  out_.print("skipped:\n");
  out_.print(
      strprintf("  not a single word:     %zu (phrases, affixes, other letters)\n", c.not_a_word));
  out_.print(strprintf("  no Japanese rendering: %zu\n", c.no_japanese));
  out_.print(strprintf("  not in Shift-JIS:      %zu\n", c.no_shift_jis));
  out_.print(strprintf("  too long for a line:   %zu\n", c.too_long));
  out_.print(strprintf("  in an earlier source:  %zu\n", c.earlier_source));
  out_.print(strprintf("  word already yours:    %zu (your entry is kept)\n", m.user_has_word));
  out_.print(strprintf("entries written:         %zu\n", m.added));
  out_.print(
      strprintf("your lines kept:         %zu (%zu tail entries moved into their sections)\n",
                m.user_lines, m.tail_moved));
  if (m.bytes_dropped > 0) {
    out_.print(strprintf("bytes behind Ctrl-Z:     %zu dropped (no program ever read them)\n",
                         m.bytes_dropped));
  }
  out_.print(note);
  out_.print(strprintf("done in %.1f s\n", seconds));
}

int Importer::run(int argc, char** argv) {
  auto started = std::chrono::steady_clock::now();
  Options options;
  std::string err;
  if (!parse_options(argc, argv, &options, &err)) {
    fail(err);
    err_.print(kUsage);
    return 1;
  }
  if (options.help) {
    out_.print(kUsage);
    return 0;
  }

  std::vector<DictdDatabase> databases(options.databases.size());
  for (size_t i = 0; i < databases.size(); ++i) {
    const std::string& path = options.databases[i];
    if (!exists(path)) {
      return fail(path + ": no such file",
                  path == kDefaultDatabase
                      ? "install it with: apt-get install dict-freedict-eng-jpn\n"
                      : "");
    }
    if (!databases[i].open(path, &err)) return fail(err);
  }
  std::vector<IrregularForm> irregular;
  std::string note;
  if (options.forms && !load_exceptions(options, &irregular, &note, &err)) {
    return fail(err, options.wordnet == kDefaultWordNet
                         ? "install them with: apt-get install wordnet-base\n"
                         : "");
  }

  const std::string dic = dictionary_path();
  const std::string idx = index_path();
  OldDictionary old;
  if (exists(dic) && !read_old(dic, idx, &old, &note, &err)) return fail(dic + ": " + err);

  EntryBuilder builder;
  for (const DictdDatabase& db : databases) {
    builder.add_database(
        db, [&](size_t done, size_t total) { progress_.show("choosing renderings", done, total); });
  }
  builder.add_function_words();
  if (options.forms) builder.add_forms(irregular);
  progress_.clear();

  std::string merged;
  MergeCounts merge_counts;
  if (!merge_dictionary(old.bytes, old.indexed_end, builder.entries(), &merged, &merge_counts,
                        &err)) {
    return fail(dic + ": " + err + "; it is left as it was");
  }
  bool dictionary_written = false;
  if (!write_files(dic, idx, merged, &err, &dictionary_written)) {
    return fail(err, dictionary_written
                         ? "the dictionary was written but not its index: run kvtidx\n"
                         : "nothing was changed\n");
  }
  out_.print("wrote ");
  out_.print_name(dic);
  out_.print(" and ");
  out_.print_name(idx);
  out_.print("\n");
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  summary(builder.counts(), merge_counts, note, options.forms, seconds);
  return 0;
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  return kvt::Importer().run(argc, argv);
}
