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

namespace dl {

// Adds `text` to `path` in `box` (world units) with the family at `em` world
// units per em: broken where GDI+ breaks it (one line unless `wrap`), as many
// whole lines as the box holds with an ellipsis ending the last when text is
// left over, the block centred in the box, each line aligned by `align`
// (0 left, 1 centre, 2 right). False when nothing was added.
bool AddTextLines(Gdiplus::GpPath* path, const std::wstring& text, const Gdiplus::GpFontFamily* family,
                  INT style, float em, const RectF4& box, int32_t align, bool wrap);

}  // namespace dl
