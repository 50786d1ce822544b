/*
 * Draws the launcher scene with GDI+ flat API calls. RenderScene wraps the caller's pixel memory
 * in a premultiplied ARGB bitmap, clears it and scales the world transform, then calls DrawScene.
 * Everything below the transform works in design units. DrawScene paints in a fixed order:
 * background, progress bar, status and detail text, news panel, then buttons, each layer over the
 * earlier ones. DrawNews writes each drawn line's hit rectangle back into the view, which is why
 * the view is passed non-const.
 */
#include <algorithm>
#include <cstdio>

#include "ui/gdiplus_primitives.h"
#include "ui/scene_drawing.h"
#include "ui/scene_gdiplus.h"

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// Integer design coordinates as a float rectangle; scaling happens only in the world transform.
RectF4 Rect(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(cx), static_cast<float>(cy)};
}
RectF4 Rect(const ThemeRect& r) { return Rect(r.x, r.y, r.cx, r.cy); }

// Builds the fonts of the built-in fallback drawing, which are not taken from the theme.
FontSpec Font(const wchar_t* face, float size, uint32_t color, bool bold, int32_t align) {
  FontSpec font;
  font.face = face;
  font.size = size;
  font.color = color;
  font.bold = bold;
  font.align = align;
  return font;
}

// The fraction is truncated to a whole percent, and "%%" prints a literal percent sign before the
// number: 0.629 with "%%%d" gives "%62". The buffer holds 16 wide characters.
std::wstring Percentage(const wchar_t* format, double p) {
  wchar_t text[16];
  std::swprintf(text, 16, format, static_cast<int>(p * 100));
  return text;
}

// A shadow picture, if any, goes under everything. A background picture then covers the whole
// design area. Without one, a built-in rounded frame with a gradient and outline is drawn, plus
// the theme title at the top left.
void DrawBackground(Gdiplus::GpGraphics* g, const Theme& theme) {
  const RectF4 whole = Rect(0, 0, theme.width, theme.height);
  if (theme.backgroundShadow) DrawThemeImage(g, theme.backgroundShadow, whole);
  if (theme.background) {
    DrawThemeImage(g, theme.background, whole);
    return;
  }
  const float w = static_cast<float>(theme.width), h = static_cast<float>(theme.height);
  // Inset by half a unit so the outline falls on pixel centres rather than being cut at the edges.
  FillRoundedRect(g, {0.5f, 0.5f, w - 1, h - 1}, 10, 0xFF221E2C, 0xFF0C0C12, 0xFF78623C);
  // The label box leaves 140 units free at the right of the title.
  DrawLabel(g, theme.title, {24, 14, w - 140, 40}, Font(L"Segoe UI", 18, 0xFFE6C88C, true, 0), 0xFFE6C88C, true, false,
            VerticalAlign::Centre);
}

// Draws the track, then the fill for the clamped fraction, then either a percentage on the track
// or the status text line when the theme has one.
void DrawProgress(Gdiplus::GpGraphics* g, const Theme& theme, const ViewState& view) {
  const RectF4 track = Rect(theme.progressRect);
  if (theme.progressTrack)
    DrawThemeImage(g, theme.progressTrack, track);
  else
    FillRoundedRect(g, track, std::min(track.h * 0.5f, 4.0f), 0xD2101016, 0xD2101016, 0xFF5A503C);

  // Out-of-range progress is clamped: 1.7 draws full, −1 draws nothing.
  const double p = std::clamp(view.progress, 0.0, 1.0);
  const RectF4 fill = Rect(theme.progressFillRect);
  if (p > 0) {
    if (theme.progressFill) {
      // The fill picture is cropped to the fraction of its width rather than squeezed.
      DrawThemeImagePart(g, theme.progressFill, fill, static_cast<float>(p));
    } else {
      // The fallback bar is inset 2 units on every side. At small fractions the width can go
      // negative, e.g. 100 × 0.03 − 4 = −1, and then nothing is drawn.
      const RectF4 bar{fill.x + 2, fill.y + 2, fill.w * static_cast<float>(p) - 4, fill.h - 4};
      if (bar.w > 0) FillRoundedRect(g, bar, 0, 0xFFF6C45C, 0xFFC4781E, 0);
    }
  }
  const bool busy = view.state == WindowState::Busy;
  // The track percentage only shows while busy with some progress, and only for themes without a
  // status text line, which carries its own percentage instead.
  if (theme.showPercent && !theme.progressText && busy && p > 0)
    DrawLabel(g, Percentage(L"%%%d", p), track, Font(L"Segoe UI", 8.5f, 0xFFFFFFFF, true, 1), 0xFFFFFFFF, true, false,
              VerticalAlign::Centre);
  if (theme.progressText) {
    // One line at the font's own size: a long status is shortened and keeps the
    // percentage (the whole text is in the log); a smaller or wrapped text in
    // a thin bar would be unreadable.
    const RectF4 box = Rect(theme.progressTextRect);
    // Outside the busy state the status has no percentage suffix.
    const std::wstring percent = busy ? Percentage(L"  %%%d", p) : std::wstring();
    DrawOutlinedLabel(g, FitLabel(view.status, percent, box.w, theme.progressFont), box, theme.progressFont, false);
  }
}

