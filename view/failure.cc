#include "view/failure.h"

#include "common/sjis.h"

namespace kvt {

std::string sjis_from_os(std::string_view os_text) {
  std::string sjis = Recoder(terminal_encoding(), "CP932").convert(os_text, "?");
  for (char& c : sjis) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return sjis;
}

}  // namespace kvt
