#include "indexer/table_check.h"

#include "common/lookup_table.h"

namespace kvt {

std::string table_check_line(int fd, const LetterIndex& index, const std::string& table) {
  TableSource source;
  if (!source_of(fd, index, &source)) return "the word table was not checked";
  switch (table_file_state(table, source, fd)) {
    case TableFileState::kCurrent:
      return "the word table is current and whole";
    case TableFileState::kMissing:
      return "no word table: kvt builds it at its next start";
    case TableFileState::kStale:
      return "the word table is of another dictionary, index or version: kvt builds it again";
    case TableFileState::kDamaged:
      break;
  }
  return "the word table is damaged: kvt builds it again";
}

}  // namespace kvt