// The status bar shows the status. The detail goes to its own bar, or, without one, into the
// status box, right-aligned.
void DrawTextLines(Gdiplus::GpGraphics* g, const Theme& theme, const ViewState& view) {
  const TextBar& status = theme.statusBar;
  if (status.present)
    DrawLabel(g, view.status, Rect(status.x, status.y, status.cx, status.cy), status.font, status.font.color, true,
              true, VerticalAlign::Centre);
  const TextBar& detail = theme.detailBar;
  if (detail.present) {
    DrawLabel(g, view.detail, Rect(detail.x, detail.y, detail.cx, detail.cy), detail.font, detail.font.color, true,
              false, VerticalAlign::Centre);
  } else if (!view.detail.empty() && status.present) {
    // Without a detail bar the detail shares the status box, on its right.
    FontSpec font = status.font;
    font.align = 2;
    // One point smaller than the status, but never below 7: 9 becomes 8, 7.5 becomes 7.
    font.size = std::max(font.size - 1, 7.0f);
    DrawLabel(g, view.detail, Rect(status.x, status.y, status.cx, status.cy), font, font.color, true, false,
              VerticalAlign::Centre);
  }
}

// Lines are 1.9 × the font size tall, starting 6 units below the panel top. Drawing stops at the
// first line that would pass the panel bottom. Lines not reached keep whatever hit rectangle they
// had before, so hit testing must not rely on them.
void DrawNews(Gdiplus::GpGraphics* g, const Theme& theme, ViewState& view) {
  if (!theme.newsEnabled || view.news.empty()) return;
  const RectF4 panel = Rect(theme.newsRect);
  if (theme.newsBackAlpha > 0) {
    // Black backing whose only colour is the theme's alpha.
    const uint32_t back = static_cast<uint32_t>(theme.newsBackAlpha) << 24;
    FillRoundedRect(g, panel, 6, back, back, 0);
  }
  const float lineHeight = theme.newsFont.size * 1.9f;
  float y = panel.y + 6;
  for (size_t i = 0; i < view.news.size(); ++i) {
    if (y + lineHeight > panel.y + panel.h) break;
    NewsItem& item = view.news[i];
    const RectF4 line{panel.x + 8, y, panel.w - 16, lineHeight};
    item.hitRect[0] = line.x;
    item.hitRect[1] = line.y;
    item.hitRect[2] = line.w;
    item.hitRect[3] = line.h;
    if (!item.url.empty()) {
      // Lines with a URL get a leading marker and link colours, brighter under the mouse.
      const uint32_t color = view.hoverNews == static_cast<int32_t>(i) ? 0xFFFFE696 : 0xFFF0C86E;
      DrawLabel(g, L"\u203A " + item.title, line, theme.newsFont, color, true, false, VerticalAlign::Centre);
    } else {
      DrawLabel(g, item.title, line, theme.newsFont, theme.newsFont.color, true, false, VerticalAlign::Centre);
    }
    y += lineHeight;
  }
}

