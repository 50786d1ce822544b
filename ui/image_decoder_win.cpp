#include "ui/image_decoder.h"

#include <windows.h>
#include <objidl.h>
#include <propidl.h>
#include <shlwapi.h>

#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include <gdiplus.h>

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// Releases what one decoding holds, whichever step it stopped at.
struct DecodeResources {
  IStream* stream = nullptr;
  Gdiplus::GpBitmap* decoded = nullptr;
  Gdiplus::GpBitmap* target = nullptr;
  Gdiplus::GpGraphics* graphics = nullptr;
  ~DecodeResources() {
    if (graphics != nullptr) gp::GdipDeleteGraphics(graphics);
    if (target != nullptr) gp::GdipDisposeImage(target);
    if (decoded != nullptr) gp::GdipDisposeImage(decoded);
    if (stream != nullptr) stream->Release();
  }
};

}  // namespace

ThemeImage DecodeThemeImage(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > UINT_MAX) return {};
  DecodeResources r;
  r.stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  if (r.stream == nullptr) return {};
  if (gp::GdipCreateBitmapFromStream(r.stream, &r.decoded) != Gdiplus::Ok || r.decoded == nullptr) return {};
  UINT width = 0, height = 0;
  if (gp::GdipGetImageWidth(r.decoded, &width) != Gdiplus::Ok ||
      gp::GdipGetImageHeight(r.decoded, &height) != Gdiplus::Ok || width == 0 || height == 0)
    return {};
  // The target's stride is a signed 32-bit byte count.
  if (static_cast<uint64_t>(width) * height * 4 > INT_MAX) return {};

  // The pixels live in our own buffer: the drawing below fills it, and the
  // finished picture keeps nothing of GDI+ or of the stream. A picture too
  // large for the memory left counts as undecodable, like any broken file.
  std::vector<uint32_t> pixels;
  try {
    pixels.resize(static_cast<size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return {};
  }
  if (gp::GdipCreateBitmapFromScan0(static_cast<INT>(width), static_cast<INT>(height), static_cast<INT>(width * 4),
                                    PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()),
                                    &r.target) != Gdiplus::Ok ||
      r.target == nullptr)
    return {};
  if (gp::GdipGetImageGraphicsContext(r.target, &r.graphics) != Gdiplus::Ok || r.graphics == nullptr) return {};
  // Source copy replaces the pixels, alpha included, instead of blending them
  // over the empty buffer; nearest neighbour keeps a 1:1 copy exact.
  gp::GdipSetCompositingMode(r.graphics, Gdiplus::CompositingModeSourceCopy);
  gp::GdipSetInterpolationMode(r.graphics, Gdiplus::InterpolationModeNearestNeighbor);
  gp::GdipSetPixelOffsetMode(r.graphics, Gdiplus::PixelOffsetModeHalf);
  if (gp::GdipDrawImageRectI(r.graphics, r.decoded, 0, 0, static_cast<INT>(width), static_cast<INT>(height)) !=
      Gdiplus::Ok)
    return {};
  gp::GdipFlush(r.graphics, Gdiplus::FlushIntentionSync);
  gp::GdipDeleteGraphics(r.graphics);
  r.graphics = nullptr;
  // Disposing the wrapper writes nothing back; the buffer already holds the picture.
  gp::GdipDisposeImage(r.target);
  r.target = nullptr;
  return ThemeImage::FromPixels(static_cast<int32_t>(width), static_cast<int32_t>(height), std::move(pixels));
}

}  // namespace dl
