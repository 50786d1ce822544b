// The contract between the update engine and its two callers (the window and the
// silent mode): what a synchronisation run is given, what it reports while it
// runs, and what it returns.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "release/trusted_key.h"

namespace dl {

class LauncherLog;

// Whether a run checks the manifest's signature: not at all, accepting an
// unsigned manifest until this installation has seen a signed one, or always.
enum class SignaturePolicy : int32_t { Off = 0, Transitional = 1, Required = 2 };

// Filled by the caller; read-only during the run.
struct SyncOptions {
  std::wstring root;
  std::string manifestUrl;
  std::wstring dataDir;
  bool repair = false;
  int32_t hashThreads = 0;      // 0 = automatic
  int32_t downloadThreads = 4;  // clamped to 1..16 by the run
  std::wstring launcherPath;
  bool allowSelfUpdate = true;
  LauncherLog* log = nullptr;  // may be null
  const TrustedKey* trustedKeys = nullptr;
  int32_t trustedKeyCount = 0;
  SignaturePolicy signaturePolicy = SignaturePolicy::Required;
  // The manifest and its signature must arrive within this many seconds.
  uint32_t manifestDeadlineSec = 120;
  // A file transfer below minRateBytesPerSec for minRateWindowSec fails its
  // attempt (0 in either: no floor).
  uint32_t minRateBytesPerSec = 4096;
  uint32_t minRateWindowSec = 30;
  // All download workers together stay at or below this (0: no cap).
  uint64_t maxBytesPerSec = 0;
  // Mirrors of the patch server (Server.ini [Patch] Mirrors) as written: folder
  // URLs (or .json manifest URLs) asked for the manifest after manifestUrl, in
  // order, and for files with it. Entries that are not http(s) URLs are
  // ignored with a log line.
  std::vector<std::string> mirrors;
  // The product (and channel) this launcher is built for: a manifest naming
  // another is refused. Empty productName: any release is taken.
  std::string productName;
  std::string productChannel;
};

// Counters of the scan's hashing (a view of SyncProgress's scan block).
struct ScanProgress {
  std::atomic<uint64_t>& bytesDone;
  std::atomic<uint64_t>& bytesTotal;
  std::atomic<int32_t>& filesDone;
  std::atomic<int32_t>& filesTotal;
};

// Created and zeroed by the caller, written by the run, read by the caller at any
// time (atomics directly, the status line through GetStatus).
struct SyncProgress {
  enum Phase : int32_t { Idle = 0, Connecting, Checking, UpdatingLauncher, Downloading, CleaningUp, Finished };

  std::atomic<int32_t> phase{Idle};
  std::atomic<uint64_t> scanBytesDone{0}, scanBytesTotal{0};
  std::atomic<int32_t> scanFilesDone{0}, scanFilesTotal{0};
  std::atomic<uint64_t> downloadBytesDone{0}, downloadBytesTotal{0};
  std::atomic<int32_t> downloadFilesDone{0}, downloadFilesTotal{0};
  // Held by the self-update while it swaps executables; whoever terminates the
  // process takes it first so the swap is never cut in half.
  std::mutex exitLock;
  std::mutex statusLock;
  std::wstring status;

  void SetStatus(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(statusLock);
    status = text;
  }
  std::wstring GetStatus() {
    std::lock_guard<std::mutex> lock(statusLock);
    return status;
  }
  ScanProgress Scan() { return {scanBytesDone, scanBytesTotal, scanFilesDone, scanFilesTotal}; }
};

// Why a server manifest that arrived was not used: its signature failed three
// times, it is older than the newest one this installation accepted
// (rollback), its validity ended (a frozen server), or it is dated more than a
// day after the player's clock, or it is for another product or channel. The
// run then falls back to the stored manifest with signatureFailed set.
enum class ManifestRefusal : int32_t { None = 0, Signature, Older, Expired, Future, Product };

enum class SyncOutcome : int32_t { Ok = 0, Offline = 1, Error = 2, Cancelled = 3, Restart = 4, GameOpen = 5 };

struct SyncResult {
  SyncOutcome outcome = SyncOutcome::Error;
  std::wstring message;
  bool manifestLoaded = false;
  bool offlineVerified = false;
  std::string launchExe, launchArgs, launchDir;
  int32_t manifestFileCount = 0;
  int32_t downloadedCount = 0;
  int32_t failedCount = 0;
  int32_t deletedCount = 0;
  int32_t removedCount = 0;
  int32_t removeFailedCount = 0;
  int32_t preservedCount = 0;
  uint64_t downloadedBytes = 0;
  int32_t rehashedCount = 0;
  std::vector<std::string> failedPaths;
  std::vector<std::wstring> runningClients;
  bool hasFirstInUse = false;
  std::string firstInUsePath;
  std::vector<std::string> inUseKept;
  std::vector<std::wstring> movedAside;
  bool gameExeBlocked = false;
  double seconds = 0;
  bool signatureFailed = false;
  std::wstring signatureStatus;
  ManifestRefusal refusal = ManifestRefusal::None;  // set whenever signatureFailed is

  // Offline, the server's manifest rejected by its signature, and every file
  // matching the last verified manifest.
  bool IsVerifiedFallback() const { return outcome == SyncOutcome::Offline && signatureFailed && offlineVerified; }
};

}  // namespace dl
