// What kvtimport says when its new dictionary, index and record did not all
// go in place.
#pragma once

#include <string>
#include <vector>

#include "common/dictionary_file.h"

namespace kvt {

// Whether replace_together left every target new: when it failed all the
// same, only the folders' sync did, which is a warning.
bool all_replaced(const ReplaceReport& report);

// The lines beside a failure that left a target old: that nothing was
// changed, or which targets are new and how to get the old set back.
std::string failure_hint(const std::vector<Replacement>& files, const ReplaceReport& report);

}  // namespace kvt
