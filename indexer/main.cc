// kvtidx: builds the index KVT.IDX of the dictionary KVT.DIC.
#include <clocale>
#include <new>
#include <string>

#include "common/atomic_file.h"
#include "common/console.h"
#include "common/dictionary.h"
#include "common/dos_text.h"
#include "common/letter_index.h"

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
// "索引File write error!!\n"
constexpr std::string_view kWriteError =
    "\x8d\xf5\x88\xf8"
    "File write error!!\n";

// A failure to write the finished index, as a failed close reports it.
constexpr int kWriteFailed = 255;

int run() {
  Console console;
  console.print(kTitle);
  const std::string dic = dictionary_path();
  const std::string idx = index_path();
  console.print_named(kDictionaryFile, dic, "\n");
  console.print_named(kIndexFile, idx, "\n");

  std::string raw, err;
  if (!read_file(dic, &raw, &err)) {
    console.print(kDictNotOpen);
    return 1;
  }
  // The old index stays in place until the new one is complete.
  std::unique_ptr<AtomicFile> file = AtomicFile::create(idx, &err);
  if (!file) {
    console.print(kIndexNotOpen);
    return 1;
  }
  console.print(kWorking);
  DosWriter out(file->fd());
  out.write(format_index(build_index(raw)));
  if (!out.flush() || !file->commit(&err)) {
    console.print(kWriteError);
    return kWriteFailed;
  }
  return 0;
}

}  // namespace
}  // namespace kvt

int main() {
  std::setlocale(LC_ALL, "");
  try {
    return kvt::run();
  } catch (const std::bad_alloc&) {
    kvt::Console().print(kvt::kOutOfMemory);
    return 1;
  }
}