// Slots 0 to 3 hold the normal, hover, pressed and disabled pictures. A pressed look needs the
// mouse over the button too. A missing picture falls back to another one with a brightness change,
// e.g. normal 0xFF3080C0 hovered at +0.1 becomes about 0xFF4999D9. With no normal or hover
// picture, a built-in gradient button is drawn.
void DrawButton(Gdiplus::GpGraphics* g, const ThemeButton& button, bool hover, bool pressed, bool enabled) {
  const ThemeImage* normal = button.images[0] ? &button.images[0] : nullptr;
  const ThemeImage* hovered = button.images[1] ? &button.images[1] : nullptr;
  const ThemeImage* down = button.images[2] ? &button.images[2] : nullptr;
  const ThemeImage* disabled = button.images[3] ? &button.images[3] : nullptr;
  const ThemeImage* picture = nullptr;
  bool greyscale = false;
  float brightness = 0;
  if (!enabled) {
    if (disabled != nullptr) {
      picture = disabled;
    } else {
      picture = normal != nullptr ? normal : hovered;
      greyscale = true;
      brightness = -0.22f;
    }
  } else if (!hover) {
    picture = normal != nullptr ? normal : hovered;
  } else if (pressed) {
    if (down != nullptr) {
      picture = down;
    } else {
      picture = hovered != nullptr ? hovered : normal;
      brightness = -0.12f;
    }
  } else if (hovered != nullptr) {
    picture = hovered;
  } else {
    picture = normal;
    brightness = 0.1f;
  }

  const RectF4 r = Rect(button.x, button.y, button.cx, button.cy);
  if (picture != nullptr) {
    DrawThemeImage(g, *picture, r, 1.0f, greyscale, brightness);
  } else {
    // Built-in gradient colours, replaced below for disabled, pressed and hovered buttons.
    uint32_t top = 0xFF5C3E78, bottom = 0xFF342046, outline = 0xFFC4A05A;
    if (!enabled) {
      top = 0xC846464C, bottom = 0xC82C2C32, outline = 0xFF646464;
    } else if (hover && pressed) {
      top = 0xFF3C2650, bottom = 0xFF281838;
    } else if (hover) {
      top = 0xFF7A569C, bottom = 0xFF462C5E;
    }
    // Half-unit inset keeps the outline whole; the corner radius is a third of the height, at most
    // 6 units.
    FillRoundedRect(g, {r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1}, std::min(r.h / 3, 6.0f), top, bottom, outline);
  }
  // Grey captions mark disabled buttons, except over a greyed picture.
  const bool greyCaption = !enabled && (picture == nullptr || picture == disabled);
  DrawLabel(g, button.caption, r, button.font, greyCaption ? 0xFF969696 : button.font.color, true, false,
            VerticalAlign::Centre);
}

}  // namespace

// Quality modes are set on every call because the graphics object belongs to the caller. Buttons
// come last, in theme order, so a later button covers an earlier one where they overlap.
void DrawScene(Gdiplus::GpGraphics* g, const Theme& theme, ViewState& view, bool drawBackground) {
  gp::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeAntiAlias);
  gp::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
  gp::GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintAntiAliasGridFit);
  gp::GdipSetCompositingQuality(g, Gdiplus::CompositingQualityHighQuality);

  if (drawBackground) DrawBackground(g, theme);
  if (theme.hasProgressBar) DrawProgress(g, theme, view);
  DrawTextLines(g, theme, view);
  DrawNews(g, theme, view);
  for (size_t i = 0; i < theme.buttons.size(); ++i) {
    if (!IsButtonVisible(theme, i, view)) continue;
    const int32_t index = static_cast<int32_t>(i);
    DrawButton(g, theme.buttons[i], view.hoverButton == index, view.pressedButton == index,
               IsButtonEnabled(theme, i, view));
  }
}

// `pixels` must hold width × height values. The row stride is width × 4 bytes with no padding.
bool RenderScene(const Theme& theme, ViewState& view, float scale, uint32_t* pixels, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  Gdiplus::GpBitmap* bitmap = nullptr;
  if (gp::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels),
                                    &bitmap) != Gdiplus::Ok)
    return false;
  Gdiplus::GpGraphics* g = nullptr;
  bool drawn = false;
  if (gp::GdipGetImageGraphicsContext(bitmap, &g) == Gdiplus::Ok && g != nullptr) {
    // Clearing to 0 makes the whole surface transparent, so nothing the buffer held before shows
    // through, even if parts stay undrawn.
    gp::GdipGraphicsClear(g, 0);
    // Prepending the scale lets all drawing code use design units; at 0.5, a 1600-unit width fills
    // 800 pixels.
    gp::GdipScaleWorldTransform(g, scale, scale, Gdiplus::MatrixOrderPrepend);
    DrawScene(g, theme, view, true);
    // A synchronous flush makes sure the caller's memory holds every drawing before the graphics
    // and bitmap are released.
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
    gp::GdipDeleteGraphics(g);
    drawn = true;
  }
  // Only the GDI+ wrapper is freed; the pixel memory stays the caller's.
  gp::GdipDisposeImage(bitmap);
  return drawn;
}

}  // namespace dl
