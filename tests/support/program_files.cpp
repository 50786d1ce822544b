#include "tests/support/program_files.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"

namespace dl {
namespace {

std::filesystem::path ToFsPath(const std::wstring& path) {
  const std::string utf8 = ToUtf8(path);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::wstring ProgramFileName(std::string_view base) { return FileNamePart(HelperProgramPath(base)); }

bool CopyProgram(const std::wstring& from, const std::wstring& to) {
  if (!EnsureParentDirectory(to)) return false;
  std::error_code error;
  std::filesystem::copy_file(ToFsPath(from), ToFsPath(to), std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

bool WaitForFile(const std::wstring& path, uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!StatFile(path).exists) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace dl
