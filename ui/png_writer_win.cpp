/*
 * Encodes a pixel buffer as PNG through GDI+: the encoder list is searched for the PNG MIME type,
 * the caller's pixels are wrapped in a GDI+ bitmap without copying, and that bitmap is saved
 * straight to the path.
 */
#include "ui/png_writer.h"

#include <windows.h>
#include <objidl.h>
#include <propidl.h>

#include <cwchar>
#include <vector>

#include <gdiplus.h>

namespace dl {
namespace {

namespace gp = Gdiplus::DllExports;

// Asks first for the count and the byte size of the encoder list, then fills a buffer of that size
// and takes the first entry whose MIME type is image/png.
bool FindPngEncoder(CLSID& clsid) {
  UINT count = 0, size = 0;
  if (gp::GdipGetImageEncodersSize(&count, &size) != Gdiplus::Ok || count == 0 || size == 0) return false;
  // Sized in bytes, not records, because the codec records and the strings they point to share
  // this block.
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (gp::GdipGetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (codecs[i].MimeType != nullptr && std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace

PngWriteResult WritePng(const std::wstring& path, const uint32_t* pixels, int32_t width, int32_t height) {
  CLSID png;
  // The encoder is looked up before the arguments are checked, so a missing encoder is reported
  // even for bad input.
  if (!FindPngEncoder(png)) return PngWriteResult::NoEncoder;
  if (pixels == nullptr || width <= 0 || height <= 0) return PngWriteResult::Failed;
  Gdiplus::GpBitmap* bitmap = nullptr;
  // GDI+ only reads the pixels while encoding.
  if (gp::GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                    reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels)), &bitmap) != Gdiplus::Ok)
    return PngWriteResult::Failed;
  // The status is kept so the bitmap is disposed whether or not saving worked.
  const Gdiplus::GpStatus status = gp::GdipSaveImageToFile(bitmap, path.c_str(), &png, nullptr);
  gp::GdipDisposeImage(bitmap);
  return status == Gdiplus::Ok ? PngWriteResult::Written : PngWriteResult::Failed;
}

}  // namespace dl
