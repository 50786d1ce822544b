#include "ui/font_family.h"

#include <cwchar>
#include <iterator>
#include <mutex>
#include <vector>

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// Every letter Turkish adds to the Latin alphabet, both cases.
constexpr wchar_t kTurkishLetters[] = L"\u00c7\u00e7\u011e\u011f\u0130\u0131\u00d6\u00f6\u015e\u015f\u00dc\u00fc";

FontFamilyOwner OpenByName(const std::wstring& face) {
  Gdiplus::GpFontFamily* family = nullptr;
  if (face.empty() || gp::GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family) != Gdiplus::Ok ||
      family == nullptr)
    return nullptr;
  return FontFamilyOwner(family);
}

FontFamilyOwner OpenGenericSansSerif() {
  Gdiplus::GpFontFamily* generic = nullptr;
  if (gp::GdipGetGenericFontFamilySansSerif(&generic) != Gdiplus::Ok || generic == nullptr) return nullptr;
  // The generic family belongs to GDI+; the caller gets a copy to release.
  Gdiplus::GpFontFamily* copy = nullptr;
  if (gp::GdipCloneFontFamily(generic, &copy) != Gdiplus::Ok || copy == nullptr) return nullptr;
  return FontFamilyOwner(copy);
}

// Asks GDI, as GDI+ has no coverage query. The face must come out as asked:
// GDI quietly substitutes another face for one it does not know.
bool HasTurkishLetters(const std::wstring& face) {
  LOGFONTW request = {};
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  request.lfHeight = -32;
  request.lfCharSet = DEFAULT_CHARSET;
  face.copy(request.lfFaceName, face.size());
  const HFONT font = CreateFontIndirectW(&request);
  if (font == nullptr) return false;
  const HDC dc = CreateCompatibleDC(nullptr);
  bool covered = false;
  if (dc != nullptr) {
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t chosen[LF_FACESIZE] = {};
    const int count = static_cast<int>(std::size(kTurkishLetters)) - 1;
    WORD glyphs[std::size(kTurkishLetters)] = {};
    if (GetTextFaceW(dc, LF_FACESIZE, chosen) > 0 && _wcsicmp(chosen, face.c_str()) == 0 &&
        GetGlyphIndicesW(dc, kTurkishLetters, count, glyphs, GGI_MARK_NONEXISTING_GLYPHS) ==
            static_cast<DWORD>(count)) {
      covered = true;
      for (int i = 0; i < count; ++i) covered = covered && glyphs[i] != 0xFFFF;
    }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  DeleteObject(font);
  return covered;
}

std::wstring FindInstalledTurkishFace() {
  Gdiplus::GpFontCollection* installed = nullptr;  // belongs to GDI+
  INT count = 0;
  if (gp::GdipNewInstalledFontCollection(&installed) != Gdiplus::Ok ||
      gp::GdipGetFontCollectionFamilyCount(installed, &count) != Gdiplus::Ok || count <= 0)
    return {};
  std::vector<Gdiplus::GpFontFamily*> families(static_cast<size_t>(count), nullptr);
  INT found = 0;
  if (gp::GdipGetFontCollectionFamilyList(installed, count, families.data(), &found) != Gdiplus::Ok) return {};
  for (INT i = 0; i < found && i < count; ++i) {
    const std::wstring name = FontFamilyName(families[i]);
    if (HasTurkishLetters(name)) return name;
  }
  return {};
}

// The scan is slow next to a text draw, and labels are drawn every frame: its
// answer is kept for the life of the process. A failed scan (GDI+ not yet
// started, say) is not kept.
std::wstring InstalledTurkishFace() {
  static std::mutex lock;
  static std::wstring face;
  const std::lock_guard<std::mutex> hold(lock);
  if (face.empty()) face = FindInstalledTurkishFace();
  return face;
}

}  // namespace

void FontFamilyDeleter::operator()(Gdiplus::GpFontFamily* family) const {
  if (family != nullptr) gp::GdipDeleteFontFamily(family);
}

FontFamilyOwner OpenFontFamily(const std::wstring& face, const std::wstring& fallback) {
  if (FontFamilyOwner family = OpenByName(face)) return family;
  if (FontFamilyOwner family = OpenByName(fallback)) return family;
  if (FontFamilyOwner family = OpenGenericSansSerif()) return family;
  return OpenByName(InstalledTurkishFace());
}

std::wstring FontFamilyName(const Gdiplus::GpFontFamily* family) {
  wchar_t name[LF_FACESIZE] = {};
  if (family == nullptr || gp::GdipGetFamilyName(family, name, LANG_NEUTRAL) != Gdiplus::Ok) return {};
  return name;
}

}  // namespace dl
