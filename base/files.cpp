#include "base/files.h"

#include <new>
#include <stdexcept>
#include <vector>

#include "base/error.h"
#include "base/files_platform.h"
#include "base/format.h"
#include "base/paths.h"
#include "base/process.h"

namespace dl {

std::wstring TemporaryNameFor(const std::wstring& path) {
  return path + FormatText(L".%lu.tmp", static_cast<unsigned long>(CurrentProcessId()));
}

bool ResizeForFile(std::string& out, uint64_t size) {
  // A 32-bit process often cannot find 2 GiB in one piece; that is a failed
  // read, not a crash.
  try {
    out.resize(static_cast<size_t>(size));
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  out.clear();
  return false;
}

bool ReportError(uint32_t* error, uint32_t code) {
  if (error != nullptr) *error = code;
  return code == 0;
}

bool CreateDirectories(const std::wstring& path, uint32_t* error) {
  if (path.empty()) return ReportError(error, 0);
  // Climb to the nearest existing ancestor, then create downwards: a loop rather
  // than recursion, so an absurdly long path cannot exhaust the stack.
  std::vector<std::wstring> missing;
  std::wstring current = path;
  for (;;) {
    const FileStat stat = StatFile(current);
    if (stat.exists) {
      if (!stat.isDirectory) return ReportError(error, kErrorAlreadyExists);
      break;
    }
    std::wstring parent = ParentDirectory(current);
    missing.push_back(std::move(current));
    if (parent.empty() || parent == missing.back()) break;
    current = std::move(parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const uint32_t code = CreateOneDirectory(*it);
    if (code == 0) continue;
    // Another thread or process may have been faster; only a folder will do.
    if (code == kErrorAlreadyExists && StatFile(*it).isDirectory) continue;
    return ReportError(error, code);
  }
  return ReportError(error, 0);
}

bool EnsureParentDirectory(const std::wstring& path, uint32_t* error) {
  return CreateDirectories(ParentDirectory(path), error);
}

}  // namespace dl
