// The launcher's scene drawn into memory: background, progress bar, text
// lines, news panel and buttons, in design units scaled by `scale`. Used by the
// window (on its surface) and the preview (into a picture file). Windows draws
// with GDI+, which a GdiplusSession must have started; Linux has no drawing.
// Window thread only (the news hit rectangles of `view` are written).
#pragma once

#include <cstdint>

#include "ui/theme.h"
#include "ui/view_state.h"

namespace dl {

// Clears `pixels` (width × height premultiplied ARGB, top-down, no row
// padding; the caller's memory) to transparent and draws the whole scene,
// background included, at `scale` pixels per design unit. False when nothing
// could be drawn.
bool RenderScene(const Theme& theme, ViewState& view, float scale, uint32_t* pixels, int32_t width, int32_t height);

}  // namespace dl
