/*
 * Renders the scene into a DIB section selected into a memory DC and hands that DC to
 * UpdateLayeredWindow. Render makes the section again whenever the window's pixel size changes,
 * wraps its memory in a GDI+ bitmap for each frame, and either copies in the cached scaled
 * background or clears and draws everything. The cache is keyed by the source picture and the
 * surface size, so a new theme, a new scale or DropCachedBackground each lead to one rebuild,
 * counted in builds. Present needs a prior successful Render, since it shows whatever the section
 * holds.
 */
#include "ui/layered_surface.h"

#include <algorithm>
#include <vector>

#include "ui/scene_gdiplus.h"
#include "ui/window_scale.h"

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// The background stretched to w × h with the high-quality modes; edge pixels
// come from flipped tiling, so the border does not fade into transparency.
ThemeImage ScaleBackground(const ThemeImage& source, int32_t w, int32_t h) {
  // Zero-filled, so pixels the drawing does not reach stay fully transparent.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  Gdiplus::GpBitmap* target = nullptr;
  Gdiplus::GpBitmap* picture = nullptr;
  Gdiplus::GpGraphics* g = nullptr;
  Gdiplus::GpImageAttributes* attributes = nullptr;
  // The && chain stops at the first failing step; whatever was created before it is freed below,
  // and the pointers left null are skipped.
  bool ok = gp::GdipCreateBitmapFromScan0(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()),
                                          &target) == Gdiplus::Ok &&
            gp::GdipCreateBitmapFromScan0(source.width(), source.height(), source.width() * 4, PixelFormat32bppPARGB,
                                          reinterpret_cast<BYTE*>(const_cast<uint32_t*>(source.pixels())),
                                          &picture) == Gdiplus::Ok &&
            gp::GdipGetImageGraphicsContext(target, &g) == Gdiplus::Ok &&
            gp::GdipCreateImageAttributes(&attributes) == Gdiplus::Ok;
  if (ok) {
    // Flipped tiling makes the bicubic filter sample mirrored pixels past the picture's edge
    // instead of transparent ones.
    gp::GdipSetImageAttributesWrapMode(attributes, Gdiplus::WrapModeTileFlipXY, 0, FALSE);
    gp::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeHighQualityBicubic);
    gp::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHighQuality);
    gp::GdipSetCompositingQuality(g, Gdiplus::CompositingQualityHighQuality);
    // The whole source rectangle is stretched onto the whole target, so the aspect ratio follows w
    // × h, not the picture.
    ok = gp::GdipDrawImageRectRectI(g, picture, 0, 0, w, h, 0, 0, source.width(), source.height(), Gdiplus::UnitPixel,
                                    attributes, nullptr, nullptr) == Gdiplus::Ok;
    gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  }
  // Cleanup runs on success and failure alike, graphics before the bitmaps it draws on.
  if (attributes != nullptr) gp::GdipDisposeImageAttributes(attributes);
  if (g != nullptr) gp::GdipDeleteGraphics(g);
  if (picture != nullptr) gp::GdipDisposeImage(picture);
  if (target != nullptr) gp::GdipDisposeImage(target);
  // On failure the zeroed buffer is discarded and an empty picture returned, which Render treats
  // as having no cache.
  return ok ? ThemeImage::FromPixels(w, h, std::move(pixels)) : ThemeImage();
}

}  // namespace

struct LayeredSurface::Impl {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  // The bitmap the DC held before the section was selected; it is put back before the DC is
  // deleted.
  HGDIOBJ previous = nullptr;
  // Points into the section's memory, valid only while section exists; the GDI+ bitmap in Render
  // and pixels() both use it.
  uint32_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ThemeImage cache;        // the background scaled to width × height
  // Compared with SameAs against the theme's background to tell whether the cache still matches.
  ThemeImage cacheSource;  // the picture it was made from
  // Counts every scaling attempt, failed ones included, which lets tests see when the cache was
  // rebuilt.
  int32_t builds = 0;

  // Deselecting the section before DeleteDC and deleting the section afterwards keeps it from
  // being deleted while still selected. The cache is cleared too, so every new surface scales its
  // background afresh.
  void ReleaseAll() {
    cache = ThemeImage();
    cacheSource = ThemeImage();
    if (dc != nullptr) {
      if (previous != nullptr) SelectObject(dc, previous);
      DeleteDC(dc);
    }
    if (section != nullptr) DeleteObject(section);
    dc = nullptr;
    section = nullptr;
    previous = nullptr;
    bits = nullptr;
    width = height = 0;
  }

  // Starts from ReleaseAll, so a failure leaves no surface at all rather than a half-made one, and
  // bits stays null.
  bool Create(int32_t w, int32_t h) {
    ReleaseAll();
    // The screen DC is only needed as the model for the compatible memory DC and is released at
    // once.
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (dc == nullptr) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A negative height makes row 0 the top row, matching the top-down layout GDI+ and pixels()
    // expect.
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* memory = nullptr;
    section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (section == nullptr || memory == nullptr) {
      ReleaseAll();
      return false;
    }
    previous = SelectObject(dc, section);
    bits = static_cast<uint32_t*>(memory);
    width = w;
    height = h;
    return true;
  }
};

