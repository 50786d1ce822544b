/*
 * Builds the options a crash job runs with from the installation's settings, taking the event-log
 * wait from an environment variable and falling back to ten seconds when the variable cannot be
 * used.
 */
#include "crash/crash_job_options.h"

#include "base/number_text.h"
#include "base/unicode.h"
#include "crash/environment.h"
#include "net/url.h"

namespace dl {
namespace {

constexpr int32_t kDefaultEventWaitSeconds = 10;
constexpr size_t kMaxEventWaitLength = 15;

}  // namespace

int32_t EventWaitSecondsFromEnvironment() {
  std::wstring value;
  // Length is checked before parsing, so 16 characters fall back to 10 even when they spell a
  // valid number.
  if (!ReadEnvironmentVariable(L"DM_OLAY_BEKLE_SN", value) || value.empty() || value.size() > kMaxEventWaitLength) {
    return kDefaultEventWaitSeconds;
  }
  // The number is ASCII, so the UTF-8 form reads the same digits and blanks.
  int32_t seconds = 0;
  // Text without leading digits, such as "abc", yields 0 rather than the default.
  ParseLeadingInt32(ToUtf8(value), seconds);
  return seconds;
}

CrashJobOptions MakeCrashJobOptions(const std::wstring& root, const std::wstring& dataDir,
                                    const std::string& manifestUrl, const std::wstring& gameExe,
                                    const std::wstring& launcherPath) {
  CrashJobOptions options;
  options.root = root;
  options.dataDir = dataDir;
  // Without a manifest URL, reports are only queued; otherwise "hata" is resolved beside it, so
  // …/oyun/manifest.json?x=1 gives …/oyun/hata with the query dropped.
  if (!manifestUrl.empty()) options.reportUrl = ResolveUrl(manifestUrl, "hata");
  options.gameExe = gameExe;
  options.launcherPath = launcherPath;
  options.eventWaitSeconds = EventWaitSecondsFromEnvironment();
  return options;
}

}  // namespace dl
