// Validation of relative paths that come from outside the program (manifest,
// theme, settings) before they are joined to the root. Purely textual: never
// touches the file system. Pure functions, callable from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dl {

// Accepts a UTF-8 relative path ('\' or '/' separators) that stays below the
// root and names only ordinary Windows files, no component longer than 255
// UTF-16 units. On success `normalized` receives the components joined by '/'
// (empty and "." components dropped, letter case kept). On failure returns
// false, leaves `normalized` unchanged and, when `error` is given, stores a
// short Turkish phrase saying why.
bool ValidateRelativePath(const char* data, size_t length, std::string& normalized, std::string* error = nullptr);
bool ValidateRelativePath(std::string_view path, std::string& normalized, std::string* error = nullptr);

// True when one path component names a reserved device (CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1-9, LPT1-9 and COM/LPT with the superscript digits
// ¹ ² ³), whatever its extension, trailing blanks or ASCII case.
bool IsWindowsDeviceName(const char* data, size_t length);
bool IsWindowsDeviceName(std::string_view component);

}  // namespace dl
