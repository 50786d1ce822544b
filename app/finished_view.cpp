#include "app/finished_view.h"

#include "app/exit_code.h"
#include "app/silent_summary.h"
#include "base/format.h"

namespace dl {

namespace {

// Why a manifest that arrived was not applied; empty for a bad signature,
// which keeps its own texts.
const wchar_t* RefusalReason(ManifestRefusal refusal) {
  switch (refusal) {
    case ManifestRefusal::Older: return L"sunucudaki sürüm, bu kurulumun kabul ettiği son sürümden eski";
    case ManifestRefusal::Expired: return L"sunucudaki sürümün geçerlilik süresi dolmuş (sunucu güncel değil)";
    case ManifestRefusal::Product: return L"sunucudaki sürüm bu oyunun ya da kanalın değil";
    case ManifestRefusal::Future:
      return L"sunucudaki sürümün üretim zamanı bu bilgisayarın saatinden ileride (saat yanlış olabilir)";
    default: return nullptr;
  }
}

}  // namespace

FinishedView ViewAfterRun(const SyncResult& result, bool allowOfflineStart) {
  FinishedView view;
  view.progress = -1;
  view.status = result.message;
  view.exitCode = ExitCodeFor(result.outcome);
  switch (result.outcome) {
    case SyncOutcome::Ok:
      view.state = WindowState::Ready;
      view.startEnabled = true;
      view.progress = 1.0;
      view.detail = L"Oyun hazır.";
      break;
    case SyncOutcome::Offline:
      if (MayStartGame(result, allowOfflineStart)) {
        view.state = WindowState::Ready;
        view.startEnabled = true;
        view.progress = 1.0;
        if (result.signatureFailed && RefusalReason(result.refusal) != nullptr) {
          view.status = L"Güncelleme uygulanmadı — oyun son doğrulanan hâliyle başlatılabilir.";
          view.detail = std::wstring(L"Güncelleme uygulanmadı: ") + RefusalReason(result.refusal) +
                        L". Oyun son doğrulanan hâliyle açılabilir.";
        } else if (result.signatureFailed) {
          view.status = L"Güncelleme doğrulanamadı — oyun son doğrulanan hâliyle başlatılabilir.";
          view.detail =
              L"Güncelleme doğrulanamadı: sunucudaki dosya listesi imzayla tutmadı, güncelleme uygulanmadı. "
              L"Oyun son doğrulanan hâliyle açılabilir.";
        } else {
          view.status = L"Sunucuya ulaşılamadı — oyun son bilinen hâliyle başlatılabilir.";
        }
      } else {
        if (result.signatureFailed && RefusalReason(result.refusal) != nullptr) {
          view.detail = std::wstring(L"Güncelleme uygulanmadı: ") + RefusalReason(result.refusal) +
                        L". Biraz sonra YENİDEN DENE'ye basın.";
        } else {
          view.detail = result.signatureFailed
                            ? L"Güncelleme doğrulanamadı: sunucudaki dosya listesi imzayla tutmadı, güncelleme "
                              L"uygulanmadı. Biraz sonra YENİDEN DENE'ye basın."
                            : L"İnternet bağlantınızı denetleyip YENİDEN DENE'ye basın.";
        }
      }
      break;
    case SyncOutcome::GameOpen: view.detail = L"Launcher oyunu kapatmaz; oyunu siz kapatın."; break;
    default:
      if (!result.hasFirstInUse) view.detail = L"YENİDEN DENE ya da ONAR ile tekrar deneyin.";
      break;
  }
  return view;
}

std::wstring FinishedLogLine(const SyncResult& result) {
  return FormatText(L"OZET sonuc=%d indirilen=%d basarisiz=%d hashlenen=%d sure=%.3f", static_cast<int>(result.outcome),
                    result.downloadedCount, result.failedCount, result.rehashedCount, result.seconds);
}

}  // namespace dl
