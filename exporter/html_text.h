// Text made HTML for a card's fields, which the importer reads as HTML.
#pragma once

#include <string>
#include <string_view>

namespace kvt {

// text (UTF-8) with '&', '<' and '>' written as &amp;, &lt; and &gt;, so
// that it shows as it stands.
std::string html_escaped(std::string_view text);

// sentence (UTF-8) HTML-escaped, with every occurrence of word (UTF-8) in it
// that stands as a whole word (no ASCII letter or digit on either side), its
// ASCII letters in any case, between <b> and </b>. Since both are UTF-8, an
// occurrence begins and ends between characters.
std::string marked_sentence(std::string_view sentence, std::string_view word);

}  // namespace kvt
