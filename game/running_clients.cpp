/*
 * Finds running programs whose executable lies under an installation folder by comparing path
 * prefixes. Root and image paths are made absolute and upper-cased only for the comparison;
 * results keep the system's own spelling. The launcher is left out by prefix, so its leftover
 * copies are skipped too.
 */
#include "game/running_clients.h"

#include <utility>

#include "base/files.h"
#include "base/process.h"
#include "base/process_list.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::wstring> FindRunningClients(const std::wstring& root, const std::wstring& launcherPath) {
  std::vector<std::wstring> clients;
  // An empty root would otherwise become a path of its own and match programs.
  if (root.empty()) return clients;
  // The separator keeps D:\OYUN2\X.EXE out of D:\OYUN; a drive root ("C:\")
  // already ends in one.
  std::wstring prefix = ToUpperWide(FullPath(root));
  if (prefix.back() != L'\\' && prefix.back() != L'/') prefix += kNativeSeparator;
  const std::wstring self = launcherPath.empty() ? std::wstring() : ToUpperWide(FullPath(launcherPath));

  // This process is left out through the id handed to the listing, not by a check here.
  for (RunningProcess& process : ListRunningProcesses(CurrentProcessId())) {
    const std::wstring image = ToUpperWide(process.imagePath);
    if (!StartsWith(image, prefix)) continue;
    // A prefix match, not equality: "C:\OYUN\LAUNCHER.EXE" also skips "C:\OYUN\LAUNCHER.EXE.OLD".
    if (!self.empty() && StartsWith(image, self)) continue;
    clients.push_back(std::move(process.imagePath));
  }
  return clients;
}

}  // namespace dl
