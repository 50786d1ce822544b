// The times the publisher writes into a manifest: its generation time (now, or
// the operator's --uretim) and, with --gecerlilik GUN, its end of validity.
// Pure; the caller passes the clock.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// A given time more than this far ahead of the publisher's clock is refused:
// launchers never accept an older release after it, so one mistyped year would
// block every later release.
inline constexpr int64_t kMaxStampAheadSeconds = 24 * 60 * 60;
// Longest validity --gecerlilik accepts, in days.
inline constexpr int64_t kMaxValidityDays = 3650;

struct ReleaseStamp {
  std::string generatedAtUtc;
  std::string expiresUtc;  // empty: no end of validity
  std::string error;       // Turkish, when the stamp was refused
};

// `given`: the --uretim text (empty: `now`); `validityDays`: the --gecerlilik
// text (empty: none), a whole number of days from 1 to kMaxValidityDays,
// counted from the generation time. `now` in seconds since 1970.
ReleaseStamp StampRelease(const std::string& given, const std::string& validityDays, int64_t now);

}  // namespace dl
