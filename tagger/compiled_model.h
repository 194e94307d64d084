// The tagger's model compiled into one file beside the dictionary, KVT.POS,
// which kvtimport writes so that a conversion in context starts without
// parsing the model's text files (about 8 ms; the file takes well under 1).
//
// Contract of the file: it records the size and the change time of the two
// files it was compiled from; load_model() uses it only when both still
// have them and its bytes are whole and consistent, else it reads the
// installed files. It may be deleted at any time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/status.h"
#include "tagger/pos_model.h"

namespace kvt {

constexpr std::string_view kCompiledModelName = "KVT.POS";

// What a compiled model was compiled from.
struct ModelSource {
  uint64_t lexicon_size = 0;
  int64_t lexicon_mtime_ns = 0;
  uint64_t trigrams_size = 0;
  int64_t trigrams_mtime_ns = 0;
  bool operator==(const ModelSource&) const = default;
};

// The source of the model files in folder (ending in '/').
Status model_source(const std::string& folder, ModelSource* source);

// The model of the files in folder: from the compiled file at compiled when
// it was compiled from them as they are now, else from the files.
// *compiled_used (when given) says which.
Status load_model(const std::string& folder, const std::string& compiled, PosModel* model,
                  bool* compiled_used = nullptr);

// Compiles the model of the files in folder into the file at compiled,
// replacing it whole.
Status compile_model(const std::string& folder, const std::string& compiled);

}  // namespace kvt
