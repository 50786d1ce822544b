#include "publisher/release_stamp.h"

#include "base/format.h"
#include "release/release_time.h"

namespace dl {
namespace {

// A whole number of days, digits only.
bool ParseDays(const std::string& text, int64_t& days) {
  if (text.empty() || text.size() > 6) return false;
  days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    days = days * 10 + (c - '0');
  }
  return true;
}

}  // namespace

ReleaseStamp StampRelease(const std::string& given, const std::string& validityDays, int64_t now) {
  ReleaseStamp stamp;
  int64_t generated = now;
  if (!given.empty()) {
    if (!ParseReleaseTime(given, generated)) {
      stamp.error =
          "--uretim YYYY-MM-DDTHH:MM:SSZ biçiminde bir UTC zamanı olmalı (örnek 2026-12-01T10:00:00Z): " + given;
      return stamp;
    }
    if (generated > now + kMaxStampAheadSeconds) {
      stamp.error = "--uretim " + given + " bu bilgisayarın saatinden (" + FormatReleaseTime(now) +
                    ") bir günden fazla ileride; launcher'lar bundan eski hiçbir yayını kabul etmeyeceği için "
                    "reddedildi (yıl yanlış yazılmış olabilir)";
      return stamp;
    }
  }
  stamp.generatedAtUtc = FormatReleaseTime(generated);
  if (!validityDays.empty()) {
    int64_t days = 0;
    if (!ParseDays(validityDays, days) || days < 1 || days > kMaxValidityDays) {
      stamp.error = FormatNarrow("--gecerlilik 1 ile %lld arasında bir gün sayısı olmalı: ",
                                 static_cast<long long>(kMaxValidityDays)) +
                    validityDays;
      stamp.generatedAtUtc.clear();
      return stamp;
    }
    stamp.expiresUtc = FormatReleaseTime(generated + days * 24 * 60 * 60);
  }
  return stamp;
}

}  // namespace dl
