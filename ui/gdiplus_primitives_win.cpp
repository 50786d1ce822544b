/*
 * Draws the scene primitives with the GDI+ flat API. Each function wraps what it creates in a
 * GpOwner, so every early return releases it, and then fills, strokes or draws into the caller's
 * graphics object. Pictures are drawn through a temporary bitmap over the ThemeImage's own pixels,
 * and a colour matrix is used only when alpha, greyscale or brightness changes them. Text opens
 * its family through OpenFontFamily on every call. Single-line labels are cut to width by
 * FitLabel, sized by EmOf in pixels, and laid out by CreateFormat; outlined labels become a path
 * from AddTextLines that is stroked and then filled.
 */
#include "ui/gdiplus_primitives.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/font_family.h"
#include "ui/text_path.h"

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;
using Gdiplus::GpStatus;

// Owners of GDI+ objects, released with their deleter (any calling
// convention: the flat API is stdcall on 32-bit Windows).
template <typename T, auto Delete>
struct GpDeleter {
  // The null check makes the owner of a failed creation release nothing.
  void operator()(T* object) const {
    if (object != nullptr) Delete(object);
  }
};
template <typename T, auto Delete>
using GpOwner = std::unique_ptr<T, GpDeleter<T, Delete>>;

// Plain functions taking the owned type, usable as the owners' deleter arguments; DeleteImage
// passes the GpBitmap on to GdipDisposeImage.
GpStatus DeleteImage(Gdiplus::GpBitmap* bitmap) { return gp::GdipDisposeImage(bitmap); }
GpStatus DeleteBrush(Gdiplus::GpBrush* brush) { return gp::GdipDeleteBrush(brush); }

using PathOwner = GpOwner<Gdiplus::GpPath, gp::GdipDeletePath>;
using BrushOwner = GpOwner<Gdiplus::GpBrush, DeleteBrush>;
using PenOwner = GpOwner<Gdiplus::GpPen, gp::GdipDeletePen>;
using BitmapOwner = GpOwner<Gdiplus::GpBitmap, DeleteImage>;
using FontOwner = GpOwner<Gdiplus::GpFont, gp::GdipDeleteFont>;
using FormatOwner = GpOwner<Gdiplus::GpStringFormat, gp::GdipDeleteStringFormat>;
using AttributesOwner = GpOwner<Gdiplus::GpImageAttributes, gp::GdipDisposeImageAttributes>;

// A GDI+ view of the picture's own pixels; GDI+ only reads them while drawing.
BitmapOwner WrapImage(const ThemeImage& image) {
  Gdiplus::GpBitmap* bitmap = nullptr;
  // The pixels are read as premultiplied ARGB at 4 bytes per pixel. The bitmap borrows the
  // picture's memory, so it must be released before the picture goes away; the callers drop it
  // within the same draw.
  if (image.empty() || gp::GdipCreateBitmapFromScan0(
                           image.width(), image.height(), image.width() * 4, PixelFormat32bppPARGB,
                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels())), &bitmap) != Gdiplus::Ok)
    return nullptr;
  return BitmapOwner(bitmap);
}

BrushOwner SolidBrush(uint32_t color) {
  Gdiplus::GpSolidFill* brush = nullptr;
  // If creation fails the brush stays null and the owner is empty; callers check it before use.
  gp::GdipCreateSolidFill(color, &brush);
  return BrushOwner(brush);
}

BrushOwner VerticalGradient(const RectF4& r, uint32_t top, uint32_t bottom) {
  // A zero or negative height would leave the gradient rectangle degenerate, so it is raised to
  // 0.01 for the brush to be built.
  const Gdiplus::RectF rect(r.x, r.y, r.w, std::max(r.h, 0.01f));
  Gdiplus::GpLineGradient* brush = nullptr;
  // Flipped tiling keeps the colour at the edges instead of wrapping round.
  gp::GdipCreateLineBrushFromRect(&rect, top, bottom, Gdiplus::LinearGradientModeVertical, Gdiplus::WrapModeTileFlipXY,
                                  &brush);
  // Null when GDI+ could not make the brush.
  return BrushOwner(brush);
}

// A font's size in world units: its points at 96 units to the inch.
float EmOf(const FontSpec& font) { return font.size * 96.0f / 72.0f; }

FormatOwner CreateFormat(int32_t align, VerticalAlign vertical, bool wrap) {
  Gdiplus::GpStringFormat* format = nullptr;
  // Without wrap, text stays on one line.
  if (gp::GdipCreateStringFormat(wrap ? 0 : Gdiplus::StringFormatFlagsNoWrap, LANG_NEUTRAL, &format) != Gdiplus::Ok)
    return nullptr;
  // Align 1 is centre, 2 is far (right in left-to-right text), and any other value is near.
  const Gdiplus::StringAlignment horizontal = align == 1   ? Gdiplus::StringAlignmentCenter
                                              : align == 2 ? Gdiplus::StringAlignmentFar
                                                           : Gdiplus::StringAlignmentNear;
  gp::GdipSetStringFormatAlign(format, horizontal);
  gp::GdipSetStringFormatLineAlign(
      format, vertical == VerticalAlign::Bottom ? Gdiplus::StringAlignmentFar : Gdiplus::StringAlignmentCenter);
  // If the text still overflows the box, GDI+ ends it with an ellipsis character; this backs up
  // FitLabel.
  gp::GdipSetStringFormatTrimming(format, Gdiplus::StringTrimmingEllipsisCharacter);
  return FormatOwner(format);
}

}  // namespace

