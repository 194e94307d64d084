// A yes-or-no answer per dictionary entry, kept at the entry's place in the
// word table (LookupTable::place_of()): one byte per place, read with no
// hash. The bytes are calloc'd, so a large table costs only the pages of the
// places asked about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

#include "common/lookup_table.h"

namespace kvt {

class PlaceAnswers {
 public:
  // table, when given, must outlive the answers; without one no part has a
  // place.
  explicit PlaceAnswers(const LookupTable* table)
      : table_(table), count_(table ? table->place_count() : 0), answers_(allocate(count_)) {}

  // The place of the entry whose rendering is rendering, or none() when it
  // lies outside the table's slots and entries.
  size_t place(std::string_view rendering) const {
    return table_ ? table_->place_of(rendering) : none();
  }
  size_t none() const { return count_; }
  // The answer kept at place (below none()), if any.
  std::optional<bool> get(size_t place) const {
    const uint8_t a = answers_[place];
    if (a == kUnasked) return std::nullopt;
    return a == kKnown;
  }
  void put(size_t place, bool answer) { answers_[place] = answer ? kKnown : kNotKnown; }

 private:
  static constexpr uint8_t kUnasked = 0, kKnown = 1, kNotKnown = 2;
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  static std::unique_ptr<uint8_t[], Free> allocate(size_t n) {
    if (n == 0) return nullptr;
    auto* p = static_cast<uint8_t*>(std::calloc(n, 1));
    if (!p) throw std::bad_alloc();
    return std::unique_ptr<uint8_t[], Free>(p);
  }

  const LookupTable* table_;
  size_t count_;
  std::unique_ptr<uint8_t[], Free> answers_;
};

}  // namespace kvt
