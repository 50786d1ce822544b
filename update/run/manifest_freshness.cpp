#include "update/run/manifest_freshness.h"

#include "base/unicode.h"
#include "release/release_time.h"

namespace dl {
namespace {

std::wstring Text(std::string_view utf8) { return ToUtf16(std::string(utf8)); }

}  // namespace

FreshnessJudgement JudgeManifestFreshness(std::string_view generatedAtUtc, std::string_view expiresUtc,
                                          std::string_view newestAccepted, int64_t now) {
  FreshnessJudgement judged;
  int64_t claimed = 0;
  if (ParseReleaseTime(generatedAtUtc, claimed) && claimed - now > kMaxGenerationLeadSeconds) {
    judged.verdict = Freshness::Future;
    judged.status = L"GELECEK TARİHLİ: sunucudaki manifestin üretim zamanı (" + Text(generatedAtUtc) +
                    L") bu bilgisayarın saatinden (" + ToUtf16(FormatReleaseTime(now)) + L") bir günden fazla ileride";
    return judged;
  }
  int64_t floor = 0;
  if (ParseReleaseTime(newestAccepted, floor)) {
    int64_t generated = 0;
    if (!ParseReleaseTime(generatedAtUtc, generated)) {
      judged.verdict = Freshness::Older;
      judged.status = L"ESKİ SÜRÜM: sunucudaki manifestin üretim zamanı okunamıyor (\"" + Text(generatedAtUtc) +
                      L"\"); bu kurulum en son " + Text(newestAccepted) + L" üretimini kabul etti";
      return judged;
    }
    if (generated < floor) {
      judged.verdict = Freshness::Older;
      judged.status = L"ESKİ SÜRÜM: sunucudaki manifest (üretim " + Text(generatedAtUtc) +
                      L") bu kurulumun kabul ettiği son manifestten (üretim " + Text(newestAccepted) + L") eski";
      return judged;
    }
  }
  if (expiresUtc.empty()) return judged;
  int64_t expires = 0;
  if (!ParseReleaseTime(expiresUtc, expires)) {
    judged.verdict = Freshness::Expired;
    judged.status = L"SÜRESİ DOLMUŞ: sunucudaki manifestin geçerlilik sonu okunamıyor (\"" + Text(expiresUtc) + L"\")";
    return judged;
  }
  if (now > expires) {
    judged.verdict = Freshness::Expired;
    judged.status = L"SÜRESİ DOLMUŞ: sunucudaki manifestin geçerliliği " + Text(expiresUtc) +
                    L" tarihinde bitti (bu bilgisayarın saati " + ToUtf16(FormatReleaseTime(now)) + L")";
  }
  return judged;
}

bool IsNewerThanAccepted(std::string_view generatedAtUtc, std::string_view newestAccepted) {
  int64_t generated = 0;
  if (!ParseReleaseTime(generatedAtUtc, generated)) return false;
  int64_t floor = 0;
  return !ParseReleaseTime(newestAccepted, floor) || generated > floor;
}

}  // namespace dl
