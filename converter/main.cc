// kvt: converts an English text file into NAME.jap, replacing every word that
// the dictionary knows by its Japanese part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "common/console.h"
#include "common/line_store.h"
#include "common/status.h"
#include "common/unique_fd.h"
#include "common/version.h"
#include "converter/messages.h"
#include "converter/output_name.h"
#include "converter/trans.h"

namespace kvt {
namespace {

constexpr std::string_view kHelp =
    "usage: kvt [--help] [--version] [--] FILE\n"
    "Converts the English text FILE into NAME.jap in the current folder (the\n"
    "base name of FILE with its extension replaced): every word that the\n"
    "dictionary knows is replaced by its Japanese part, everything else stays.\n"
    "A pipe works too: ... | kvt /dev/stdin writes stdin.jap.\n"
    "\n"
    "The dictionary KVT.DIC and its index KVT.IDX are read from the folder that\n"
    "the variable KVT names. Its value is put directly in front of the file\n"
    "names, so a folder needs its trailing /; without KVT the current folder.\n"
    "Run kvtidx after editing KVT.DIC by hand.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "  --         ends the options: a FILE that begins with - may follow\n"
    "\n"
    "Exit status 0 when NAME.jap was written, 1 on any failure; the message on\n"
    "standard error names the file and the cause.\n";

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
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return Status::from_errno("cannot open", path);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return Status::from_errno("cannot open", path);
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return spool_to_temp(fd.get(), path, out);
  *out = std::move(fd);
  return Status();
}

// What the command line asks for.
struct Command {
  enum { kConvert, kShowHelp, kShowVersion, kBadOption } what = kConvert;
  std::optional<std::string> input;  // the first file named
  std::string bad_option;
};

Command parse_command(int argc, char** argv) {
  Command c;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--help") {
      c.what = Command::kShowHelp;
      return c;
    } else if (options && arg == "--version") {
      c.what = Command::kShowVersion;
      return c;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      c.what = Command::kBadOption;
      c.bad_option = arg;
      return c;
    } else if (!c.input) {
      c.input = std::string(arg);
    }
  }
  return c;
}

int run(Console* console, int argc, char** argv) {
  const Command command = parse_command(argc, argv);
  switch (command.what) {
    case Command::kShowHelp:
      console->print(kHelp);
      return 0;
    case Command::kShowVersion:
      console->print("kvt " + std::string(kVersion) + "\n");
      return 0;
    case Command::kBadOption:
      report_error("kvt", Status::error("unknown option", "", command.bad_option),
                   "kvt --help lists the options");
      return 1;
    case Command::kConvert:
      break;
  }
  console->get_mode();
  console->print(kBanner);
  console->print(kNotice);
  if (!command.input) {
    console->ret_mode();
    console->print(kError);
    console->print(kUsage);
    report_error("kvt", Status::error("", "", "no file name given"), "kvt --help shows the usage");
    return 1;
  }
  const std::string& input = *command.input;
  UniqueFd fd;
  Status s = open_input(input, &fd);
  size_t w = 0;
  if (s.ok() && (!count_lines(fd.get(), &w) || ::lseek(fd.get(), 0, SEEK_SET) != 0)) {
    s = Status::from_errno("cannot read", input);
  }
  if (!s.ok()) {
    console->ret_mode();
    console->print_named("", input, kNotOpen);
    report_error("kvt", s);
    return 1;
  }
  console->print_named(kReading, input, strprintf(kLines, w));
  const std::string name = output_name(input);
  console->print_named(kOutput, name, "\n");
  int status = trans(console, name, fd.get(), w, input);
  console->ret_mode();
  return status;
}

}  // namespace
}  // namespace kvt

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  try {
    kvt::Console console;
    return kvt::run(&console, argc, argv);
  } catch (const std::bad_alloc&) {
    // The console above has left the alternate screen while unwinding.
    kvt::Console console;
    console.print(kvt::kOutOfMemory);
    return 1;
  }
}
