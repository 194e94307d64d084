// The sense chooser: any text through it, with any dictionary, its sense
// lines among the entries. Every byte and line end goes on in its order,
// every word once, and each word's rendering is none, its entry or one of
// its sense lines.
#include <memory>
#include <string>

#include "common/dictionary.h"
#include "common/letter_index.h"
#include "common/lookup_table.h"
#include "converter/reading/sense_chooser.h"
#include "fuzz/check.h"
#include "tagger/compiled_model.h"

namespace kvt {
namespace {

// Writes what it gets as the text it came from, and checks each rendering.
class Recorder : public GlossWriter {
 public:
  explicit Recorder(const LookupTable& table) : table_(table) {}
  void other(std::string_view bytes) override { text += bytes; }
  void word(std::string_view word, const std::string_view* rendering) override {
    text += word;
    if (!rendering) return;
    const std::optional<std::string_view> main = table_.find(word);
    bool known = main && *main == *rendering;
    for (char letter : kSenseLetters) {
      std::string key(word);
      lower_ascii(&key);
      key += '/';
      key += letter;
      const std::optional<std::string_view> sense = table_.find(key);
      known = known || (sense && *sense == *rendering);
    }
    FUZZ_CHECK(known, "a rendering that is neither the entry nor a sense line of the word");
  }
  void line_end() override { text += '\n'; }
  void finish() override { finished = true; }
  std::string text;
  bool finished = false;

 private:
  const LookupTable& table_;
};

const PosModel& model() {
  static const std::unique_ptr<PosModel> loaded = [] {
    auto m = std::make_unique<PosModel>();
    // Without the installed model every word is unknown to the tagger.
    (void)load_model(std::string(kPoslexFolder), "", m.get());
    return m;
  }();
  return *loaded;
}

bool is_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace
}  // namespace kvt

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvt;
  const std::vector<std::string_view> parts = split_parts(data, size, 2);
  const std::string dictionary(parts[0]);
  const LookupTable table(dictionary, build_index(dictionary));
  Recorder out(table);
  SenseChooser chooser(&out, table, model());
  const std::string_view text = parts[1];
  std::string expected;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      chooser.line_end();
      expected += '\n';
      ++i;
    } else if ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')) {
      size_t j = i;
      while (j < text.size() && is_word_byte(text[j])) ++j;
      const std::string_view word = text.substr(i, j - i);
      const std::optional<std::string_view> found = table.find(word);
      chooser.word(word, found ? &*found : nullptr);
      expected += word;
      i = j;
    } else {
      size_t j = i;
      while (j < text.size() && text[j] != '\n' && !is_word_byte(text[j])) ++j;
      if (j == i) ++j;  // a digit
      chooser.other(text.substr(i, j - i));
      expected += text.substr(i, j - i);
      i = j;
    }
  }
  chooser.finish();
  FUZZ_CHECK(out.finished, "the end of the text did not reach the writer");
  FUZZ_CHECK(out.text == expected, "the bytes went on changed or out of their order");
  return 0;
}
