// The little JSON that AnkiConnect's requests and replies need.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/status.h"

namespace kvt {

// text (UTF-8) as a JSON string, its quotes included: '"', '\' and the
// control characters escaped.
std::string json_string(std::string_view text);

// The member name of the JSON object text (top level only): in *value its
// string decoded when it is a string, none when it is null. A failure's
// cause says what is wrong: the text is no JSON object, the member is
// missing or neither a string nor null.
Status json_member_string(std::string_view text, std::string_view name,
                          std::optional<std::string>* value);

}  // namespace kvt
