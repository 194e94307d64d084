#include "tagger/compiled_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "common/atomic_file.h"
#include "common/unique_fd.h"

namespace kvt {

namespace {

// The first bytes of the file; the last names the layout's version.
constexpr std::string_view kMagic = "KVTPOS\n\x01";

int64_t mtime_ns(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

std::string header(const ModelSource& source) {
  std::string h(kMagic);
  h.append(reinterpret_cast<const char*>(&source), sizeof source);
  return h;
}

}  // namespace

Status model_source(const std::string& folder, ModelSource* source) {
  struct stat lexicon, trigrams;
  const std::string lexicon_path = folder + std::string(kPoslexLexicon);
  const std::string trigrams_path = folder + std::string(kPoslexTrigrams);
  if (::stat(lexicon_path.c_str(), &lexicon) != 0) {
    return Status::from_errno("cannot read", lexicon_path);
  }
  if (::stat(trigrams_path.c_str(), &trigrams) != 0) {
    return Status::from_errno("cannot read", trigrams_path);
  }
  *source = ModelSource{static_cast<uint64_t>(lexicon.st_size), mtime_ns(lexicon),
                        static_cast<uint64_t>(trigrams.st_size), mtime_ns(trigrams)};
  return Status();
}

Status load_model(const std::string& folder, const std::string& compiled, PosModel* model,
                  bool* compiled_used) {
  if (compiled_used) *compiled_used = false;
  ModelSource source;
  Status s = model_source(folder, &source);
  if (!s.ok()) return s;
  // Mapped, the file's pages are read as the words of the text need them.
  const std::string expected = header(source);
  UniqueFd fd(::open(compiled.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (fd.valid() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) {
    MappedFile mapping(fd.get(), static_cast<size_t>(st.st_size));
    const std::string_view bytes = mapping.bytes();
    if (bytes.starts_with(expected) && model->from_bytes(bytes.substr(expected.size())).empty()) {
      model->keep(std::move(mapping));
      if (compiled_used) *compiled_used = true;
      return Status();
    }
  }
  return PosModel::load(folder, model);
}

Status compile_model(const std::string& folder, const std::string& compiled) {
  ModelSource source;
  Status s = model_source(folder, &source);
  if (!s.ok()) return s;
  PosModel model;
  s = PosModel::load(folder, &model);
  if (!s.ok()) return s;
  const std::string bytes = header(source) + model.to_bytes();
  std::unique_ptr<AtomicFile> file;
  s = AtomicFile::create(compiled, &file);
  if (!s.ok()) return s;
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(file->fd(), bytes.data() + at, bytes.size() - at);
    if (n < 0) return Status::from_errno("cannot write", compiled);
    at += static_cast<size_t>(n);
  }
  return file->commit(AtomicFile::Sync::kNone);
}

}  // namespace kvt
