#include "app/test_screen_view.h"

#include <algorithm>

#include "base/format.h"
#include "base/paths.h"

namespace dl {

std::wstring ApplyTestProgress(ViewState& view, int32_t percent, int32_t kind) {
  view.progress = std::clamp(percent, 0, 100) / 100.0;
  view.detail.clear();
  switch (kind) {
    case 0:
      view.state = WindowState::Busy;
      view.status = L"Güncelleme indiriliyor…";
      break;
    case 1:
      view.state = WindowState::Busy;
      view.status = L"Dosyalar denetleniyor…";
      break;
    case 2:
      view.state = WindowState::Ready;
      view.status = L"Hazır — Oyun güncel; bütün dosyalar doğru.";
      break;
    default:
      view.state = WindowState::Failed;
      view.progress = 0;
      view.status = L"Sunucuya ulaşılamadı — internet bağlantınızı denetleyip YENİDEN DENE'ye basın.";
      break;
  }
  view.startEnabled = view.state == WindowState::Ready;
  view.repairEnabled = view.state != WindowState::Busy;
  return FormatText(L"Deneme: ilerleme %%%d tür %d (START %s)", percent, kind,
                    view.startEnabled ? L"etkin" : L"pasif");
}

std::wstring TestDumpPath(const std::wstring& folder, int32_t number) {
  return JoinPath(folder, FormatNarrow("ekran_%02d.png", number));
}

}  // namespace dl
