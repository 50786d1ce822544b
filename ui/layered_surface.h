// The window's drawing surface: a 32-bit top-down DIB section of the window's
// pixel size in a memory device context, rendered with the scene and handed to
// the layered window with per-pixel alpha. The background, the largest
// picture, is scaled once into a cache and copied per frame. Windows only;
// owned and used by the window thread.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/theme.h"
#include "ui/view_state.h"

namespace dl {

class LayeredSurface {
 public:
  LayeredSurface();
  ~LayeredSurface();
  LayeredSurface(const LayeredSurface&) = delete;
  LayeredSurface& operator=(const LayeredSurface&) = delete;

  // Draws the scene at `scale` on a surface of the theme's size × scale
  // (made anew when that size changes). A theme without a background, or with
  // a background shadow, is drawn in full; otherwise the cached scaled
  // background is copied in and the rest drawn over it. False when the
  // surface cannot be created.
  bool Render(const Theme& theme, ViewState& view, float scale);

  // Shows the last rendering in the layered window `window` (an HWND) at the
  // window's current top-left corner. False without a surface or a window.
  bool Present(intptr_t window);

  // Forgets the scaled background (a new theme was loaded).
  void DropCachedBackground();

  // Frees the surface and the cached background.
  void Release();

  int32_t width() const;
  int32_t height() const;
  const uint32_t* pixels() const;    // premultiplied ARGB, top-down; nullptr without a surface
  int32_t backgroundBuilds() const;  // how often the background was scaled anew

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dl
