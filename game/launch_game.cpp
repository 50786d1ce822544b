#include "game/launch_game.h"

#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "game/game_process.h"

namespace dl {
namespace {

bool IsBlockCode(uint32_t code) {
  return code == kErrorFileNotFound || code == kErrorPathNotFound || code == kErrorVirusInfected ||
         code == kErrorVirusDeleted;
}

}  // namespace

std::wstring BlockedGameMessage(const std::string& launchExe) {
  return L"Oyun dosyası (" + FileNamePart(ToUtf16(launchExe)) +
         L") Windows Defender tarafından engellendi. Defender'da izin verin ya da yeniden deneyin.";
}

bool IsMissingOrBlocked(const std::wstring& path) {
  uint32_t code = 0;
  return !ProbeOpenForRead(path, &code) && IsBlockCode(code);
}

GameLaunchKind LaunchGame(const std::wstring& root, const LaunchDescription& launch, std::wstring& error,
                          StartedGame* started) {
  if (launch.launchExe.empty()) {
    error = L"manifestte başlatılacak oyun tanımlı değil";
    return GameLaunchKind::Failed;
  }
  GameProcessStart start;
  start.exePath = JoinPath(root, launch.launchExe);
  start.arguments = ToUtf16(launch.launchArgs);
  start.workingDir = launch.launchDir.empty() || launch.launchDir == "." ? root : JoinPath(root, launch.launchDir);
  if (!StatFile(start.exePath).exists || IsMissingOrBlocked(start.exePath)) {
    error = BlockedGameMessage(launch.launchExe);
    return GameLaunchKind::Blocked;
  }
  GameProcessInfo info;
  uint32_t code = 0;
  bool viaShell = false;
  if (!StartGameProcess(start, info, code, viaShell)) {
    if (!viaShell && IsBlockCode(code) && code != kErrorPathNotFound) {
      error = BlockedGameMessage(launch.launchExe);
      return GameLaunchKind::Blocked;
    }
    error = L"oyun başlatılamadı — " + WindowsErrorText(code);
    return GameLaunchKind::Failed;
  }
  if (started != nullptr) {
    started->pid = info.pid;
    started->startTime = info.startTime;
    started->exeName = FileNamePart(start.exePath);
  }
  return GameLaunchKind::Started;
}

}  // namespace dl
