// Windows only: a text laid out line by line into a GDI+ path, for labels drawn
// as outlines. GDI+ must be started; the caller owns every object passed in.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <cstdint>
#include <string>

#include <gdiplus.h>

#include "ui/gdiplus_primitives.h"
#include "ui/text_fit.h"

namespace dl {

// Widths of texts in the family at `em` world units per em, one line, measured
// without hinting as path outlines are (and as labels are at any scale, give
// or take the hinting). The function owns what it measures with; 0 for every
// text when GDI+ cannot measure.
MeasureText UnhintedMeasure(const Gdiplus::GpFontFamily* family, INT style, float em);

// Adds `text` to `path` in `box` (world units) with the family at `em` world
// units per em: broken where GDI+ breaks it (one line unless `wrap`), as many
// whole lines as the box holds, the last shortened with an ellipsis to fit the
// box's width (FitOnOneLine) when text is left over or it is too wide, the block centred in the box, each line aligned
// by `align` (0 left, 1 centre, 2 right). False when nothing was added.
bool AddTextLines(Gdiplus::GpPath* path, const std::wstring& text, const Gdiplus::GpFontFamily* family, INT style,
                  float em, const RectF4& box, int32_t align, bool wrap);

}  // namespace dl
