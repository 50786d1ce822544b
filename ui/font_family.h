// Windows only: the font family a text is drawn with. GDI+ must be started
// (a GdiplusSession) on the calling thread; any thread may call.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <memory>
#include <string>

#include <gdiplus.h>

namespace dl {

struct FontFamilyDeleter {
  void operator()(Gdiplus::GpFontFamily* family) const;
};
// The caller owns the family; release it before the GDI+ session ends.
using FontFamilyOwner = std::unique_ptr<Gdiplus::GpFontFamily, FontFamilyDeleter>;

// `face`, else `fallback`, else the system's generic sans serif, else the first
// installed family that has every Turkish letter. Systems without the named
// faces and without a generic sans serif exist (wine has neither "Segoe UI"
// nor a generic family), so the last step keeps text from vanishing there.
// Null only when no installed family can draw Turkish text.
FontFamilyOwner OpenFontFamily(const std::wstring& face, const std::wstring& fallback = L"Segoe UI");

// The family's name, empty for null.
std::wstring FontFamilyName(const Gdiplus::GpFontFamily* family);

}  // namespace dl
