#include "tests/support/temp_folder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/paths.h"
#include "base/process.h"
#include "base/unicode.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

// Through UTF-8, so the same code builds the native path on both platforms.
fs::path ToFsPath(const std::wstring& path) {
  const std::string utf8 = ToUtf8(path);
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::wstring FromFsPath(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return ToUtf16(std::string(utf8.begin(), utf8.end()));
}

}  // namespace

TempFolder::TempFolder() {
  static std::atomic<unsigned> counter{0};
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = "dl_test_" + std::to_string(CurrentProcessId()) + "_" + std::to_string(counter++) + "_" +
                             std::to_string(random() % 100000);
    const fs::path candidate = base / name;
    if (fs::create_directory(candidate, error)) {
      path_ = FromFsPath(candidate);
      return;
    }
  }
}

TempFolder::~TempFolder() {
  if (!path_.empty()) RemovePath(path_);
}

std::wstring TempFolder::Join(std::string_view relativePath) const { return JoinPath(path_, relativePath); }

std::vector<std::wstring> ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  std::error_code error;
  for (fs::directory_iterator it(ToFsPath(folder), error), end; !error && it != end; it.increment(error))
    names.push_back(FromFsPath(it->path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

bool RemovePath(const std::wstring& path) {
  std::error_code error;
  fs::remove_all(ToFsPath(path), error);
  return !error;
}

}  // namespace dl
