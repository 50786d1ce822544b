#include "update/update_launcher.h"

#include <cstdint>
#include <mutex>

#include "base/clock.h"
#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "update/download/fetch_verified.h"
#include "update/local/hash_cache.h"

namespace dl {
namespace {

// A stale ".old" that cannot be deleted (another launcher still runs from it)
// leaves its name taken; the tick count makes a new one.
std::wstring OldExecutableName(const std::wstring& launcherPath) {
  const std::wstring plain = launcherPath + L".old";
  if (!DeleteFileAt(plain) && StatFile(plain).exists)
    return launcherPath + FormatText(L".%llu.old", static_cast<unsigned long long>(TickCountMs()));
  return plain;
}

}  // namespace

ReplaceKind UpdateLauncher(HttpClient& client, const std::string& baseUrl, const ManifestFile& entry,
                           const SyncOptions& options, SyncProgress& progress, const std::atomic<bool>& cancel,
                           HashCache& cache, std::wstring& error, MirrorSet* mirrors) {
  const std::wstring& launcher = options.launcherPath;
  const std::wstring part = launcher + L".part";
  uint64_t bytes = 0;
  FetchLimits limits;
  limits.mirrors = mirrors;
  if (!FetchVerified(client, baseUrl, entry, part, progress, cancel, options.log, error, bytes, nullptr, limits))
    return ReplaceKind::Failed;
  CopyRunPermission(launcher, part);
  // A launcher left with zeroes by a power cut could never repair itself, and
  // the cache vouches for it below.
  uint32_t flushCode = 0;
  if (!FlushFileData(part, &flushCode)) {
    error = L"yeni launcher diske yazdırılamadı — " + WindowsErrorText(flushCode);
    DeleteFileAt(part);
    return ReplaceKind::Failed;
  }

  const std::wstring old = OldExecutableName(launcher);
  std::lock_guard<std::mutex> hold(progress.exitLock);
  if (cancel.load()) {
    // The verified file stays; the next attempt writes it anew.
    error = L"iptal edildi";
    return ReplaceKind::Failed;
  }
  uint32_t code = 0;
  if (!MoveFileReplace(launcher, old, &code)) {
    error = L"çalışan launcher yeniden adlandırılamadı — " + WindowsErrorText(code);
    DeleteFileAt(part);
    return ReplaceKind::Failed;
  }
  if (!MoveFileWithFlags(part, launcher, kMoveReplaceExisting | kMoveWriteThrough, &code)) {
    error = L"yeni launcher yerine konamadı — " + WindowsErrorText(code);
    MoveFileReplace(old, launcher);
    DeleteFileAt(part);
    return ReplaceKind::Failed;
  }
  const FileStat stat = StatFile(launcher);
  if (stat.exists)
    cache.Store(entry.path, static_cast<int64_t>(stat.size), static_cast<int64_t>(stat.lastWrite), entry.sha256);
  return ReplaceKind::Done;
}

}  // namespace dl
