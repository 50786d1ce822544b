// The download phase of a sync run: a pool of workers that take the files to
// fetch one by one (largest first), download and verify each, put it in place
// and record the outcome in the run's result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "release/manifest.h"
#include "update/download/segmented_fetch.h"
#include "update/local/ready_folders.h"
#include "update/local/replace_file.h"
#include "update/local/temp_names.h"
#include "update/sync_types.h"

namespace dl {

class HttpClient;
class MirrorSet;
struct PackWork;

// A file the pool put in place, as the hash cache would record it. The cache
// vouches for it only once its contents are known to be on disk.
struct FreshFile {
  std::string path;
  int64_t size = 0;
  int64_t lastWrite = 0;
  std::string sha256;
};

// Shared by all workers of one download phase. Everything is read-only to
// the workers except `nextIndex` (atomic), and the result, `fresh` and the two
// flags, which are written only under `resultLock`. The referenced objects belong to
// the run and outlive the pool.
struct ApplyJob {
  ApplyJob(const std::atomic<bool>& cancel, const Manifest& manifest, const SyncOptions& options, HttpClient& client,
           std::string baseUrl, SyncProgress& progress, SyncResult& result)
      : cancel(cancel),
        manifest(manifest),
        options(options),
        client(client),
        baseUrl(std::move(baseUrl)),
        progress(progress),
        result(result) {}
  ApplyJob(const ApplyJob&) = delete;
  ApplyJob& operator=(const ApplyJob&) = delete;

  const std::atomic<bool>& cancel;
  std::atomic<uint32_t> nextIndex{0};
  // Indexes into manifest.files, largest first (SortLargestFirst).
  std::vector<size_t> workList;
  const Manifest& manifest;
  const TempNames tempNames{manifest.files};
  const SyncOptions& options;
  HttpClient& client;
  std::string baseUrl;  // ends with '/'
  // The URL the accepted manifest came from: block indexes lie beside it.
  std::string manifestUrl;
  // The servers the files may come from, spread by the order files are taken
  // (FetchLimits::mirrors); null: all from baseUrl.
  MirrorSet* mirrors = nullptr;
  // Packs of small files the workers fetch before the list (pack_fetch.h);
  // null: every file is fetched on its own.
  PackWork* packs = nullptr;
  SyncProgress& progress;
  ReadyFolders readyFolders;
  // Each worker flushes its file's contents to disk before moving it in.
  bool flushEachFile = false;
  // A worker that finds no file left gives its connection to the segments of
  // the large files still coming (FetchLimits::slots).
  ConnectionSlots spareConnections;

  std::mutex resultLock;
  SyncResult& result;
  std::vector<FreshFile> fresh;
  bool launchExeUpdated = false;
  bool launchExeBlocked = false;
};

// Orders indexes of manifest.files by size, largest first, so the longest
// transfers start at once.
void SortLargestFirst(std::vector<size_t>& workList, const Manifest& manifest);

// The workers for `requested` threads and `files` files: 1..16, never more
// than there are files (at least 1).
int32_t DownloadThreadCount(int32_t requested, size_t files);

// Whether the workers flush each file they fetch (a few small files: cheap, and
// the next start trusts them at once) or the run decides after the pool (a
// flush per file of a large list costs more than hashing it once later).
bool FlushEachDownload(size_t files, uint64_t bytes);

// How one taken file ended, as the worker records it. Blocked is also a
// download or folder that a virus scanner refused.
struct ApplyOutcome {
  ReplaceKind kind = ReplaceKind::Failed;
  uint64_t bytes = 0;   // received, when Done
  bool stated = false;  // when Done: the installed file's size and time below
  int64_t size = 0;
  int64_t lastWrite = 0;
  std::wstring error;       // the reason (for the log), when not Done
  std::wstring movedAside;  // the old file's new name, when it was held open
  // With several mirrors, the server of the last attempt when the file failed
  // or needed more than one attempt (named in the log line); else empty.
  std::wstring server;
};

// Records one file's outcome in the job's result under its lock, with its log
// line, and a stated installed file in `fresh`. Failures while the run is
// cancelled are not recorded.
void RecordApplyOutcome(ApplyJob& job, const ManifestFile& file, const ApplyOutcome& outcome);

// The steps of one file around its transfer, for the routes that bring its
// bytes another way (pack_fetch.h). ReadyFolderFor makes the file's folder
// (false: `outcome` holds the failure). PutInPlace moves its verified
// temporary file in, filling `outcome` (`bytes`: the count received).
bool ReadyFolderFor(ApplyJob& job, const ManifestFile& file, ApplyOutcome& outcome);
void PutInPlace(ApplyJob& job, const ManifestFile& file, const std::wstring& tempPath, uint64_t bytes,
                ApplyOutcome& outcome);

// Fetches one file on its own (or rebuilt from an older copy) and puts it in
// place. `turn`: the file's place in the order files were taken, which spreads
// the files over the mirrors.
ApplyOutcome ApplyOne(ApplyJob& job, const ManifestFile& file, size_t turn);

// The loop of one pool thread: takes the pack requests (when any), then files until the list is done or the run is
// cancelled (a worker finishes its current file first).
void ApplyWorker(ApplyJob& job);

// Starts DownloadThreadCount(options.downloadThreads, workList size) workers
// and waits for all of them. False with `error` when a thread could not be
// started; the ones that did start have finished the list by then. An
// exception on a worker comes out of this call once every worker has stopped.
bool RunDownloadPool(ApplyJob& job, std::wstring& error);

}  // namespace dl
