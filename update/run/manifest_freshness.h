// The rollback and freeze guard: a validly signed manifest is still refused
// when it is older than the newest one this installation has accepted (or the
// build's floor), when the time it names as its end of validity has passed, or
// when it claims to be made more than a day after the player's clock: stored,
// such a time would refuse every later release until that day. Pure;
// thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

enum class Freshness { Fresh, Older, Expired, Future };

// How far ahead of the player's clock a generation time may be: clocks that
// are a few hours off and time zones set wrongly still update.
inline constexpr int64_t kMaxGenerationLeadSeconds = 86400;

struct FreshnessJudgement {
  Freshness verdict = Freshness::Fresh;
  std::wstring status;  // the Turkish reason, when not Fresh
};

// `generatedAtUtc` and `expiresUtc` as the manifest gives them (empty: absent),
// `newestAccepted` the stored generation time (empty or unreadable: no guard),
// `now` the clock in seconds since 1970 (release_time.h). A generation time
// more than kMaxGenerationLeadSeconds after `now` is Future. An equal time is
// fresh (the same release served again). Once a time is stored, a manifest
// whose own time cannot be read is refused as older; an "expiresUtc" that
// cannot be read counts as passed.
FreshnessJudgement JudgeManifestFreshness(std::string_view generatedAtUtc, std::string_view expiresUtc,
                                          std::string_view newestAccepted, int64_t now);

// Whether `generatedAtUtc` is a readable time later than `newestAccepted`
// (or the stored one is missing or unreadable): the stored time moves forward only.
bool IsNewerThanAccepted(std::string_view generatedAtUtc, std::string_view newestAccepted);

}  // namespace dl
