/*
 * Turns a text into GDI+ path outlines inside a box. AddTextLines checks its inputs and takes the
 * line height from the family's metrics. BreakLines then measures the text one line at a time on a
 * throwaway 1×1 bitmap, FitOnOneLine shortens the last line through UnhintedMeasure, and each line
 * is added at its own offset so the block sits centred. Every GDI+ object made here is held by a
 * unique_ptr with its matching delete, so early returns free it.
 */
#include "ui/text_path.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// Some GDI+ builds (wine's) add only the first line of a wrapped text to a
// path, and leave a block they should centre at the top of its box. So the
// lines are found by measuring and placed one by one, which comes out the same
// where GDI+ does it right.

template <typename T, auto Delete>
struct Deleter {
  void operator()(T* object) const {
    if (object != nullptr) Delete(object);
  }
};
Gdiplus::GpStatus DisposeImage(Gdiplus::GpBitmap* bitmap) { return gp::GdipDisposeImage(bitmap); }
using BitmapOwner = std::unique_ptr<Gdiplus::GpBitmap, Deleter<Gdiplus::GpBitmap, DisposeImage>>;
using GraphicsOwner = std::unique_ptr<Gdiplus::GpGraphics, Deleter<Gdiplus::GpGraphics, gp::GdipDeleteGraphics>>;
using FontOwner = std::unique_ptr<Gdiplus::GpFont, Deleter<Gdiplus::GpFont, gp::GdipDeleteFont>>;
using FormatOwner =
    std::unique_ptr<Gdiplus::GpStringFormat, Deleter<Gdiplus::GpStringFormat, gp::GdipDeleteStringFormat>>;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring TrimmedEnd(std::wstring text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// Null when GDI+ cannot create the format; any align other than 1 or 2 maps to near (left).
FormatOwner CreateFormat(INT flags, int32_t align, bool ellipsis) {
  Gdiplus::GpStringFormat* format = nullptr;
  if (gp::GdipCreateStringFormat(flags, LANG_NEUTRAL, &format) != Gdiplus::Ok) return nullptr;
  FormatOwner owner(format);
  gp::GdipSetStringFormatAlign(format, align == 1   ? Gdiplus::StringAlignmentCenter
                                       : align == 2 ? Gdiplus::StringAlignmentFar
                                                    : Gdiplus::StringAlignmentNear);
  gp::GdipSetStringFormatLineAlign(format, Gdiplus::StringAlignmentNear);
  gp::GdipSetStringFormatTrimming(format,
                                  ellipsis ? Gdiplus::StringTrimmingEllipsisCharacter : Gdiplus::StringTrimmingNone);
  return owner;
}

// The lines GDI+ wraps the text into at `width`, at most `maxLines`; the last
// keeps whatever is left. Measured without hinting, as path outlines are.
std::vector<std::wstring> BreakLines(const std::wstring& text, const Gdiplus::GpFontFamily* family, INT style, float em,
                                     float width, float lineHeight, int maxLines) {
  std::vector<std::wstring> lines;
  Gdiplus::GpBitmap* rawBitmap = nullptr;
  Gdiplus::GpGraphics* rawGraphics = nullptr;
  Gdiplus::GpFont* rawFont = nullptr;
  // One line needs no measuring, and any setup failure leaves the whole text as one line, which
  // the caller then shortens to fit.
  if (maxLines <= 1 ||
      gp::GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppPARGB, nullptr, &rawBitmap) != Gdiplus::Ok)
    return {text};
  const BitmapOwner bitmap(rawBitmap);
  if (gp::GdipGetImageGraphicsContext(bitmap.get(), &rawGraphics) != Gdiplus::Ok) return {text};
  const GraphicsOwner graphics(rawGraphics);
  if (gp::GdipCreateFont(family, em, style, Gdiplus::UnitPixel, &rawFont) != Gdiplus::Ok) return {text};
  const FontOwner font(rawFont);
  // LineLimit makes GDI+ lay out only lines that fit whole in the layout rectangle, which the
  // measuring below relies on.
  const FormatOwner format = CreateFormat(Gdiplus::StringFormatFlagsLineLimit, 0, false);
  if (!format) return {text};
  gp::GdipSetTextRenderingHint(graphics.get(), Gdiplus::TextRenderingHintAntiAlias);

  std::wstring rest = text;
  while (!rest.empty()) {
    if (static_cast<int>(lines.size()) == maxLines - 1) {
      lines.push_back(rest);
      break;
    }
    // Room for one whole line and part of the next: the whole line alone fits.
    const Gdiplus::RectF first(0, 0, width, lineHeight * 1.5f);
    Gdiplus::RectF bounds;
    // `fitted` counts the characters of that one line: with a line height of 20 the rectangle is
    // 30 high, so a second line (20 to 40) is left out.
    INT fitted = 0, filled = 0;
    if (gp::GdipMeasureString(graphics.get(), rest.c_str(), static_cast<INT>(rest.size()), font.get(), &first,
                              format.get(), &bounds, &fitted, &filled) != Gdiplus::Ok ||
        fitted <= 0 || fitted >= static_cast<INT>(rest.size())) {
      lines.push_back(rest);
      break;
    }
    // The cut line loses its trailing blanks, and the blanks after the cut are skipped so the next
    // line does not start with one.
    lines.push_back(TrimmedEnd(rest.substr(0, static_cast<size_t>(fitted))));
    size_t next = static_cast<size_t>(fitted);
    while (next < rest.size() && IsBlank(rest[next])) ++next;
    rest.erase(0, next);
  }
  return lines;
}

