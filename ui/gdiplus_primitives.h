// Windows only: the drawing primitives the scene is made of, on GDI+ (flat
// API). Every function takes the caller's graphics object and releases what it
// creates; failures draw nothing. Rectangles are x, y, width, height in the
// graphics' current units.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <cstdint>
#include <string>

#include <gdiplus.h>

#include "ui/theme.h"

namespace dl {

struct RectF4 {
  float x = 0, y = 0, w = 0, h = 0;
};

// Four quarter arcs (top-left, top-right, bottom-right, bottom-left) closed
// into one figure; a plain rectangle for a radius of 0 or less.
void AddRoundedRect(Gdiplus::GpPath* path, const RectF4& r, float radius);

// A rounded rectangle filled with a vertical gradient from `top` at its upper
// edge to `bottom` at its lower edge, outlined with a 1-unit pen unless
// `outline` is 0.
void FillRoundedRect(Gdiplus::GpGraphics* g, const RectF4& r, float radius, uint32_t top, uint32_t bottom,
                     uint32_t outline);

// The picture stretched into `dest` (nearest neighbour when it is drawn at its
// own size, high-quality bicubic otherwise), through a colour matrix when the
// alpha factor is below 1, in greyscale or with a brightness shift.
void DrawThemeImage(Gdiplus::GpGraphics* g, const ThemeImage& image, const RectF4& dest, float alpha = 1.0f,
                    bool greyscale = false, float brightness = 0.0f);

// The left `fraction` of the picture (cropped, not squeezed) into `dest`.
void DrawThemeImagePart(Gdiplus::GpGraphics* g, const ThemeImage& image, const RectF4& dest, float fraction);

enum class VerticalAlign { Centre, Bottom };

// `text` + `suffix` shortened with an ellipsis to one line of `width` in the
// font (FitOnOneLine), measured as labels and outlines are drawn, with a
// little room left for the hinting of small sizes.
std::wstring FitLabel(const std::wstring& text, const std::wstring& suffix, float width, const FontSpec& font);

// One text in a box: the font's face (else a fallback, see OpenFontFamily),
// size in points of 1/72 of 96 units (the design's pixels, so the text keeps
// its size to the art at any DPI), weight, colour and alignment; one line
// shortened by FitLabel unless `wrap`; with `shadow` first in black, offset by one unit.
// `color` replaces the font's colour.
void DrawLabel(Gdiplus::GpGraphics* g, const std::wstring& text, const RectF4& box, const FontSpec& font,
               uint32_t color, bool shadow, bool wrap, VerticalAlign align);

// The text as an outline path: dark rounded outline under the font colour.
void DrawOutlinedLabel(Gdiplus::GpGraphics* g, const std::wstring& text, const RectF4& box, const FontSpec& font,
                       bool wrap);

}  // namespace dl
