/*
 * Walks a content folder depth-first with an explicit stack of folders, keeping each acceptable
 * regular file and turning each unacceptable entry into a problem line. Each name is converted to
 * UTF-8, joined with '/' to its parent's relative path and checked by CheckName before anything
 * else. Folders are pushed for later, links are reported and never entered, and pipes, sockets and
 * devices are reported. Only an unreadable root aborts; any other failure adds a line and the walk
 * goes on. The result is sorted by path bytes, so its order does not depend on the listing order.
 */
#include "publisher/content_list.h"

#include <algorithm>

#include "base/directory_list.h"
#include "base/error.h"
#include "base/files.h"
#include "base/format.h"
#include "base/path_validation.h"
#include "base/unicode.h"
#include "publisher/special_file.h"

namespace dl {
namespace {

struct Folder {
  std::wstring fullPath;
  std::string relativePath;  // "" for the root
};

std::wstring ChildPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  // Adds a separator only when the folder does not already end in one, so the separator is never
  // doubled.
  if (path.empty() || path.back() != kNativeSeparator) path += kNativeSeparator;
  path += name;
  return path;
}

// The launcher's own rules, plus the two ways a name the check accepts would
// still not be the file the launcher later writes.
bool CheckName(const std::string& relative, const std::string& name, const std::wstring& wideName,
               std::string& normalized, std::string& reason) {
  if (!ValidateRelativePath(relative, normalized, &reason)) return false;
  // A wide name that does not come back unchanged from UTF-8 would make the relative path name a
  // different file, so it is refused.
  if (ToUtf16(name) != wideName) {
    reason = "geçersiz karakter kodlaması";
    return false;
  }
  if (normalized != relative) {
    reason = "ters eğik çizgi içeriyor";
    return false;
  }
  return true;
}

}  // namespace

std::string PrintablePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes and DEL become \xNN, so a tab shows as \x09. Bytes above 0x7F pass through, so
    // UTF-8 names stay readable.
    if (byte < 0x20 || byte == 0x7F)
      out += FormatNarrow("\\x%02X", byte);
    else
      out += c;
  }
  return out;
}

bool ListContent(const std::wstring& root, std::vector<ContentFile>& files, std::vector<std::string>& problems) {
  files.clear();
  const FileStat rootStat = StatFile(root);
  if (!rootStat.exists || !rootStat.isDirectory) {
    problems.push_back("içerik klasörü yok ya da klasör değil: " + ToUtf8(root));
    return false;
  }
  std::vector<Folder> pending{Folder{root, ""}};
  std::vector<DirectoryEntry> entries;
  while (!pending.empty()) {
    const Folder folder = std::move(pending.back());
    pending.pop_back();
    entries.clear();
    const uint32_t error = ListDirectory(folder.fullPath, folder.relativePath.empty(), entries);
    if (error != 0) {
      const std::string where = folder.relativePath.empty() ? std::string(".") : PrintablePath(folder.relativePath);
      problems.push_back("klasör okunamadı: " + where + " - " + ToUtf8(WindowsErrorText(error)));
      // Only a failing root is fatal, because then nothing at all can be listed.
      if (folder.relativePath.empty()) return false;
      continue;
    }
    for (const DirectoryEntry& entry : entries) {
      if (entry.name == L"." || entry.name == L"..") continue;
      const std::string name = ToUtf8(entry.name);
      const std::string relative = folder.relativePath.empty() ? name : folder.relativePath + "/" + name;
      std::string path;
      std::string reason;
      if (!CheckName(relative, name, entry.name, path, reason)) {
        problems.push_back("launcher'ın kabul etmeyeceği ad (" + reason + "): " + PrintablePath(relative));
        continue;
      }
      const bool isFolder = (entry.attributes & kAttributeDirectory) != 0;
      if (entry.attributes & kAttributeReparsePoint) {
        problems.push_back(std::string(isFolder ? "klasör" : "dosya") +
                           " bağlantısı yayınlanamaz (gerçek dosya ya da klasör koyun): " + path);
        continue;
      }
      std::wstring fullPath = ChildPath(folder.fullPath, entry.name);
      if (isFolder) {
        pending.push_back(Folder{std::move(fullPath), std::move(path)});
        continue;
      }
      if (IsSpecialFile(fullPath)) {
        problems.push_back("sıradan dosya değil (boru, soket ya da aygıt): " + path);
        continue;
      }
      files.push_back(ContentFile{std::move(path), std::move(fullPath), entry.size});
    }
  }
  std::sort(files.begin(), files.end(), [](const ContentFile& a, const ContentFile& b) { return a.path < b.path; });
  return true;
}

}  // namespace dl
