// The dictd reader: any index file and any body file beside it.
#include <unistd.h>

#include <string>
#include <string_view>

#include "common/testing.h"
#include "fuzz/check.h"
#include "importer/dictd_reader.h"

namespace kvt {
namespace {

// dictd's base-64 digits of value, most significant first.
std::string dictd_number(uint64_t value) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  do {
    out.insert(out.begin(), kDigits[value % 64]);
    value /= 64;
  } while (value > 0);
  return out;
}

void check(const uint8_t* data, size_t size) {
  static const ScratchDir dir;
  const auto parts = split_parts(data, size, 2);
  const std::string index = dir.file("words.index");
  write_bytes(index, parts[0]);
  write_bytes(dir.file("words.dict"), parts[1]);
  DictdDatabase db;
  std::string err;
  if (!db.open(index, &err)) {
    FUZZ_CHECK(!err.empty(), "a refused database without a reason");
    FUZZ_CHECK(err.find(index) != std::string::npos || err.find("words.dict") != std::string::npos,
               "the reason names neither file");
    return;
  }
  for (const DictdEntry& e : db.entries()) {
    const std::string_view b = db.body(e);
    FUZZ_CHECK(b.size() == e.length, "an entry's body is not as long as the index says");
    uint64_t offset = 0;
    FUZZ_CHECK(decode_dictd_number(dictd_number(e.offset), &offset) && offset == e.offset,
               "a dictd number does not read back");
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
