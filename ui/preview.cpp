/*
 * Renders one still frame of the window into a PNG file without opening a window. It starts GDI+,
 * loads the theme, refreshes which buttons are available, builds a sample view by state name with
 * optional news, marks a hovered button by section name, renders at the given scale and writes the
 * file. errorText gathers theme warnings and failure messages.
 */
#include "ui/preview.h"

#include <vector>

#include "base/text.h"
#include "ui/gdiplus_session.h"
#include "ui/png_writer.h"
#include "ui/scene_drawing.h"
#include "ui/theme_loader.h"
#include "ui/window_scale.h"

namespace dl {
namespace {

// One canned window state: its lookup name, the button states, the progress fraction and the two
// lines of text.
struct Sample {
  const wchar_t* name;
  WindowState state;
  bool startEnabled, repairEnabled;
  double progress;
  const wchar_t* status;
  const wchar_t* detail;
};

// Looked up by name in PreviewView; the first entry is also what an empty name selects.
constexpr Sample kSamples[] = {
    {L"hazir", WindowState::Ready, true, true, 1.0, L"Oyun g\u00fcncel; b\u00fct\u00fcn dosyalar do\u011fru.",
     L"Oyun haz\u0131r."},
    {L"tariyor", WindowState::Busy, false, false, 0.37, L"Dosyalar denetleniyor\u2026",
     L"3.204 / 8.651 dosya denetlendi \u00b7 412,3 MB / 1,4 GB \u00b7 96,0 MB/sn \u00b7 11 sn kald\u0131"},
    {L"indiriliyor", WindowState::Busy, false, false, 0.62, L"G\u00fcncelleme indiriliyor\u2026",
     L"212 / 340 dosya \u00b7 514,6 MB / 830,0 MB \u00b7 11,4 MB/sn \u00b7 28 sn kald\u0131"},
    {L"hata", WindowState::Failed, false, true, 0,
     L"Oyun a\u00e7\u0131k ya da dosya kullan\u0131mda: Duskmere.exe. Oyunu kapat\u0131p YEN\u0130DEN DENE'ye "
     L"bas\u0131n.",
     L""},
    {L"cevrimdisi", WindowState::Failed, false, true, 0,
     L"Sunucuya ula\u015f\u0131lamad\u0131: sunucu 404 d\u00f6nd\u00fc",
     L"\u0130nternet ba\u011flant\u0131n\u0131z\u0131 denetleyip YEN\u0130DEN DENE'ye bas\u0131n."},
};

}  // namespace

ViewState PreviewView(std::wstring_view stateName, bool withNews) {
  ViewState view;
  // An empty name means hazir; an unknown name matches no sample and leaves the view as
  // default-constructed.
  const std::wstring_view name = stateName.empty() ? L"hazir" : stateName;
  for (const Sample& sample : kSamples) {
    // Exact, case-sensitive comparison of the whole name.
    if (name != sample.name) continue;
    view.state = sample.state;
    view.startEnabled = sample.startEnabled;
    view.repairEnabled = sample.repairEnabled;
    view.progress = sample.progress;
    view.status = sample.status;
    view.detail = sample.detail;
    break;
  }
  // Two items, one with a link and one without.
  if (withNews) {
    view.news.push_back({L"Sunucu bak\u0131m\u0131 per\u015fembe 10:00'da.", L"", {}});
    view.news.push_back({L"Yeni etkinlik takvimi", L"https://haber.tarnhollow.example/etkinlik-takvimi", {}});
  }
  return view;
}

// Returns the index of the last button whose section matches, ignoring case, or -1 for an empty
// name or no match; with sections start and Start, asking for START gives 1.
int32_t FindButtonBySection(const Theme& theme, std::string_view sectionName) {
  int32_t found = -1;
  if (sectionName.empty()) return found;
  for (size_t i = 0; i < theme.buttons.size(); ++i)
    if (EqualsNoCase(theme.buttons[i].section, sectionName)) found = static_cast<int32_t>(i);
  return found;
}

bool RenderPreview(const std::wstring& themePath, const std::wstring& root, std::wstring_view stateName,
                   std::string_view hoverSection, const std::wstring& outputPath, std::wstring& errorText,
                   float scale) {
  errorText.clear();
  const GdiplusSession gdiplus;
  if (!gdiplus.ok()) {
    errorText = L"GDI+ a\u00e7\u0131lamad\u0131";
    return false;
  }
  Theme theme = LoadTheme(themePath, root);
  // Warnings do not stop the preview, so errorText can hold them even when the function returns
  // true; a later failure overwrites them.
  if (!theme.warnings.empty()) errorText = L"tema uyar\u0131lar\u0131: " + theme.warnings;
  RefreshButtonAvailability(theme, root);

  ViewState view = PreviewView(stateName, theme.newsEnabled);
  // -1 leaves no button shown as hovered.
  view.hoverButton = FindButtonBySection(theme, hoverSection);

  // Scales at or below 0.1 become 1.0: 0 and 0.1 give 1.0, while 0.11 is kept.
  if (scale <= 0.1f) scale = 1.0f;
  const PixelSize size = WindowPixelSize(theme, scale);
  std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * static_cast<size_t>(size.height));
  RenderScene(theme, view, scale, pixels.data(), size.width, size.height);
  switch (WritePng(outputPath, pixels.data(), size.width, size.height)) {
    case PngWriteResult::Written: return true;
    case PngWriteResult::NoEncoder: errorText = L"PNG kodlay\u0131c\u0131 yok"; return false;
    // Failed falls through to the message below, which names the output path.
    case PngWriteResult::Failed: break;
  }
  errorText = L"PNG yaz\u0131lamad\u0131: " + outputPath;
  return false;
}

}  // namespace dl
