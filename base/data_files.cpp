#include "base/data_files.h"

#include "base/files.h"

namespace dl {

std::wstring DataFilePath(const std::wstring& dataDir, const wchar_t* name) {
  return dataDir + kNativeSeparator + name;
}

}  // namespace dl
