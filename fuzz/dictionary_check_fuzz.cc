// The dictionary check (kvtidx --check and the warnings of a plain run): any
// dictionary, any index.
#include <string_view>

#include "common/letter_index.h"
#include "fuzz/check.h"
#include "indexer/check.h"

namespace kvt {
namespace {

void check(const uint8_t* data, size_t size) {
  const auto parts = split_parts(data, size, 2);
  const std::string_view raw = parts[0];
  IndexState index;
  if (parse_index(parts[1], &index.index)) {
    index.read = IndexRead::kOk;
  } else {
    index.read = parts[1].empty() ? IndexRead::kMissing : IndexRead::kMalformed;
  }
  const CheckReport report = check_dictionary(raw, index);
  FUZZ_CHECK(report.tail_entries <= report.entries, "more entries in the tail than in all");
  FUZZ_CHECK(report.entries + report.retired <= report.lines, "more entries than lines");
  for (const Finding& f : report.findings) {
    FUZZ_CHECK(f.line <= report.lines, "a finding names a line the dictionary lacks");
  }
  for (const Finding& f : index_warnings(raw)) {
    FUZZ_CHECK(f.line <= report.lines + 1, "a warning names a line the dictionary lacks");
  }
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
