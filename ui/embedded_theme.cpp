/*
 * Builds a theme file's resource name by turning each byte into an upper-case letter, a digit or
 * '_'.
 */
#include "ui/embedded_theme.h"

namespace dl {

std::wstring EmbeddedThemeResourceName(std::string_view fileName) {
  std::wstring name = L"TEMA_";
  // Each byte of a multi-byte UTF-8 character falls outside the ranges and becomes its own '_'.
  for (const char c : fileName) {
    if (c >= 'a' && c <= 'z')
      name += static_cast<wchar_t>(c - 'a' + 'A');
    else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
      name += static_cast<wchar_t>(c);
    else
      name += L'_';
  }
  return name;
}

}  // namespace dl
