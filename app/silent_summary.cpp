#include "app/silent_summary.h"

#include "base/format.h"

namespace dl {

const wchar_t* OutcomeWord(SyncOutcome outcome) {
  switch (outcome) {
    case SyncOutcome::Ok: return L"Tamam";
    case SyncOutcome::Offline: return L"Cevrimdisi";
    case SyncOutcome::Error: return L"Hata";
    case SyncOutcome::Cancelled: return L"Iptal";
    case SyncOutcome::Restart: return L"YenidenBaslat";
    case SyncOutcome::GameOpen: return L"OyunAcik";
  }
  return L"Hata";
}

std::wstring SummaryLine(const SyncResult& r) {
  return FormatText(
      L"OZET sonuc=%s dosya=%d indirilen=%d bayt=%llu basarisiz=%d silinen=%d korunan=%d hashlenen=%d "
      L"cevrimdisi_dogru=%d sure=%.3f arsive_tasinan_silinen=%d arsive_tasinan_kalan=%d",
      OutcomeWord(r.outcome), r.manifestFileCount, r.downloadedCount,
      static_cast<unsigned long long>(r.downloadedBytes), r.failedCount, r.deletedCount, r.preservedCount,
      r.rehashedCount, r.offlineVerified ? 1 : 0, r.seconds, r.removedCount, r.removeFailedCount);
}

std::wstring SignatureLine(const SyncResult& result) {
  return FormatText(L"OZET_IMZA imza_hatasi=%d durum=", result.signatureFailed ? 1 : 0) + result.signatureStatus;
}

bool MayStartGame(const SyncResult& result, bool allowOfflineStart) {
  if (result.outcome == SyncOutcome::Ok) return true;
  return result.outcome == SyncOutcome::Offline && result.offlineVerified &&
         (allowOfflineStart || result.signatureFailed);
}

}  // namespace dl
