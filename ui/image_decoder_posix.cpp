/*
 * Linux build of the decoder: every input yields an empty picture.
 */
#include "ui/image_decoder.h"

namespace dl {

ThemeImage DecodeThemeImage(std::string_view) { return {}; }

}  // namespace dl
