// kvtexport: the words looked up and registered in the viewer, as study
// cards for Anki.
#include <fcntl.h>

#include <clocale>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/console.h"
#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/known_words.h"
#include "common/look_up_log_format.h"
#include "common/regular_file.h"
#include "common/unique_fd.h"
#include "common/version.h"
#include "exporter/anki_connect.h"
#include "exporter/card_collection.h"
#include "exporter/card_file.h"
#include "exporter/note.h"
#include "exporter/options.h"

namespace kvt {
namespace {

constexpr std::string_view kProgram = "kvtexport";

Status read_log(const std::string& path, std::string* bytes) {
  UniqueFd fd;
  const Status s = open_regular(path, O_RDONLY, &fd);
  if (!s.ok()) return s;
  std::string err;
  if (!read_all(fd.get(), bytes, &err)) return Status::error("cannot read", path, err);
  return Status();
}

void warn(const std::string& path, const LogProblem& problem) {
  Console err(2);
  err.print("kvtexport: warning: ");
  err.print_name(path);
  err.print(":" + std::to_string(problem.line) + ": " + problem.cause +
            "; the line is passed over\n");
}

// The cards of the log, the known words left out when asked.
bool collect(const ExportOptions& options, std::vector<Card>* cards) {
  const std::string path = kvt_prefix() + std::string(kLookUpLogName);
  std::string bytes;
  const Status s = read_log(path, &bytes);
  if (!s.ok()) {
    const std::string hint = prefix_hint();
    report_error(kProgram, s, hint.empty() ? "kvtview writes it as you look words up" : hint);
    return false;
  }
  CardCollection collection;
  std::vector<LogProblem> problems;
  collection.add_log(bytes, options.since, &problems);
  for (const LogProblem& problem : problems) warn(path, problem);
  *cards = std::move(collection.cards());
  if (!options.known) return true;
  KnownWordList known;
  const Status k = known.add_file(known_words_path());
  if (!k.ok()) {
    report_error(kProgram, k);
    return false;
  }
  std::erase_if(*cards, [&](const Card& card) { return known.knows(card.word); });
  return true;
}

// Writes text to standard output (path empty or "-"), or as the whole new
// file at path.
Status write_cards(const std::string& path, std::string_view text) {
  if (path.empty() || path == "-") {
    if (!write_all(1, text.data(), text.size()))
      return Status::from_errno("cannot write", "standard output");
    return Status();
  }
  std::unique_ptr<AtomicFile> file;
  Status s = AtomicFile::create(path, &file);
  if (!s.ok()) return s;
  if (!write_all(file->fd(), text.data(), text.size()))
    return Status::from_errno("cannot write", path);
  return file->commit();
}

int run(int argc, char** argv) {
  ExportOptions options;
  std::string err;
  if (!parse_export_options(argc, argv, &options, &err)) {
    report_error(kProgram, Status::error("", "", err), "kvtexport --help lists the options");
    return 1;
  }
  if (options.help) {
    Console().print(kExportHelp);
    return 0;
  }
  if (options.version) {
    Console().print("kvtexport " + std::string(kVersion) + "\n");
    return 0;
  }
  LocalUrl anki;
  if (!options.anki_connect.empty()) {
    const Status s = parse_local_url(options.anki_connect, &anki);
    if (!s.ok()) {
      report_error(kProgram, s);
      return 1;
    }
  }
  std::vector<Card> cards;
  if (!collect(options, &cards)) return 1;
  std::vector<Note> notes;
  for (const Card& card : cards) notes.push_back(note_of(card));
  if (!options.anki_connect.empty()) {
    AnkiTally tally;
    const Status added = add_to_anki(anki, options.file, notes, &tally);
    // What went in before a failure went in: the count says so.
    Console(2).print(strprintf("kvtexport: %zu cards added to Anki, %zu it had already\n",
                               tally.added, tally.duplicates));
    if (!added.ok()) {
      report_error(kProgram, added);
      return 1;
    }
    if (options.output.empty()) return 0;
  }
  const Status s = write_cards(options.output, card_file(notes, options.file));
  if (!s.ok()) {
    report_error(kProgram, s);
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (!kvt::terminal_converts("kvtexport")) return 1;
  try {
    return kvt::run(argc, argv);
  } catch (const std::bad_alloc&) {
    kvt::Console().print(kvt::kOutOfMemory);
    return 1;
  }
}
