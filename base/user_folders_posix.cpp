#include "base/user_folders.h"

#include <cstdlib>

#include "base/unicode.h"

namespace dl {

std::vector<std::wstring> KnownUserFolders() {
  std::vector<std::wstring> folders;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return folders;
  const std::wstring profile = ToUtf16(home);
  folders.push_back(profile);
  for (const wchar_t* name : {L"/Desktop", L"/Documents", L"/Downloads"}) folders.push_back(profile + name);
  return folders;
}

}  // namespace dl
