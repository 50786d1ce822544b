/*
 * Linux build: there is no encoder, so every call reports NoEncoder and no file is written.
 */
#include "ui/png_writer.h"

namespace dl {

PngWriteResult WritePng(const std::wstring&, const uint32_t*, int32_t, int32_t) { return PngWriteResult::NoEncoder; }

}  // namespace dl
