// Files that may be gzip'd, as dictd's .dict.dz and StarDict's .dict.dz are
// (dictzip writes plain gzip members that any gzip reader inflates).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvt {

// Reads a whole file through zlib, which inflates gzip data (every member of
// a multi-member file) and passes any other data through unchanged, except
// in a file whose name ends in .dz or .gz, which must be gzip data. On
// failure returns false and sets *err to a message that names the file.
bool read_maybe_gzip(const std::string& path, std::string* out, std::string* err);
// The same, handing the bytes to take a block at a time.
bool read_maybe_gzip_blocks(const std::string& path,
                            const std::function<void(std::string_view)>& take, std::string* err);
// The file's first limit bytes as read_maybe_gzip reads them (all of them
// when it holds fewer): inflating stops there, so a small file that unpacks
// to gigabytes costs no more than limit bytes. What lies behind them is
// neither read nor checked.
bool read_maybe_gzip_prefix(const std::string& path, uint64_t limit, std::string* out,
                            std::string* err);

}  // namespace kvt
