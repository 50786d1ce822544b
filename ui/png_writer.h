// Saving a premultiplied ARGB picture as a PNG file with the platform's
// encoder (GDI+ on Windows, which a GdiplusSession must have started; Linux
// has none). Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

enum class PngWriteResult {
  Written,
  NoEncoder,  // the platform offers no PNG encoder
  Failed,     // the file could not be written
};

// `pixels`: width × height values, top-down, no row padding.
PngWriteResult WritePng(const std::wstring& path, const uint32_t* pixels, int32_t width, int32_t height);

}  // namespace dl