LayeredSurface::LayeredSurface() : impl_(std::make_unique<Impl>()) {}
// Frees the GDI objects explicitly, since Impl has no destructor of its own for them.
LayeredSurface::~LayeredSurface() { impl_->ReleaseAll(); }

bool LayeredSurface::Render(const Theme& theme, ViewState& view, float scale) {
  Impl& s = *impl_;
  // E.g. a 1600 × 945 theme at scale 0.5 gives 800 × 473, so a scale change alone can force a new
  // surface.
  const PixelSize size = WindowPixelSize(theme, scale);
  if (size.width <= 0 || size.height <= 0) return false;
  if (s.bits == nullptr || s.width != size.width || s.height != size.height) {
    if (!s.Create(size.width, size.height)) return false;
  }
  GdiFlush();  // GDI may still be writing to the section

  Gdiplus::GpBitmap* bitmap = nullptr;
  // The bitmap draws straight into the section's memory; nothing is copied back afterwards.
  if (gp::GdipCreateBitmapFromScan0(s.width, s.height, s.width * 4, PixelFormat32bppPARGB,
                                    reinterpret_cast<BYTE*>(s.bits), &bitmap) != Gdiplus::Ok)
    return false;
  Gdiplus::GpGraphics* g = nullptr;
  if (gp::GdipGetImageGraphicsContext(bitmap, &g) != Gdiplus::Ok || g == nullptr) {
    gp::GdipDisposeImage(bitmap);
    return false;
  }

  bool drawBackground = true;
  // With a shadow the background is left to DrawScene, which is asked to draw it together with the
  // shadow instead of using the cache.
  if (theme.background && !theme.backgroundShadow) {
    // Rebuilt when there is no cache, when the theme's picture differs from the one cached, or
    // when the surface size changed; going from scale 0.5 to 0.4 turns 800 wide into 640 and
    // rebuilds.
    if (!s.cache || !s.cacheSource.SameAs(theme.background) || s.cache.width() != s.width ||
        s.cache.height() != s.height) {
      // A failed scale leaves the cache empty while cacheSource is set, so the next Render tries
      // again and counts another build.
      s.cache = ScaleBackground(theme.background, s.width, s.height);
      s.cacheSource = theme.background;
      ++s.builds;
    }
    // Without a cache the frame falls back to clearing and drawing the background as part of the
    // scene.
    if (s.cache) {
      // A straight copy, alpha included: the surface needs no clearing.
      std::copy(s.cache.pixels(), s.cache.pixels() + static_cast<size_t>(s.width) * s.height, s.bits);
      drawBackground = false;
    }
  }
  // Clears to transparent black so that pixels the scene leaves untouched stay see-through in the
  // layered window.
  if (drawBackground) gp::GdipGraphicsClear(g, 0);

  // Scene coordinates are in theme units; prepending the scale maps them onto the surface's
  // pixels.
  gp::GdipScaleWorldTransform(g, scale, scale, Gdiplus::MatrixOrderPrepend);
  DrawScene(g, theme, view, drawBackground);
  // Flushing before deleting the graphics makes sure every drawing call has reached the section
  // before Present reads it.
  gp::GdipFlush(g, Gdiplus::FlushIntentionSync);
  gp::GdipDeleteGraphics(g);
  gp::GdipDisposeImage(bitmap);
  return true;
}

// The window keeps its place on screen; only its contents and size are taken from the surface.
bool LayeredSurface::Present(intptr_t window) {
  Impl& s = *impl_;
  HWND hwnd = reinterpret_cast<HWND>(window);
  // A null DC means Render never succeeded or Release was called.
  if (s.dc == nullptr || hwnd == nullptr) return false;
  RECT rect;
  if (!GetWindowRect(hwnd, &rect)) return false;
  POINT topLeft = {rect.left, rect.top};
  SIZE size = {s.width, s.height};
  POINT source = {0, 0};
  // 255 applies no extra fade, and AC_SRC_ALPHA makes each pixel's own alpha decide its
  // transparency.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};  // the pixels are premultiplied
  return UpdateLayeredWindow(hwnd, nullptr, &topLeft, &size, s.dc, &source, 0, &blend, ULW_ALPHA) != FALSE;
}

// Keeps the surface; the next Render with a background rebuilds the cache and counts one more
// build.
void LayeredSurface::DropCachedBackground() {
  impl_->cache = ThemeImage();
  impl_->cacheSource = ThemeImage();
}

void LayeredSurface::Release() { impl_->ReleaseAll(); }
int32_t LayeredSurface::width() const { return impl_->width; }
int32_t LayeredSurface::height() const { return impl_->height; }
const uint32_t* LayeredSurface::pixels() const { return impl_->bits; }
int32_t LayeredSurface::backgroundBuilds() const { return impl_->builds; }

}  // namespace dl
