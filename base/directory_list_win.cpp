#include "base/directory_list.h"

#include <windows.h>

#include "base/held_folder_listing.h"

namespace dl {
namespace {

class FindHandle {
 public:
  explicit FindHandle(HANDLE handle) : handle_(handle) {}
  ~FindHandle() {
    if (valid()) FindClose(handle_);
  }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

uint64_t Combine(DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; }

uint32_t FailureCode() {
  const DWORD code = GetLastError();
  return code != 0 ? code : ERROR_GEN_FAILURE;
}

// Attribute-read access is enough for the file information and needs no sharing
// from other holders, so files in use by the game can be asked too.
HANDLE OpenForInformation(const std::wstring& path, DWORD flags) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

uint32_t ListByName(const std::wstring& folder, std::vector<DirectoryEntry>& entries) {
  std::wstring pattern = folder;
  if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  FindHandle find(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH));
  if (!find.valid()) return FailureCode();
  do {
    DirectoryEntry entry;
    entry.name = data.cFileName;
    entry.attributes = data.dwFileAttributes;
    entry.size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
    entry.lastWrite = Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find.get(), &data));
  return 0;
}

class HeldByHandle : public HeldFolder {
 public:
  explicit HeldByHandle(const std::wstring& folder)
      : folder_(folder),
        handle_(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)) {}

  bool valid() const { return handle_.valid(); }

  uint32_t IsLink(bool& isLink) override {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_.get(), &info)) return FailureCode();
    isLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return 0;
  }
  uint32_t List(std::vector<DirectoryEntry>& entries) override { return ListByName(folder_, entries); }

 private:
  const std::wstring& folder_;
  FileHandle handle_;
};

}  // namespace

uint32_t ListDirectory(const std::wstring& folder, bool enterLink, std::vector<DirectoryEntry>& entries) {
  if (enterLink) return ListByName(folder, entries);
  // The folder itself, not what a link there leads to. Without delete sharing
  // nobody can rename it away and put a junction in its place (nor rename a
  // folder above it) while it is held; a folder turned into a junction in
  // place shows in the second look.
  HeldByHandle held(folder);
  if (!held.valid()) return FailureCode();
  return ListHeldFolder(held, entries);
}

uint32_t CountHardLinks(const std::wstring& path, uint32_t& count) {
  FileHandle handle(OpenForInformation(path, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
  if (!handle.valid()) return FailureCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle.get(), &info)) return FailureCode();
  count = info.nNumberOfLinks;
  return 0;
}

uint32_t QueryFolderIdentity(const std::wstring& folder, FolderIdentity& identity) {
  FileHandle handle(OpenForInformation(folder, FILE_FLAG_BACKUP_SEMANTICS));
  if (!handle.valid()) return FailureCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle.get(), &info)) return FailureCode();
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = Combine(info.nFileIndexHigh, info.nFileIndexLow);
  return 0;
}

uint32_t StatThroughLink(const std::wstring& path, FileStat& stat) {
  // Without backup semantics a folder cannot be opened, so a link that leads to
  // one fails here like a dangling link.
  FileHandle handle(OpenForInformation(path, FILE_ATTRIBUTE_NORMAL));
  if (!handle.valid()) return FailureCode();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle.get(), &info)) return FailureCode();
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
  stat = FileStat{};
  stat.exists = true;
  stat.size = Combine(info.nFileSizeHigh, info.nFileSizeLow);
  stat.lastWrite = Combine(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  stat.attributes = info.dwFileAttributes;
  return 0;
}

}  // namespace dl
