// For tests only: facts about the machine the tests run on.
#pragma once

namespace dl {

// True when the Windows build runs under wine, whose system tables differ from
// Windows in a few documented places; false on Windows and Linux.
bool RunningUnderWine();

}  // namespace dl
