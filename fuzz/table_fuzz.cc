// The word table file: a table of any dictionary, saved as kvt saves it,
// then damaged anywhere, opened through the file's own path with a rebuild
// from the dictionary, and used for a conversion. The damage is left as it
// is, or sealed again with the block sums made to fit (the first byte of the
// damage is odd), so that no check finds it. A table damaged so that a check
// could find it converts as the table built in memory does, whatever the
// damage; one sealed again may give wrong words, but every look-up stays
// inside the file and every part it hands out keeps its promise of readable
// bytes (the build checks it).
#include <memory>
#include <string>
#include <string_view>

#include "common/table_testing.h"
#include "fuzz/check.h"
#include "fuzz/conversion.h"
#include "fuzz/memory_file.h"

namespace kvt {
namespace {

// The path by which the process opens its open file fd.
std::string path_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The saved table's bytes with damage applied: each 3 bytes of it name a
// place (2 bytes, taken modulo the file's length) and a byte put there.
std::string damaged(std::string file, std::string_view damage) {
  for (size_t i = 0; i + 3 <= damage.size() && !file.empty(); i += 3) {
    const size_t at = (static_cast<unsigned char>(damage[i]) |
                       static_cast<size_t>(static_cast<unsigned char>(damage[i + 1])) << 8) %
                      file.size();
    file[at] = damage[i + 2];
  }
  return file;
}

void check(const uint8_t* data, size_t size) {
  const auto parts = split_parts(data, size, 3);
  const std::string_view text = parts[0], dictionary = parts[1];
  std::string_view damage = parts[2];
  const bool sealed = take_byte(&damage) & 1;
  const TableFileBytes file = table_file_of(std::string(dictionary));
  FUZZ_CHECK(!file.bytes.empty(), "a table cannot be saved in a scratch folder");
  const LookupTable built(dictionary, build_index(dictionary));
  const std::string bytes = damaged(file.bytes, damage);
  UniqueFd table_fd =
      memory_file(sealed ? sealed_table_file(bytes, file.source, BlockSums::kRemade) : bytes);
  const std::unique_ptr<LookupTable> table = LookupTable::open(
      path_of(table_fd.get()), file.source, -1,
      [dictionary] { return std::make_unique<LookupTable>(dictionary, build_index(dictionary)); });
  if (damage.size() < 3) FUZZ_CHECK(table != nullptr, "a whole table file is not opened");
  if (!table) return;
  const std::string out = convert_with(*table, text, Conversion{});
  if (damage.size() < 3 || !sealed) {
    FUZZ_CHECK(out == convert_with(built, text, Conversion{}),
               "a mapped table converts otherwise than the table built from its dictionary");
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
