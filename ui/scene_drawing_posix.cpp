/*
 * Non-Windows builds have no drawing: RenderScene always fails.
 */
#include "ui/scene_drawing.h"

namespace dl {

bool RenderScene(const Theme&, ViewState&, float, uint32_t*, int32_t, int32_t) { return false; }

}  // namespace dl
