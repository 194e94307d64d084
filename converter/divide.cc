#include "converter/divide.h"

namespace kvt {

size_t divide(std::string_view line, std::vector<std::string_view>* sline) {
  sline->clear();
  const char* done = line.data();  // everything before it is in tokens
  auto single_bytes_up_to = [&](const char* stop) {
    for (; done < stop; ++done) sline->push_back(std::string_view(done, 1));
  };
  for_each_word(line, [&](std::string_view word) {
    single_bytes_up_to(word.data());
    sline->push_back(word);
    done = word.data() + word.size();
  });
  size_t newline = line.find('\n', static_cast<size_t>(done - line.data()));
  const char* end =
      newline == std::string_view::npos ? line.data() + line.size() : line.data() + newline;
  bool ends_in_word =
      done == end && done != line.data() && is_word_char(static_cast<unsigned char>(end[-1]));
  single_bytes_up_to(end);
  // A line that does not end in a word ends in an empty token.
  if (newline != std::string_view::npos && !ends_in_word) sline->push_back({});
  return sline->size();
}

}  // namespace kvt
