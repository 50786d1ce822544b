// Folding of repeated object keys for the JSON reader. Thread-safe (no state).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace dl {

// Leaves one member per byte-equal key, at the place of its first occurrence
// and holding the value of its last one; other members keep their order.
// O(n log n), so an object from outside with very many keys cannot make
// reading quadratic.
void MergeRepeatedKeys(std::vector<std::pair<std::string, JsonValue>>& members);

}  // namespace dl
