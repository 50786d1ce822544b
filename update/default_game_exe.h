// The game executable's file name when no start has just happened: what the
// last accepted manifest launches. Reads the data folder; any thread.
#pragma once

#include <string>

namespace dl {

// The file name of the stored manifest's launch executable; the release's
// default ("Duskmere.exe") when there is no usable stored manifest or it
// names none.
std::wstring DefaultGameExeName(const std::wstring& root, const std::wstring& dataDir);

// `chosen` (a --oyun-exe value or the file name of a launched executable) when
// not empty, otherwise DefaultGameExeName.
std::wstring ChosenOrDefaultGameExeName(const std::wstring& chosen, const std::wstring& root,
                                        const std::wstring& dataDir);

}  // namespace dl
