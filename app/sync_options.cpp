#include "app/sync_options.h"

#include "release/trusted_keys.h"
#include "update/download/run_pace.h"
#include "update/run/product_check.h"

namespace dl {
namespace {

void CopyPace(const LauncherSettings& settings, SyncOptions& sync) {
  sync.minRateBytesPerSec = static_cast<uint32_t>(settings.minRateKBps) * 1024;
  sync.minRateWindowSec = static_cast<uint32_t>(settings.minRateSec);
  sync.maxBytesPerSec = static_cast<uint64_t>(settings.maxKBps) * 1024;
}

}  // namespace

SyncOptions LauncherSyncOptions(const CommandLineOptions& options, const LauncherSettings& settings, bool repair,
                                LauncherLog& log) {
  SyncOptions sync;
  sync.root = settings.root;
  sync.manifestUrl = settings.manifestUrl;
  sync.dataDir = settings.dataDir;
  sync.repair = repair;
  sync.hashThreads = settings.hashThreads;
  sync.downloadThreads = settings.downloadThreads;
  sync.manifestDeadlineSec = static_cast<uint32_t>(settings.manifestDeadlineSec);
  CopyPace(settings, sync);
  sync.mirrors = settings.mirrors;
  sync.launcherPath = LauncherExePath();
  sync.allowSelfUpdate = !options.updated;
  sync.log = &log;
  sync.trustedKeys = TrustedKeyTable();
  sync.trustedKeyCount = TrustedKeyCount();
  sync.signaturePolicy = SignaturePolicy::Required;
  sync.productName = BuiltInProductName();
  sync.productChannel = BuiltInProductChannel();
  return sync;
}

TransferPace SettingsPace(const LauncherSettings& settings) {
  SyncOptions sync;
  CopyPace(settings, sync);
  return RunPace(sync, nullptr);
}

}  // namespace dl
