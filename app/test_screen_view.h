// The test-screen mode's answers to an outside test driver: the fake progress
// states it asks for and the names of the surface dumps. Pure.
#pragma once

#include <cstdint>
#include <string>

#include "ui/view_state.h"

namespace dl {

// Sets the view for `percent` (clamped to 0..100) and `kind`: 0 downloading,
// 1 scanning (each with the detail line of a sample 1.5 GB run at that
// point), 2 ready, any other failed with an empty bar and no detail. Start is enabled
// only when ready, repair whenever not busy. Returns the log line, which names
// the percentage as it was asked for.
std::wstring ApplyTestProgress(ViewState& view, int32_t percent, int32_t kind);

// `folder` + "ekran_%02d.png" of `number`.
std::wstring TestDumpPath(const std::wstring& folder, int32_t number);

}  // namespace dl
