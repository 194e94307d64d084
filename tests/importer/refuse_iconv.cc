// Loaded ahead of the C library (LD_PRELOAD) into a program under test: its
// iconv_open fails with EINVAL for every pair that names the encoding in
// KVT_REFUSED_ENCODING, as when that encoding's gconv module cannot be
// loaded; every other pair goes to the C library's iconv_open.
#include <dlfcn.h>
#include <iconv.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  const char* refused = std::getenv("KVT_REFUSED_ENCODING");
  if (refused && (strcasecmp(refused, to) == 0 || strcasecmp(refused, from) == 0)) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  using Open = iconv_t (*)(const char*, const char*);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  return real(to, from);
}