struct Measurer {
  BitmapOwner bitmap;
  GraphicsOwner graphics;
  FontOwner font;
  FormatOwner format;
};

}  // namespace

MeasureText UnhintedMeasure(const Gdiplus::GpFontFamily* family, INT style, float em) {
  // Shared ownership ties the bitmap, graphics, font and format to the returned function's copies;
  // they are freed with the last copy.
  auto m = std::make_shared<Measurer>();
  Gdiplus::GpBitmap* rawBitmap = nullptr;
  Gdiplus::GpGraphics* rawGraphics = nullptr;
  Gdiplus::GpFont* rawFont = nullptr;
  if (family == nullptr || em <= 0 ||
      gp::GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppPARGB, nullptr, &rawBitmap) != Gdiplus::Ok)
    return [](std::wstring_view) { return 0.0f; };
  m->bitmap.reset(rawBitmap);
  if (gp::GdipGetImageGraphicsContext(rawBitmap, &rawGraphics) != Gdiplus::Ok)
    return [](std::wstring_view) { return 0.0f; };
  m->graphics.reset(rawGraphics);
  if (gp::GdipCreateFont(family, em, style, Gdiplus::UnitPixel, &rawFont) != Gdiplus::Ok)
    return [](std::wstring_view) { return 0.0f; };
  m->font.reset(rawFont);
  m->format = CreateFormat(Gdiplus::StringFormatFlagsNoWrap, 0, false);
  if (!m->format) return [](std::wstring_view) { return 0.0f; };
  gp::GdipSetTextRenderingHint(rawGraphics, Gdiplus::TextRenderingHintAntiAlias);
  // `em` is captured by value for the layout height; the rectangle is 1e6 wide so its width does
  // not limit the measured line.
  return [m, em](std::wstring_view text) {
    if (text.empty()) return 0.0f;
    const Gdiplus::RectF layout(0, 0, 1e6f, em * 4);
    Gdiplus::RectF bounds;
    if (gp::GdipMeasureString(m->graphics.get(), text.data(), static_cast<INT>(text.size()), m->font.get(), &layout,
                              m->format.get(), &bounds, nullptr, nullptr) != Gdiplus::Ok)
      return 0.0f;
    return bounds.Width;
  };
}

bool AddTextLines(Gdiplus::GpPath* path, const std::wstring& text, const Gdiplus::GpFontFamily* family, INT style,
                  float em, const RectF4& box, int32_t align, bool wrap) {
  UINT16 emHeight = 0, spacing = 0;
  if (path == nullptr || text.empty() || family == nullptr || em <= 0 ||
      gp::GdipGetEmHeight(family, style, &emHeight) != Gdiplus::Ok ||
      gp::GdipGetLineSpacing(family, style, &spacing) != Gdiplus::Ok || emHeight == 0 || spacing == 0)
    return false;
  // Worked: at em 16 with line spacing 2560 and em height 2048 design units, a line is 16 × 2560 /
  // 2048 = 20 units.
  const float lineHeight = em * spacing / emHeight;
  // A 70-high box holds 70 / 20 = 3.5, truncated to 3 lines; a box lower than one line still gets
  // 1. Unwrapped text always takes one line.
  const int maxLines = wrap ? std::max(1, static_cast<int>(box.h / lineHeight)) : 1;
  std::vector<std::wstring> lines = BreakLines(text, family, style, em, box.w, lineHeight, maxLines);
  // Measured lines fit; the last may hold what is left over, or be one line too
  // wide for the box.
  lines.back() = FitOnOneLine(lines.back(), L"", box.w, UnhintedMeasure(family, style, em));

  // The block is centred: three 20-high lines in a 70-high box start 5 below its top; a single
  // line in a 12-high box starts 4 above it.
  const float top = box.y + (box.h - lineHeight * static_cast<float>(lines.size())) / 2;
  bool added = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const FormatOwner format = CreateFormat(Gdiplus::StringFormatFlagsNoWrap, align, false);
    const Gdiplus::RectF rect(box.x, top + lineHeight * static_cast<float>(i), box.w, lineHeight * 2);
    // True as soon as any line lands in the path; a failing line does not stop the others.
    if (format && gp::GdipAddPathString(path, lines[i].c_str(), static_cast<INT>(lines[i].size()), family, style, em,
                                        &rect, format.get()) == Gdiplus::Ok)
      added = true;
  }
  return added;
}

}  // namespace dl
