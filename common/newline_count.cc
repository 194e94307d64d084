#include "common/newline_count.h"

#include "common/byte_kernels.h"

namespace kvt {

NewlineCount count_newlines(const char* p, size_t n) { return kernel::count_newlines(p, n); }

}  // namespace kvt
