// Environment variables of this process, as wide text on both platforms.
// Reading is thread-safe; setting is meant for start-up and tests (it races
// with readers on other threads on Linux).
#pragma once

#include <string>

namespace dl {

// False (and `value` empty) when the variable is not set; a variable set to
// the empty text gives true and an empty value.
bool ReadEnvironmentVariable(const std::wstring& name, std::wstring& value);

// Sets the variable, or removes it when `value` is null. False when the
// system refuses.
bool SetEnvironmentVariableText(const std::wstring& name, const std::wstring* value);

}  // namespace dl
