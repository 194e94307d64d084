// The address of AnkiConnect, which must be on this machine: the cards never
// leave it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace kvt {

struct LocalUrl {
  std::string text;  // as given
  // The numeric addresses to try in turn: "127.0.0.1" and "::1" for
  // localhost, else the one address given.
  std::vector<std::string> addresses;
  std::string host;  // as the Host header names it, a port given included
  uint16_t port = 80;
  std::string path = "/";
};

// Reads url, http://HOST[:PORT][/PATH], whose HOST must be localhost, an IPv4
// address in 127.0.0.0/8 or [::1]; no name is looked up. A failure names the
// address and what is wrong with it.
Status parse_local_url(std::string_view url, LocalUrl* out);

}  // namespace kvt
