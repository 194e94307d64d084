// The reader of files that may be gzip'd: any bytes as they stand (and
// refused under a name that says gzip), any bytes gzip'd in one member or
// two, and a gzip'd file cut short.
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "common/testing.h"
#include "fuzz/check.h"
#include "importer/gzip_file.h"

namespace kvt {
namespace {

constexpr std::string_view kGzipMagic = "\x1f\x8b";
// The gzip modes of zlib: levels, filtered, Huffman only, run lengths only.
constexpr const char* kModes[] = {"wb1", "wb6", "wb9", "wb6f", "wb6h", "wb6R"};

std::string gzip(std::string_view bytes, const char* mode, const std::string& scratch) {
  gzFile file = gzopen(scratch.c_str(), mode);
  FUZZ_CHECK(file != nullptr, "zlib cannot open a scratch file");
  if (!bytes.empty()) gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
  gzclose(file);
  std::ifstream in(scratch, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes the reader gives for a file holding bytes, or nothing when it
// fails; a failure names the file. Read a block at a time, it gives the same.
std::optional<std::string> read(const std::string& path, std::string_view bytes) {
  write_bytes(path, bytes);
  std::string out, err, blocks, blocks_err;
  bool empty_block = false;
  const bool read_blocks = read_maybe_gzip_blocks(
      path,
      [&](std::string_view block) {
        empty_block = empty_block || block.empty();
        blocks.append(block);
      },
      &blocks_err);
  FUZZ_CHECK(!empty_block, "an empty block is handed over");
  const bool read_whole = read_maybe_gzip(path, &out, &err);
  FUZZ_CHECK(read_blocks == read_whole && err == blocks_err && (!read_whole || blocks == out),
             "the file read a block at a time differs from the file read whole");
  if (read_whole) return out;
  FUZZ_CHECK(err.starts_with(path + ": ") && err.size() > path.size() + 2,
             "a failure to read names not the file and its cause");
  return std::nullopt;
}

void check(const uint8_t* data, size_t size) {
  static const ScratchDir dir;
  const std::string plain = dir.file("f"), path = dir.file("f.gz"), dz = dir.file("f.dz");
  const std::string scratch = dir.file("scratch.gz");
  auto parts = split_parts(data, size, 2);
  const uint8_t choice = take_byte(&parts[0]);
  const std::string whole = std::string(parts[0]) + std::string(parts[1]);

  // Bytes that are no gzip data stand as they are, but in a file whose name
  // says gzip.
  const std::optional<std::string> raw = read(plain, whole);
  const std::optional<std::string> raw_dz = read(dz, whole);
  if (!whole.starts_with(kGzipMagic)) {
    FUZZ_CHECK(raw == whole, "bytes without the gzip mark do not read as they stand");
    FUZZ_CHECK(!raw_dz, "a file named as gzip'd reads though it holds no gzip data");
  }

  // gzip'd, they read back, in one member or in two.
  const char* mode = kModes[choice % 6];
  const std::string packed = gzip(whole, mode, scratch);
  FUZZ_CHECK(read(path, packed) == whole, "gzip'd bytes do not read back");
  FUZZ_CHECK(read(path, gzip(parts[0], mode, scratch) + gzip(parts[1], mode, scratch)) == whole,
             "bytes gzip'd in two members do not read back");

  // Cut short anywhere behind the mark, they fail to read.
  const size_t cut =
      kGzipMagic.size() + (choice / 6 * 131 + whole.size()) % (packed.size() - kGzipMagic.size());
  FUZZ_CHECK(!read(path, std::string_view(packed).substr(0, cut)),
             "a gzip'd file cut short reads as whole");
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kvt::check(data, size);
  return 0;
}
