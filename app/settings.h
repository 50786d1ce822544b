// Where the installation lives and what Server.ini says about it. The record is
// built once at start-up and only read afterwards; nothing here reports errors:
// unreadable or invalid input falls back to its default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

struct LauncherSettings {
  std::wstring root;        // absolute installation folder
  std::wstring dataDir;     // root + separator + "LauncherData"
  std::string serverUrl;    // --url, else [Patch] Url, else DefaultBaseUrl()
  std::string manifestUrl;  // MakeManifestUrl(serverUrl)
  bool allowOfflineStart = false;
  int32_t downloadThreads = 4;        // 1..16
  int32_t hashThreads = 0;            // 0 (automatic)..32
  int32_t manifestDeadlineSec = 120;  // [Patch] ManifestDeadlineSec, 1..3600
  int32_t minRateKBps = 4;            // [Patch] MinRateKBps, 0 (no floor)..; KiB/s
  int32_t minRateSec = 30;            // [Patch] MinRateSec, 1..3600
  int32_t maxKBps = 0;                // [Patch] MaxKBps, 0 (no cap)..; KiB/s for all workers
  std::wstring themePath;             // absolute path of the theme file
  bool closeOnStart = true;
  // [Patch] Mirrors: other servers' folder URLs, as written (the sync run
  // checks them); split at blanks, commas and semicolons.
  std::vector<std::string> mirrors;
};

// The patch server folder built into this release (ends in '/').
std::string DefaultBaseUrl();

// Full path of the running executable as it was at the first call (a later
// self-update renames the file); empty when the system cannot tell.
std::wstring LauncherExePath();

// The folder holding the running executable.
std::wstring DefaultRoot();

// The root folder: the --kok value (or DefaultRoot() when it is empty) made
// absolute, without trailing separators beyond a drive root.
std::wstring ResolveRoot(const std::wstring& kokValue);

// Reads <root>/Server.ini; a missing or unreadable file gives all defaults. An
// empty `serverUrlOverride` does not override.
LauncherSettings LoadSettings(const std::wstring& root, const std::string& serverUrlOverride);

// The manifest URL for a server URL: the URL itself when it names a .json file,
// else the folder URL + "manifest.json"; DefaultBaseUrl() when blank.
std::string MakeManifestUrl(const std::string& serverUrl);

}  // namespace dl
