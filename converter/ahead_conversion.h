// Small texts converted ahead of their turn on the run's threads.
//
// A text of at most one chunk (kChunkBytes) gains nothing from the chunks of
// a parallel conversion, but a run of many such texts converts several at
// once: each is read once into memory, surveyed and converted there into an
// unnamed file beside its output on one of the threads, while the run's own
// thread finishes the texts before it. What its conversion would print, the
// checks of its output against the run's other files, and the naming of its
// output wait for its turn, so that messages and files come in the texts'
// order, as from a run of one text at a time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/atomic_file.h"
#include "common/lookup_table.h"
#include "common/status.h"
#include "converter/conversion_run.h"
#include "converter/stream_conversion.h"
#include "converter/text_survey.h"
#include "converter/thread_pool.h"
#include "converter/word_tally.h"
#include "tagger/pos_tagger.h"

namespace kvt {

// What the texts converted ahead share.
struct AheadJob {
  RunSettings settings;
  const LookupTable* sjis = nullptr;  // the word table
  // Its renderings in UTF-8, or null while they are not made: a UTF-8 text
  // then waits for its turn, which makes them.
  const LookupTable* utf8 = nullptr;
  bool count_words = false;  // the words go into the text's tally
  SweptFolders* swept = nullptr;
  const PosModel* tagger_model = nullptr;  // for a run that reads in context
};

// One text converted ahead.
struct AheadText {
  // The text waits for its turn, which converts it as it always did: it is
  // no regular file or larger than a chunk, its encoding is to be detected
  // among the 8-bit ones, its output is no file, or its renderings are not
  // made yet.
  bool unfit = false;
  Status read;  // why the text could not be opened or read
  TextSurvey survey;
  Status created;  // why its output could not be created
  StreamOutcome done;
  std::unique_ptr<AtomicFile> file;  // finished; rename() names it
  Status finished;                   // why the file could not be finished
  WordTally tally{false};
  std::exception_ptr failure;  // what its conversion threw (out of memory, a damaged table)
};

// Reads input and converts it into a new file for output as job says,
// filling *text (which starts as made).
void convert_ahead(const AheadJob& job, const std::string& input, const std::string& output,
                   AheadText* text);

// The texts of a run handed to its threads, taken back in their turns.
class AheadQueue {
 public:
  explicit AheadQueue(ThreadPool* pool) : group_(pool) {}

  // Hands text i (input into output) over to a thread; where no thread can
  // be started, it is not handed over. input and output must outlive the
  // queue.
  void hand_over(size_t i, const AheadJob& job, const std::string& input,
                 const std::string& output);
  // Text i once it is converted, or null when it was not handed over.
  // Rethrows what its conversion threw.
  std::unique_ptr<AheadText> take(size_t i);

 private:
  struct Entry {
    std::unique_ptr<AheadText> text = std::make_unique<AheadText>();
    bool done = false;
  };
  std::mutex mu_;
  std::condition_variable converted_;
  std::map<size_t, Entry> texts_;  // handed over and not taken yet
  TaskGroup group_;                // last: its tasks end before the rest
};

}  // namespace kvt
