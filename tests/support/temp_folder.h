// For tests: a fresh empty folder under the system's temporary folder, and the
// few folder operations tests need that the program itself does not have.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Created on construction; removed with everything in it on destruction. The
// path is empty when the folder could not be created. Not copyable.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // The folder joined with a UTF-8 relative path ('/' separators).
  std::wstring Join(std::string_view relativePath) const;

 private:
  std::wstring path_;
};

// Names of the entries of a folder, sorted; empty when it cannot be listed.
std::vector<std::wstring> ListFolder(const std::wstring& folder);

// Removes a file, or a folder with everything in it. False when something was
// there and could not be removed.
bool RemovePath(const std::wstring& path);

}  // namespace dl
