// Decoding of theme pictures with the platform's image decoder. Windows uses
// GDI+ (PNG and every other format it knows), which a GdiplusSession must have
// started on this process; Linux has no decoder, because the window that shows
// the pictures exists only on Windows.
#pragma once

#include <string_view>

#include "ui/theme_image.h"

namespace dl {

// The picture in `bytes` as premultiplied ARGB, holding no link to the bytes.
// Empty for empty input, undecodable data, a zero size or a missing decoder.
// Thread-safe.
ThemeImage DecodeThemeImage(std::string_view bytes);

}  // namespace dl
