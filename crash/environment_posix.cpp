#include "crash/environment.h"

#include <cstdlib>

#include "base/unicode.h"

namespace dl {

bool ReadEnvironmentVariable(const std::wstring& name, std::wstring& value) {
  value.clear();
  const char* text = std::getenv(ToUtf8(name).c_str());
  if (!text) return false;
  value = ToUtf16(text);
  return true;
}

bool SetEnvironmentVariableText(const std::wstring& name, const std::wstring* value) {
  const std::string narrow = ToUtf8(name);
  if (!value) return unsetenv(narrow.c_str()) == 0;
  return setenv(narrow.c_str(), ToUtf8(*value).c_str(), 1) == 0;
}

}  // namespace dl