void AddRoundedRect(Gdiplus::GpPath* path, const RectF4& r, float radius) {
  // A radius of zero or less gives square corners.
  if (radius <= 0) {
    gp::GdipAddPathRectangle(path, r.x, r.y, r.w, r.h);
    return;
  }
  // Each corner arc lies in a square twice the radius across; radius 8 gives 16 x 16 corner
  // squares. Closing the figure adds the straight edges between the arcs.
  const float d = radius * 2;
  gp::GdipAddPathArc(path, r.x, r.y, d, d, 180, 90);
  gp::GdipAddPathArc(path, r.x + r.w - d, r.y, d, d, 270, 90);
  gp::GdipAddPathArc(path, r.x + r.w - d, r.y + r.h - d, d, d, 0, 90);
  gp::GdipAddPathArc(path, r.x, r.y + r.h - d, d, d, 90, 90);
  gp::GdipClosePathFigure(path);
}

void FillRoundedRect(Gdiplus::GpGraphics* g, const RectF4& r, float radius, uint32_t top, uint32_t bottom,
                     uint32_t outline) {
  Gdiplus::GpPath* raw = nullptr;
  if (gp::GdipCreatePath(Gdiplus::FillModeAlternate, &raw) != Gdiplus::Ok) return;
  PathOwner path(raw);
  AddRoundedRect(path.get(), r, radius);
  // Equal colours give a solid brush instead of a gradient that does not change.
  const BrushOwner brush = top == bottom ? SolidBrush(top) : VerticalGradient(r, top, bottom);
  if (brush) gp::GdipFillPath(g, brush.get(), path.get());
  if (outline != 0) {
    Gdiplus::GpPen* pen = nullptr;
    // The 1-unit pen is in world units, so it scales with the graphics' transform.
    if (gp::GdipCreatePen1(outline, 1.0f, Gdiplus::UnitWorld, &pen) == Gdiplus::Ok) {
      PenOwner owner(pen);
      gp::GdipDrawPath(g, pen, path.get());
    }
  }
}

void DrawThemeImage(Gdiplus::GpGraphics* g, const ThemeImage& image, const RectF4& dest, float alpha, bool greyscale,
                    float brightness) {
  const BitmapOwner bitmap = WrapImage(image);
  if (!bitmap) return;
  const float iw = static_cast<float>(image.width()), ih = static_cast<float>(image.height());
  // Within half a unit counts as the picture's own size: a 100 x 50 picture into 100.3 x 49.6
  // keeps sharp pixels with nearest neighbour.
  const bool ownSize = std::fabs(dest.w - iw) < 0.5f && std::fabs(dest.h - ih) < 0.5f;
  gp::GdipSetInterpolationMode(
      g, ownSize ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeHighQualityBicubic);
  // An unchanged picture is drawn without image attributes.
  if (alpha >= 0.999f && !greyscale && brightness == 0.0f) {
    gp::GdipDrawImageRectRect(g, bitmap.get(), dest.x, dest.y, dest.w, dest.h, 0, 0, iw, ih, Gdiplus::UnitPixel,
                              nullptr, nullptr, nullptr);
    return;
  }
  Gdiplus::ColorMatrix m = {};
  // Identity first, so each channel passes through unless it is set below.
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1.0f;
  if (greyscale) {
    // GDI+ multiplies the row [r g b a 1] by the matrix, so each output colour channel becomes
    // 0.299 r + 0.587 g + 0.114 b.
    for (int column = 0; column < 3; ++column) {
      m.m[0][column] = 0.299f;
      m.m[1][column] = 0.587f;
      m.m[2][column] = 0.114f;
    }
  }
  // The alpha factor scales each pixel's alpha; 0.5 halves it.
  m.m[3][3] = alpha;
  // Row 4 adds the brightness to each colour channel on a 0-1 scale; 0.2 adds about 51 of 255.
  for (int column = 0; column < 3; ++column) m.m[4][column] = brightness;
  Gdiplus::GpImageAttributes* raw = nullptr;
  if (gp::GdipCreateImageAttributes(&raw) != Gdiplus::Ok) return;
  AttributesOwner attributes(raw);
  gp::GdipSetImageAttributesColorMatrix(attributes.get(), Gdiplus::ColorAdjustTypeDefault, TRUE, &m, nullptr,
                                        Gdiplus::ColorMatrixFlagsDefault);
  // The source is the whole picture, in pixels.
  gp::GdipDrawImageRectRect(g, bitmap.get(), dest.x, dest.y, dest.w, dest.h, 0, 0, iw, ih, Gdiplus::UnitPixel,
                            attributes.get(), nullptr, nullptr);
}

