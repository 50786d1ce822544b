#include "ui/embedded_theme.h"

namespace dl {

// Linux programs carry no resources; the theme loader falls back to its
// built-in text.
bool LoadEmbeddedThemeFile(std::string_view, std::string& bytes) {
  bytes.clear();
  return false;
}

}  // namespace dl
