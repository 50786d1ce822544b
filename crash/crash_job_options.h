// What a crash job needs to know about the installation, and how it is made
// from the launcher's settings. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

struct CrashJobOptions {
  std::wstring root;
  std::wstring dataDir;
  std::string reportUrl;  // "hata" beside the manifest; empty: reports are only queued
  std::wstring gameExe;   // file name searched in the event log
  std::wstring launcherPath;
  int32_t eventWaitSeconds = 10;
};

// The options from the installation's settings. `gameExe` is the game's
// executable file name, taken as given: the caller knows which game it
// started or was told about.
CrashJobOptions MakeCrashJobOptions(const std::wstring& root, const std::wstring& dataDir,
                                    const std::string& manifestUrl, const std::wstring& gameExe,
                                    const std::wstring& launcherPath);

// DM_OLAY_BEKLE_SN read as a decimal integer (leading blanks and a sign
// accepted, digits up to the first other character, none gives 0); 10 when
// the variable is absent, empty or 16 characters or longer.
int32_t EventWaitSecondsFromEnvironment();

}  // namespace dl
