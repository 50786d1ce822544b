#include "crash/crash_job.h"

#include "base/unicode.h"
#include "crash/environment.h"
#include "net/url.h"

namespace dl {
namespace {

constexpr int32_t kDefaultEventWaitSeconds = 10;
constexpr size_t kMaxEventWaitLength = 15;

// The C library's text-to-integer rules, on 32 bits.
int32_t DecimalValue(const std::wstring& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == L' ' || (text[at] >= L'\t' && text[at] <= L'\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
    value = value * 10 + (text[at] - L'0');
    if (value > INT32_MAX) value = int64_t(INT32_MAX) + 1;  // saturates below
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t EventWaitSecondsFromEnvironment() {
  std::wstring value;
  if (!ReadEnvironmentVariable(L"DM_OLAY_BEKLE_SN", value) || value.empty() || value.size() > kMaxEventWaitLength) {
    return kDefaultEventWaitSeconds;
  }
  return DecimalValue(value);
}

CrashJobOptions MakeCrashJobOptions(const std::wstring& root, const std::wstring& dataDir,
                                    const std::string& manifestUrl, const std::wstring& gameExe,
                                    const std::wstring& launcherPath) {
  CrashJobOptions options;
  options.root = root;
  options.dataDir = dataDir;
  if (!manifestUrl.empty()) options.reportUrl = ResolveUrl(manifestUrl, "hata");
  options.gameExe = gameExe;
  options.launcherPath = launcherPath;
  options.eventWaitSeconds = EventWaitSecondsFromEnvironment();
  return options;
}

}  // namespace dl
