// Helpers for the tests of the word table file: a table file's bytes made as
// kvt makes them, and the same bytes damaged.
#pragma once

#include <fcntl.h>

#include <algorithm>
#include <string>

#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "common/testing.h"
#include "common/unique_fd.h"

namespace kvt {

struct TableFileBytes {
  std::string bytes;   // empty when the file could not be made
  TableSource source;  // what open() expects of them
};

// The bytes that save() writes for the table of dictionary, kept in a
// scratch folder as KVT.DIC.
inline TableFileBytes table_file_of(const std::string& dictionary) {
  ScratchDir dir;
  write_bytes(dir.file("KVT.DIC"), dictionary);
  TableFileBytes out;
  UniqueFd fd(::open(dir.file("KVT.DIC").c_str(), O_RDONLY));
  const LetterIndex index = build_index(dictionary);
  if (!source_of(fd.get(), index, &out.source)) return out;
  // Recorded as read a minute after it was written, so that no open() of
  // the bytes reads the dictionary, which goes with the scratch folder.
  out.source.read_ns = std::max(out.source.mtime_ns, out.source.ctime_ns) + 60'000'000'000;
  out.source.content_hash = content_hash(dictionary);
  if (!LookupTable(dictionary, index).save(dir.file("KVT.TBL"), out.source).ok()) return out;
  out.bytes = read_bytes(dir.file("KVT.TBL"));
  return out;
}

// The table file with its byte at set to 0xFF, sealed again for source: a
// damaged body that open() takes, its block sums kept or remade to fit.
inline std::string with_byte_set(std::string file, size_t at, const TableSource& source,
                                 BlockSums sums) {
  file.at(at) = '\xff';
  return sealed_table_file(std::move(file), source, sums);
}

}  // namespace kvt
