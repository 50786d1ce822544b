#include "base/user_folders.h"

#include <windows.h>
// windows.h first: the shell header needs its types.
#include <knownfolders.h>
#include <shlobj.h>

namespace dl {

std::vector<std::wstring> KnownUserFolders() {
  std::vector<std::wstring> folders;
  for (const KNOWNFOLDERID* id : {&FOLDERID_Profile, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads}) {
    PWSTR path = nullptr;
    // The folder as configured, also when it was moved to another drive.
    if (SUCCEEDED(SHGetKnownFolderPath(*id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path != nullptr && path[0] != 0)
      folders.emplace_back(path);
    CoTaskMemFree(path);
  }
  return folders;
}

}  // namespace dl
