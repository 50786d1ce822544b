#include "update/download/apply_pool.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "base/error.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/worker_threads.h"
#include "update/download/block_index_fetch.h"
#include "update/download/delta_fetch.h"
#include "update/download/fetch_verified.h"
#include "update/download/mirror_set.h"
#include "update/download/pack_fetch.h"
#include "update/download/part_record.h"
#include "update/local/replace_file.h"

namespace dl {
namespace {

constexpr int32_t kMaxDownloadThreads = 16;
// Up to this many files and bytes a flush per file costs a few journal commits.
constexpr size_t kFlushEachMaxFiles = 64;
constexpr uint64_t kFlushEachMaxBytes = 64ull * 1024 * 1024;

// A resume record costs a flushed write and a delete per download: on a
// release of thousands of small files that is most of the install's time,
// while starting such a file again costs less than a second.
constexpr int64_t kResumeMinSize = 1 << 20;

bool ResumesWorthKeeping(int64_t size) { return size >= kResumeMinSize; }

bool IsLaunchExe(const ApplyJob& job, const ManifestFile& file) {
  return !job.manifest.launchExe.empty() && PathKey(job.manifest.launchExe) == PathKey(file.path);
}

void Log(const ApplyJob& job, const std::wstring& text) {
  if (job.options.log != nullptr) job.options.log->Write(text);
}

bool FlushIfAsked(const ApplyJob& job, const std::wstring& path, std::wstring& error, uint32_t& code) {
  if (!job.flushEachFile || FlushFileData(path, &code)) return true;
  error = L"dosya diske yazdırılamadı — " + WindowsErrorText(code);
  return false;
}

// A step before the replacement that failed with a system code: the virus
// scanner's codes make the file blocked.
ReplaceKind FailureKind(uint32_t code) { return IsScannerBlockCode(code) ? ReplaceKind::Blocked : ReplaceKind::Failed; }

// The delta route, when the file has a block index and an older copy lies
// here; false when it does not apply or gave up (the whole file is fetched).
bool RebuiltFromOldCopy(ApplyJob& job, const ManifestFile& file, const std::wstring& finalPath,
                        const std::wstring& tempPath, const FetchLimits& limits, uint64_t& bytes) {
  // A copy a killed run set aside is taken back (or removed) even when the
  // file has lost its index since: a look-up per fetched file.
  DeltaTarget target{{}, {}, finalPath, tempPath, limits.recordPath};
  RecoverSetAsidePart(file, target);
  if (file.blockIndexSize <= 0) return false;
  target.fileUrl = ContentFileUrl(job.baseUrl, file);
  target.indexUrl = BlockIndexUrl(job.manifestUrl, file);
  return DeltaWorthTrying(file, target) &&
         FetchByBlocks(job.client, file, target, job.progress, job.cancel, job.options.log, bytes);
}

// ` (sunucu: URL)` for a log line, when the outcome names its server.
std::wstring ServerNote(const ApplyOutcome& outcome) {
  return outcome.server.empty() ? std::wstring() : L" (sunucu: " + outcome.server + L")";
}

}  // namespace

bool ReadyFolderFor(ApplyJob& job, const ManifestFile& file, ApplyOutcome& outcome) {
  const size_t slash = file.path.rfind('/');
  const std::string_view folder = std::string_view(file.path).substr(0, slash == std::string::npos ? 0 : slash);
  if (job.readyFolders.Contains(folder)) return true;
  // A folder link inside the root could carry the write to another place.
  if (CrossesLink(job.options.root, file.path)) {
    outcome.error = L"yol bir klasör bağlantısından geçiyor; kök dışına yazılmaz";
    return false;
  }
  uint32_t code = 0;
  if (!EnsureParentDirectory(JoinPath(job.options.root, file.path), &code)) {
    outcome.error = L"klasör oluşturulamadı — " + WindowsErrorText(code);
    outcome.kind = FailureKind(code);
    return false;
  }
  job.readyFolders.Add(folder);
  return true;
}

void PutInPlace(ApplyJob& job, const ManifestFile& file, const std::wstring& tempPath, uint64_t bytes,
                ApplyOutcome& outcome) {
  const std::wstring finalPath = JoinPath(job.options.root, file.path);
  uint32_t code = 0;
  const bool flushed = FlushIfAsked(job, tempPath, outcome.error, code);
  outcome.kind = flushed ? ReplaceFile(tempPath, finalPath, outcome.error, &outcome.movedAside) : FailureKind(code);
  if (outcome.kind == ReplaceKind::Done) {
    outcome.bytes = bytes;
    // The next scan may trust the file by its size and time instead of hashing it.
    const FileStat stat = StatFile(finalPath);
    outcome.stated = stat.exists;
    outcome.size = static_cast<int64_t>(stat.size);
    outcome.lastWrite = static_cast<int64_t>(stat.lastWrite);
  } else {
    DeleteFileAt(tempPath);
  }
}

ApplyOutcome ApplyOne(ApplyJob& job, const ManifestFile& file, size_t turn) {
  ApplyOutcome outcome;
  if (!ReadyFolderFor(job, file, outcome)) return outcome;
  const std::wstring finalPath = JoinPath(job.options.root, file.path);
  const std::wstring tempPath = JoinPath(job.options.root, job.tempNames.For(file.path));
  uint64_t bytes = 0;
  uint32_t code = 0;
  FetchLimits limits;
  if (!job.options.dataDir.empty() && ResumesWorthKeeping(file.size))
    limits.recordPath = PartRecordPath(job.options.dataDir, file.path);
  FetchReport report;
  limits.mirrors = job.mirrors;
  limits.mirrorTurn = turn;
  limits.report = &report;
  limits.connections = DownloadThreadCount(job.options.downloadThreads, SIZE_MAX);
  limits.slots = &job.spareConnections;
  // An older copy may give most of the file: only the rest is fetched, from
  // the server that gave the manifest (the index lies beside it).
  const bool rebuilt = RebuiltFromOldCopy(job, file, finalPath, tempPath, limits, bytes);
  // A failed download leaves its kept bytes (if any) for the next attempt.
  const bool fetched = rebuilt || FetchVerified(job.client, job.baseUrl, file, tempPath, job.progress, job.cancel,
                                                job.options.log, outcome.error, bytes, &code, limits);
  if (job.mirrors != nullptr && job.mirrors->Size() > 1 && (!fetched || report.attempts > 1))
    outcome.server = ToUtf16(report.server);
  if (!fetched) {
    outcome.kind = FailureKind(code);
    return outcome;
  }
  PutInPlace(job, file, tempPath, bytes, outcome);
  return outcome;
}

void SortLargestFirst(std::vector<size_t>& workList, const Manifest& manifest) {
  std::stable_sort(workList.begin(), workList.end(),
                   [&](size_t a, size_t b) { return manifest.files[a].size > manifest.files[b].size; });
}

int32_t DownloadThreadCount(int32_t requested, size_t files) {
  int32_t count = std::clamp(requested, 1, kMaxDownloadThreads);
  if (files < static_cast<size_t>(count)) count = static_cast<int32_t>(std::max<size_t>(files, 1));
  return count;
}

bool FlushEachDownload(size_t files, uint64_t bytes) {
  return files <= kFlushEachMaxFiles && bytes <= kFlushEachMaxBytes;
}

void RecordApplyOutcome(ApplyJob& job, const ManifestFile& file, const ApplyOutcome& outcome) {
  std::lock_guard<std::mutex> hold(job.resultLock);
  SyncResult& result = job.result;
  const std::wstring path = ToUtf16(file.path);
  if (outcome.kind == ReplaceKind::Done) {
    ++result.downloadedCount;
    result.downloadedBytes += outcome.bytes;
    if (IsLaunchExe(job, file)) job.launchExeUpdated = true;
    if (outcome.stated) job.fresh.push_back({file.path, outcome.size, outcome.lastWrite, file.sha256});
    Log(job,
        FormatText(L"  indirildi: %s (%s)", path.c_str(), FormatBytes(outcome.bytes).c_str()) + ServerNote(outcome));
    if (!outcome.movedAside.empty()) {
      result.movedAside.push_back(outcome.movedAside);
      Log(job, L"    kullanımdaydı (açık istemci): eskisi yana alındı -> " + FileNamePart(outcome.movedAside) +
                   L"; açık istemci eski sürümle sürer");
    }
    return;
  }
  // A failure caused by the cancellation is no failure of the file.
  if (job.cancel.load()) return;
  if (outcome.kind == ReplaceKind::InUse) {
    result.inUseKept.push_back(file.path);
    if (!result.hasFirstInUse) {
      result.hasFirstInUse = true;
      result.firstInUsePath = file.path;
    }
    Log(job,
        FormatText(L"  KULLANIMDA (eski hâliyle kaldı, engel değil): %s — %s", path.c_str(), outcome.error.c_str()));
    return;
  }
  ++result.failedCount;
  result.failedPaths.push_back(file.path);
  Log(job, FormatText(L"  HATA: %s — %s", path.c_str(), outcome.error.c_str()) + ServerNote(outcome));
  if (IsLaunchExe(job, file) && outcome.kind == ReplaceKind::Blocked) job.launchExeBlocked = true;
}

void ApplyWorker(ApplyJob& job) {
  // However the worker leaves, its connection goes to the segments still coming.
  struct GiveConnection {
    ConnectionSlots& slots;
    ~GiveConnection() { slots.Release(); }
  } give{job.spareConnections};
  if (job.packs != nullptr) FetchPackedFiles(job);
  for (;;) {
    if (job.cancel.load()) return;
    const uint32_t position = job.nextIndex.fetch_add(1);
    if (position >= job.workList.size()) return;
    const ManifestFile& file = job.manifest.files[job.workList[position]];
    RecordApplyOutcome(job, file, ApplyOne(job, file, position));
    job.progress.downloadFilesDone.fetch_add(1);
  }
}

bool RunDownloadPool(ApplyJob& job, std::wstring& error) {
  const size_t packRequests = job.packs != nullptr ? job.packs->requests.size() : 0;
  const int32_t count = DownloadThreadCount(job.options.downloadThreads, job.workList.size() + packRequests);
  // Fewer files than workers: the connections no worker takes are spare from the start.
  for (int32_t spare = count; spare < DownloadThreadCount(job.options.downloadThreads, SIZE_MAX); ++spare)
    job.spareConnections.Release();
  const ThreadsRun run = RunOnThreads(count, false, [&job] { ApplyWorker(job); });
  if (run.failure) std::rethrow_exception(run.failure);
  if (run.allStarted) return true;
  error = L"indirme iş parçacığı başlatılamadı";
  return false;
}

}  // namespace dl
