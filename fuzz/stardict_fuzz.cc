// The StarDict reader and the list the importer makes of a dictionary: any
// .ifo, any .idx and any .dict beside it, plain and gzip'd, named by any of
// its files, in any encoding.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/user_list_checks.h"
#include "importer/stardict_reader.h"
#include "importer/test_files.h"
#include "importer/user_list.h"

namespace kvt {
namespace {

constexpr std::string_view kEndings[] = {".ifo", ".idx", ".idx.gz", ".dict", ".dict.dz"};
constexpr ListEncoding kEncodings[] = {ListEncoding::kDetect, ListEncoding::kUtf8,
                                       ListEncoding::kShiftJis, ListEncoding::kUtf16Le};

// Writes the three files at stem, the .idx and the .dict gzip'd or not, and
// removes those of an earlier input.
void write_files(const std::string& stem, const std::vector<std::string_view>& parts, bool gzip) {
  for (std::string_view ending : kEndings) std::filesystem::remove(stem + std::string(ending));
  write_bytes(stem + ".ifo", parts[0]);
  if (gzip) {
    write_gzip(stem + ".idx.gz", parts[1]);
    write_gzip(stem + ".dict.dz", parts[2]);
  } else {
    write_bytes(stem + ".idx", parts[1]);
    write_bytes(stem + ".dict", parts[2]);
  }
}

void check_failure(const Status& status, const std::string& stem) {
  FUZZ_CHECK(!status.ok() && !status.cause().empty(), "a refused dictionary without a cause");
  FUZZ_CHECK(status.path().starts_with(stem + "."), "a refusal names no file of the dictionary");
}

// What zlib reads as it stands, so that gzip'ing it gives it back.
bool is_plain(std::string_view bytes) { return !bytes.starts_with("\x1f"); }

void check(const uint8_t* data, size_t size) {
  static const ScratchDir dir;
  const std::string stem = dir.file("d");
  std::vector<std::string_view> parts = split_parts(data, size, 3);
  const uint8_t choice = take_byte(&parts[0]);

  write_files(stem, parts, false);
  std::vector<StarDictWord> words;
  const Status status = read_stardict(stem, &words);
  if (!status.ok()) check_failure(status, stem);
  for (const StarDictWord& w : words) {
    FUZZ_CHECK(w.word.find('\0') == std::string::npos, "a word holds a NUL");
  }

  // The list, the dictionary named by one of its files.
  const std::string path = stem + std::string(kEndings[choice % 5]);
  const ListEncoding encoding = kEncodings[choice / 5 % 4];
  UserList list;
  const Status listed = read_user_list_file(path, ListFormat::kDetect, encoding, &list);
  const bool utf16 = encoding == ListEncoding::kUtf16Le;
  if (status.ok() && !utf16) {
    FUZZ_CHECK(listed.ok(), "the list of a dictionary that reads is refused");
    FUZZ_CHECK(list.format == ListFormat::kStarDict, "a dictionary read as another format");
    check_list(list, words.size());
  } else {
    check_failure(listed, stem);
  }

  // gzip'd, the files read the same.
  if (!is_plain(parts[1]) || !is_plain(parts[2])) return;
  write_files(stem, parts, true);
  std::vector<StarDictWord> unpacked;
  const Status gzip_status = read_stardict(stem, &unpacked);
  FUZZ_CHECK(gzip_status.ok() == status.ok(), "gzip'd files read otherwise than plain ones");
  if (!gzip_status.ok()) {
    check_failure(gzip_status, stem);
    return;
  }
  FUZZ_CHECK(unpacked.size() == words.size(), "a gzip'd dictionary holds another number of words");
  for (size_t i = 0; i < words.size(); ++i) {
    FUZZ_CHECK(unpacked[i].word == words[i].word && unpacked[i].definition == words[i].definition,
               "a gzip'd dictionary gives other words than the plain one");
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
