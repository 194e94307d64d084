/*
 * Derives the output's name from the path's text alone, dropping the folders first so that a dot
 * in one never counts.
 */
#include "converter/output_name.h"

namespace kvt {

std::string output_name(std::string_view path, std::string_view extension) {
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name) + std::string(extension);
}

}  // namespace kvt
