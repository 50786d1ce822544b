// Metadata of many files at once: the scan's first pass, spread over a few
// threads because on a large installation the queries alone take a noticeable
// share of a repair.
//
// Blocking; the calling thread works too. Result i belongs to paths[i] and is
// exactly what StatFile gives for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/files.h"

namespace dl {

// `threads` as for hashing (0 or less = automatic); lists too short to be worth
// a thread are stat-ed on the calling thread alone.
std::vector<FileStat> StatFiles(const std::vector<std::wstring>& paths, int32_t threads);

}  // namespace dl
