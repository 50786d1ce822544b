#include "crash/windows_folder.h"

namespace dl {

std::wstring WindowsFolder() { return {}; }

}  // namespace dl
