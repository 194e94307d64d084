// One HTTP/1.1 POST over a plain socket, for the local AnkiConnect.
#pragma once

#include <string>
#include <string_view>

#include "common/status.h"
#include "exporter/local_url.h"

namespace kvt {

struct HttpReply {
  int status = 0;    // 200, ...
  std::string body;  // chunked bodies put together
};

// POSTs body as application/json to url, one connection for the request
// (Connection: close), and reads the reply: its body as Content-Length or
// chunked transfer delimits it, else up to the end of the connection. Gives
// up on a reply that takes more than timeout_seconds. A failure names the
// address and the cause ("Connection refused", "no HTTP reply", ...).
Status http_post(const LocalUrl& url, std::string_view body, HttpReply* reply,
                 int timeout_seconds = 30);

// The reply of the bytes received, when they hold all of it: *complete says
// whether they do (at the end of the connection, what came is all there is).
// A failure's cause says what is wrong with the reply.
Status parse_http_reply(std::string_view bytes, bool at_end, bool* complete, HttpReply* reply);

}  // namespace kvt
