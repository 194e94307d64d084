// kvt: converts an English text file into NAME.jap, replacing every word that
// the dictionary knows by its Japanese part.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <new>
#include <string>

#include "common/console.h"
#include "common/line_store.h"
#include "common/unique_fd.h"
#include "converter/messages.h"
#include "converter/output_name.h"
#include "converter/trans.h"

namespace kvt {
namespace {

// Copies what fd delivers (a pipe, say) into an unnamed temporary file, so that
// the text can be read twice without being held in memory.
UniqueFd spool_to_temp(int fd) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string dir = tmpdir && *tmpdir ? tmpdir : "/tmp";
  UniqueFd temp(::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (!temp.valid()) {
    // Without unnamed files: a named one, removed at once.
    std::string name = dir + "/kvt-XXXXXX";
    temp = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
    if (!temp.valid()) return temp;
    ::unlink(name.c_str());
  }
  std::string block(1 << 20, '\0');
  for (;;) {
    ssize_t n = read_fd(fd, block.data(), block.size());
    if (n < 0) return UniqueFd();
    if (n == 0) break;
    if (::write(temp.get(), block.data(), static_cast<size_t>(n)) != n) return UniqueFd();
  }
  if (::lseek(temp.get(), 0, SEEK_SET) != 0) return UniqueFd();
  return temp;
}

// Opens the input for two passes from its start; an invalid descriptor on failure.
UniqueFd open_input(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (fd.valid() && ::fstat(fd.get(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    fd = spool_to_temp(fd.get());
  }
  return fd;
}

int run(Console* console, int argc, char** argv) {
  console->get_mode();
  console->print(kBanner);
  console->print(kNotice);
  if (argc < 2) {
    console->ret_mode();
    console->print(kError);
    console->print(kUsage);
    return 1;
  }
  const std::string input = argv[1];
  UniqueFd fd = open_input(input);
  size_t w = 0;
  if (!fd.valid() || !count_lines(fd.get(), &w) || ::lseek(fd.get(), 0, SEEK_SET) != 0) {
    console->ret_mode();
    console->print_named("", input, kNotOpen);
    return 1;
  }
  console->print_named(kReading, input, strprintf(kLines, w));
  const std::string name = output_name(input);
  console->print_named(kOutput, name, "\n");
  int status = trans(console, name, fd.get(), w);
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