void DrawThemeImagePart(Gdiplus::GpGraphics* g, const ThemeImage& image, const RectF4& dest, float fraction) {
  const BitmapOwner bitmap = WrapImage(image);
  if (!bitmap) return;
  gp::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeHighQualityBicubic);
  // A fraction of 0.5 takes the left half of the source and puts it into the left half of dest at
  // the same scale, so the picture is cropped rather than squeezed.
  gp::GdipDrawImageRectRect(g, bitmap.get(), dest.x, dest.y, dest.w * fraction, dest.h, 0, 0,
                            static_cast<float>(image.width()) * fraction, static_cast<float>(image.height()),
                            Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}

std::wstring FitLabel(const std::wstring& text, const std::wstring& suffix, float width, const FontSpec& font) {
  // The face is opened with the default "Segoe UI" fallback.
  const FontFamilyOwner family = OpenFontFamily(font.face);
  // Without any family the text comes back uncut.
  if (!family) return text + suffix;
  const INT style = font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular;
  // 2% of the width is kept free, so a 200-unit box fits text to 196, measured unhinted at the em
  // size.
  return FitOnOneLine(text, suffix, width * 0.98f, UnhintedMeasure(family.get(), style, EmOf(font)));
}

void DrawLabel(Gdiplus::GpGraphics* g, const std::wstring& fullText, const RectF4& box, const FontSpec& font,
               uint32_t color, bool shadow, bool wrap, VerticalAlign align) {
  if (fullText.empty()) return;
  const FontFamilyOwner family = OpenFontFamily(font.face);
  if (!family) return;
  // Wrapped text is left whole; single-line text is cut to the box width.
  const std::wstring text = wrap ? fullText : FitLabel(fullText, L"", box.w, font);
  // A fit that leaves nothing draws nothing.
  if (text.empty()) return;
  // Pixels, not points: a point follows the surface's DPI, which would grow the
  // text against the art on a high-DPI screen; the scale already holds the DPI.
  Gdiplus::GpFont* rawFont = nullptr;
  if (gp::GdipCreateFont(family.get(), EmOf(font), font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular,
                         Gdiplus::UnitPixel, &rawFont) != Gdiplus::Ok)
    return;
  const FontOwner gpFont(rawFont);
  // A font marked bottomLine is always aligned to the bottom, whatever align the caller passed.
  const FormatOwner format = CreateFormat(font.align, font.bottomLine ? VerticalAlign::Bottom : align, wrap);
  if (!format) return;
  if (shadow) {
    // The shadow takes the text's alpha capped at 200, and no colour: an opaque text gives a
    // 200-alpha black shadow, and a text at alpha 128 gives a shadow at 128.
    const uint32_t alpha = std::min<uint32_t>(color >> 24, 200);
    const BrushOwner black = SolidBrush(alpha << 24);
    // The shadow is drawn first, so the text lands on top of it.
    const Gdiplus::RectF offset(box.x + 1, box.y + 1, box.w, box.h);
    if (black) gp::GdipDrawString(g, text.c_str(), -1, gpFont.get(), &offset, format.get(), black.get());
  }
  const BrushOwner brush = SolidBrush(color);
  const Gdiplus::RectF rect(box.x, box.y, box.w, box.h);
  if (brush) gp::GdipDrawString(g, text.c_str(), -1, gpFont.get(), &rect, format.get(), brush.get());
}

void DrawOutlinedLabel(Gdiplus::GpGraphics* g, const std::wstring& text, const RectF4& box, const FontSpec& font,
                       bool wrap) {
  if (text.empty()) return;
  const FontFamilyOwner family = OpenFontFamily(font.face);
  if (!family) return;
  Gdiplus::GpPath* raw = nullptr;
  // Winding fill lets overlapping glyph contours fill without holes.
  if (gp::GdipCreatePath(Gdiplus::FillModeWinding, &raw) != Gdiplus::Ok) return;
  const PathOwner path(raw);
  const float em = EmOf(font);
  // If the text yields no path, nothing is drawn.
  if (!AddTextLines(path.get(), text, family.get(), font.bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular, em,
                    box, font.align, wrap))
    return;
  Gdiplus::GpPen* pen = nullptr;
  // The pen is 20% of the em, with a floor of 2. A 24-point font has an em of 32 and a pen of 6.4;
  // a 6-point font has an em of 8 and gets a pen of 2.
  if (gp::GdipCreatePen1(0xDC140C04, std::max(em * 0.2f, 2.0f), Gdiplus::UnitWorld, &pen) == Gdiplus::Ok) {
    const PenOwner owner(pen);
    // Round joins keep the thick stroke from forming spikes at the glyphs' sharp corners.
    gp::GdipSetPenLineJoin(pen, Gdiplus::LineJoinRound);
    gp::GdipDrawPath(g, pen, path.get());
  }
  // The fill comes after the stroke and covers its inner half, so only the outer part of the
  // outline shows.
  const BrushOwner brush = SolidBrush(font.color);
  if (brush) gp::GdipFillPath(g, brush.get(), path.get());
}

}  // namespace dl
