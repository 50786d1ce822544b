// Windows only: the scene drawn on a GDI+ graphics object the caller owns,
// for the window surface with its cached background. See scene_drawing.h.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "ui/theme.h"
#include "ui/view_state.h"

namespace dl {

// Sets the quality modes and draws in the graphics' current world transform
// (design units); `drawBackground` false leaves the background to the caller.
void DrawScene(Gdiplus::GpGraphics* graphics, const Theme& theme, ViewState& view, bool drawBackground);

}  // namespace dl
