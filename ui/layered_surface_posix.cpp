/*
 * Linux build of the surface, which has no window to draw into: Impl is empty, Render and Present
 * fail, and every size, pixel and count query reports zero or null.
 */
#include "ui/layered_surface.h"

namespace dl {

struct LayeredSurface::Impl {};

LayeredSurface::LayeredSurface() = default;
LayeredSurface::~LayeredSurface() = default;
bool LayeredSurface::Render(const Theme&, ViewState&, float) { return false; }
bool LayeredSurface::Present(intptr_t) { return false; }
void LayeredSurface::DropCachedBackground() {}
void LayeredSurface::Release() {}
int32_t LayeredSurface::width() const { return 0; }
int32_t LayeredSurface::height() const { return 0; }
const uint32_t* LayeredSurface::pixels() const { return nullptr; }
int32_t LayeredSurface::backgroundBuilds() const { return 0; }

}  // namespace dl
