#include "app/settings.h"

#include <algorithm>

#include "base/files.h"
#include "base/ini.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/text.h"
#include "release/server_url.h"

namespace dl {
namespace {

constexpr char kDefaultTheme[] = "Launcher\\Theme.ini";
constexpr char kFallbackTheme[] = "Launcher/Theme.ini";

// A URL holds none of the separators: blanks, commas and semicolons all part
// entries, so a list reads the same however it was written down.
std::vector<std::string> SplitMirrors(const std::string& text) {
  std::vector<std::string> entries;
  std::string entry;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\r' || c == '\n') {
      if (!entry.empty()) entries.push_back(std::move(entry));
      entry.clear();
    } else {
      entry += c;
    }
  }
  if (!entry.empty()) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace

std::string DefaultBaseUrl() { return DL_DEFAULT_BASE_URL; }

std::wstring LauncherExePath() {
  // Read once: after a self-update renamed the running file, Linux would name
  // the ".old" copy, while the launcher to restart is the new one in its place.
  static const std::wstring path = ModuleFileName();
  return path;
}

std::wstring DefaultRoot() { return ParentDirectory(LauncherExePath()); }

std::wstring ResolveRoot(const std::wstring& kokValue) {
  std::wstring root = FullPath(kokValue.empty() ? DefaultRoot() : kokValue);
  // Also when the system could not resolve the path and returned it as given.
  while (root.size() > 3 && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
  return root;
}

LauncherSettings LoadSettings(const std::wstring& root, const std::string& serverUrlOverride) {
  LauncherSettings s;
  s.root = root;
  s.dataDir = root + kNativeSeparator + L"LauncherData";

  IniFile ini;
  ini.Load(JoinPath(root, "Server.ini"));  // a missing file leaves every default

  s.serverUrl = !serverUrlOverride.empty() ? serverUrlOverride : ini.GetString("Patch", "Url", DefaultBaseUrl());
  s.manifestUrl = MakeManifestUrl(s.serverUrl);
  s.allowOfflineStart = ini.GetBool("Patch", "AllowOfflineStart", false);
  s.downloadThreads = std::clamp(ini.GetInt("Patch", "DownloadThreads", 4), 1, 16);
  s.hashThreads = std::clamp(ini.GetInt("Patch", "HashThreads", 0), 0, 32);
  s.manifestDeadlineSec = std::clamp(ini.GetInt("Patch", "ManifestDeadlineSec", 120), 1, 3600);
  s.minRateKBps = std::clamp(ini.GetInt("Patch", "MinRateKBps", 4), 0, 1024 * 1024);
  s.minRateSec = std::clamp(ini.GetInt("Patch", "MinRateSec", 30), 1, 3600);
  s.maxKBps = std::clamp(ini.GetInt("Patch", "MaxKBps", 0), 0, 1024 * 1024 * 1024);
  s.mirrors = SplitMirrors(ini.GetString("Patch", "Mirrors", ""));

  const std::string theme = ini.GetString("Launcher", "Theme", kDefaultTheme);
  std::string normalized;
  s.themePath = JoinPath(root, ValidateRelativePath(theme, normalized) ? normalized : kFallbackTheme);
  s.closeOnStart = ini.GetBool("Launcher", "CloseOnStart", true);
  return s;
}

std::string MakeManifestUrl(const std::string& serverUrl) {
  std::string url = Trim(serverUrl);
  if (url.empty()) url = DefaultBaseUrl();
  return ManifestUrlOfFolder(url);
}

}  // namespace dl
