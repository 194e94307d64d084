// kvtidx: builds the index KVT.IDX of the dictionary KVT.DIC.
#include <fcntl.h>

#include <clocale>
#include <new>
#include <string>

#include "common/console.h"
#include "common/dictionary.h"
#include "common/dictionary_file.h"
#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "common/version.h"
#include "indexer/check.h"
#include "indexer/commit_outcome.h"
#include "indexer/table_check.h"

namespace kvt {
namespace {

// "辞書ファイル KVT.DIC の索引作成\n\n"
constexpr std::string_view kTitle =
    "\x8e\xab\x8f\x91\x83t\x83@\x83"
    "C\x83\x8b KVT.DIC \x82\xcc\x8d\xf5\x88\xf8\x8d\xec\x90\xac\n\n";
// "辞書ファイル　= "
constexpr std::string_view kDictionaryFile =
    "\x8e\xab\x8f\x91\x83t\x83@\x83"
    "C\x83\x8b\x81@= ";
// "索引ファイル　= "
constexpr std::string_view kIndexFile =
    "\x8d\xf5\x88\xf8\x83t\x83@\x83"
    "C\x83\x8b\x81@= ";
// "索引作成処理中!!\n"
constexpr std::string_view kWorking =
    "\x8d\xf5\x88\xf8\x8d\xec\x90\xac\x8f\x88\x97\x9d\x92\x86!!\n";
constexpr std::string_view kHelp =
    "usage: kvtidx [--check] [--help] [--version]\n"
    "Builds the index KVT.IDX of the dictionary KVT.DIC: for each letter the\n"
    "offset just behind its section header, and the dictionary's length. Run it\n"
    "after editing KVT.DIC by hand. Both files lie in the folder that the\n"
    "variable KVT names (put directly in front of the names, so a folder needs\n"
    "its trailing /); without KVT, in the current folder. It also writes the\n"
    "converter's word table KVT.TBL there, which kvt maps instead of reading\n"
    "the whole dictionary; it may be deleted at any time.\n"
    "\n"
    "  --check    write nothing; report what makes a reader miss or misread an\n"
    "             entry: headers missing, repeated or out of order, entries\n"
    "             outside their letter's section or shadowed by an earlier one,\n"
    "             lines over 80 bytes, bytes that are no Shift-JIS, lines that\n"
    "             read as a header, a stale index. Exit status 0 when clean, 1\n"
    "             when it reports a problem.\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status 0 when the index was written, 1 when a file cannot be opened,\n"
    "255 when the index could not be written.\n";

// How often a dictionary that is replaced while it is indexed is read again.
constexpr int kAttempts = 5;

// Shows where a finding is, path:line as compilers do, and what it is.
void show(Console& console, const std::string& path, const Finding& f) {
  console.print_name(path);
  std::string rest;
  if (f.line != 0) {
    rest += ':';
    rest += std::to_string(f.line);
  }
  rest += ": ";
  rest += f.text;
  rest += "\n";
  console.print(rest);
}

void warn(const std::string& dic, const Finding& f) {
  Console err(2);
  err.print("kvtidx: warning: ");
  show(err, dic, f);
}

// Opens and reads the dictionary under the shared lock; reports a failure.
bool open_dictionary(Console& console, const std::string& dic, LockedDictionary* locked) {
  const Status s = open_locked(dic, O_RDONLY, LockMode::kShared, locked);
  if (s.ok()) return true;
  console.print(kDictNotOpen);
  report_dictionary_error("kvtidx", s);
  return false;
}

int build(Console& console) {
  console.print(kTitle);
  const std::string dic = dictionary_path();
  const std::string idx = index_path();
  console.print_named(kDictionaryFile, dic, "\n");
  console.print_named(kIndexFile, idx, "\n");

  for (int attempt = 1;; ++attempt) {
    // The lock keeps kvtimport from putting a new dictionary in place until
    // this index of the one read is in place.
    LockedDictionary locked;
    if (!open_dictionary(console, dic, &locked)) return 1;
    if (locked.bytes.size() > kMaxIndexValue) {
      report_error("kvtidx", Status::error("cannot index", dic,
                                           std::to_string(locked.bytes.size()) +
                                               " bytes, more than the index's numbers can "
                                               "record (4294967295)"));
      return 1;
    }
    // The old index stays in place until the new one is complete.
    Replacing index;
    Status s = index.add(idx);
    if (!s.ok()) {
      console.print(kIndexNotOpen);
      report_dictionary_error("kvtidx", s);
      return 1;
    }
    if (attempt == 1) {
      console.print(kWorking);
      for (const Finding& f : index_warnings(locked.bytes)) warn(dic, f);
    }
    s = index.write(format_index(build_index(locked.bytes)));
    // An editor that saves by renaming takes no lock: an index of the file
    // it replaced would be stale at once.
    if (s.ok() && !is_file_at(locked.fd.get(), dic) && attempt < kAttempts) continue;
    ReplaceReport report;
    if (s.ok()) s = index.commit(&report);
    const CommitOutcome said =
        commit_outcome(s, !report.replaced.empty() && report.replaced.front());
    if (!said.out.empty()) console.print(said.out);
    if (!said.error.ok()) report_error("kvtidx", said.error, said.hint);
    if (said.exit_code != 0) return said.exit_code;
    // The converter's table of this dictionary and index, so that kvt maps
    // it at its next start; kvt builds it itself where this cannot.
    refresh_table_file();
    return 0;
  }
}

int check(Console& console) {
  const std::string dic = dictionary_path();
  const std::string idx = index_path();
  LockedDictionary locked;
  if (!open_dictionary(console, dic, &locked)) return 1;
  IndexState index;
  index.read = read_index(idx, &index.index, &index.why);
  const CheckReport report = check_dictionary(locked.bytes, index);
  for (const Finding& f : report.findings) show(console, f.kind == Finding::kIndex ? idx : dic, f);
  if (index.read == IndexRead::kOk) {
    console.print_name(table_path());
    console.print(": " + table_check_line(locked.fd.get(), index.index, table_path()) + "\n");
  }
  auto counted = [](size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  console.print(counted(report.lines, "line", "lines") + ", " +
                counted(report.entries, "entry", "entries") + " (" +
                std::to_string(report.tail_entries) + " in the tail behind the indexed end), " +
                std::to_string(report.retired) + " retired: ");
  if (report.findings.empty()) {
    console.print("no problems\n");
    return 0;
  }
  console.print(
      strprintf("%zu problem%s\n", report.findings.size(), report.findings.size() == 1 ? "" : "s"));
  return 1;
}

int run(int argc, char** argv) {
  Console console;
  bool checking = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help") {
      console.print(kHelp);
      return 0;
    }
    if (arg == "--version") {
      console.print("kvtidx " + std::string(kVersion) + "\n");
      return 0;
    }
    if (arg == "--check") {
      checking = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      report_error("kvtidx", Status::error("unknown option", "", std::string(arg)),
                   "kvtidx --help lists the options");
      return 1;
    }
  }
  return checking ? check(console) : build(console);
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (!kvt::terminal_converts("kvtidx")) return 1;
  try {
    return kvt::run(argc, argv);
  } catch (const std::bad_alloc&) {
    kvt::Console().print(kvt::kOutOfMemory);
    return 1;
  }
}
