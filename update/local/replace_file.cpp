#include "update/local/replace_file.h"

#include <chrono>
#include <thread>

#include "base/clock.h"
#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"

namespace dl {
namespace {

// Each refusal of a held file waits 300 ms longer than the one before; once the
// waits have added up to 3 s the client is taken to be running.
constexpr uint32_t kPauseStepMs = 300;
constexpr uint32_t kInUseAfterMs = 1500;
constexpr uint32_t kGiveUpAtMs = 1800;

constexpr uint32_t kReplaceFlags = kMoveReplaceExisting | kMoveDurableAfterFlush;

ReplaceKind Refuse(std::wstring& error, ReplaceKind kind, std::wstring text) {
  error = std::move(text);
  return kind;
}

// A running client keeps its copy open under a new name; the new file takes the
// old name. When the new file cannot follow, the old one goes back, so the
// installation is never left without the file.
ReplaceKind MoveAsideAndReplace(const std::wstring& source, const std::wstring& target, uint32_t heldCode,
                                std::wstring& error, std::wstring& movedAside) {
  const std::wstring aside = target + FormatText(L".%llu.old", static_cast<unsigned long long>(TickCountMs()));
  if (!MoveFileWithFlags(target, aside, 0))
    return Refuse(error, ReplaceKind::InUse, L"KULLANIMDA — " + WindowsErrorText(heldCode));
  uint32_t code = 0;
  if (MoveFileWithFlags(source, target, kMoveDurableAfterFlush, &code)) {
    movedAside = aside;
    return ReplaceKind::Done;
  }
  MoveFileWithFlags(aside, target, 0);
  return Refuse(error, ReplaceKind::InUse, L"KULLANIMDA — yeni dosya yerine konamadı: " + WindowsErrorText(code));
}

}  // namespace

bool IsScannerBlockCode(uint32_t code) { return code == kErrorVirusInfected || code == kErrorVirusDeleted; }

void SleepMilliseconds(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

ReplaceKind ReplaceFile(const std::wstring& source, const std::wstring& target, std::wstring& error,
                        std::wstring* movedAside, const ReplacePause& pause) {
  uint32_t pauseMs = kPauseStepMs;
  for (;;) {
    uint32_t code = 0;
    if (MoveFileWithFlags(source, target, kReplaceFlags, &code)) return ReplaceKind::Done;
    const FileStat stat = StatFile(target);
    if (stat.exists && stat.isDirectory) return Refuse(error, ReplaceKind::Failed, L"aynı adda bir klasör var");

    const bool held = code == kErrorAccessDenied || code == kErrorSharingViolation || code == kErrorLockViolation;
    if (code == kErrorAccessDenied && stat.exists && (stat.attributes & kAttributeReadOnly)) {
      // The refusal is the attribute's: waiting would not change it.
      ClearReadOnly(target);
    } else if (held) {
      if (pauseMs >= kInUseAfterMs) {
        // Only an installed file a running program holds may stay as it was;
        // a file that is not there yet and cannot be created is a failure.
        if (!stat.exists)
          return Refuse(error, ReplaceKind::Failed,
                        L"dosya yerine konamadı (yeni dosya başka bir programda açık) — " + WindowsErrorText(code));
        if (movedAside == nullptr) return Refuse(error, ReplaceKind::InUse, L"KULLANIMDA — " + WindowsErrorText(code));
        return MoveAsideAndReplace(source, target, code, error, *movedAside);
      }
      pause(pauseMs);
    } else if (code == kErrorFileNotFound || IsScannerBlockCode(code)) {
      // The virus scanner removed or locked the new file.
      return Refuse(error, ReplaceKind::Blocked, L"ENGEL — " + WindowsErrorText(code));
    } else {
      return Refuse(error, ReplaceKind::Failed, L"dosya yerine konamadı — " + WindowsErrorText(code));
    }

    pauseMs += kPauseStepMs;
    if (pauseMs >= kGiveUpAtMs) return Refuse(error, ReplaceKind::Failed, L"dosya yerine konamadı");
  }
}

}  // namespace dl
