#include "update/local/moved_aside.h"

#include <string_view>

#include "base/data_files.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/unicode.h"

namespace dl {
namespace {

bool EndsWithOld(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view tail = path.substr(path.size() - 4);
  return tail[0] == '.' && (tail[1] | 0x20) == 'o' && (tail[2] | 0x20) == 'l' && (tail[3] | 0x20) == 'd';
}

// The copy a ledger line may name: a ".old" file below the root, reached
// without passing a folder link. The ledger is only a text file in the data
// folder; a damaged or planted one must not turn this into a deletion
// anywhere else. Empty when the line names anything else.
std::wstring MovedAsideCopy(const SyncOptions& options, std::string_view line) {
  std::string relative;
  std::string normalized;
  if (!RelativeToRoot(options.root, ToUtf16(line), relative) || !EndsWithOld(relative) ||
      !ValidateRelativePath(relative, normalized) || CrossesLink(options.root, normalized))
    return {};
  return JoinPath(options.root, normalized);
}

}  // namespace
std::wstring MovedAsideLedgerPath(const std::wstring& dataDir) { return DataFilePath(dataDir, kMovedAsideLedgerFile); }

void AppendMovedAside(const SyncOptions& options, const std::vector<std::wstring>& paths) {
  if (paths.empty()) return;
  const std::wstring ledger = MovedAsideLedgerPath(options.dataDir);
  std::string text;
  ReadWholeFile(ledger, text);
  // A last line without its line end (an edited ledger) must not swallow the
  // first new path.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  for (const std::wstring& path : paths) text += ToUtf8(path) + "\r\n";
  WriteFileAtomic(ledger, text.data(), text.size());
}

void CleanMovedAside(const SyncOptions& options) {
  const std::wstring ledger = MovedAsideLedgerPath(options.dataDir);
  std::string text;
  if (!ReadWholeFile(ledger, text)) return;

  std::string kept;
  int deleted = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) continue;

    const std::wstring path = MovedAsideCopy(options, line);
    if (path.empty()) continue;  // dropped, nothing deleted
    if (DeleteFileAt(path)) {
      ++deleted;
    } else if (StatFile(path).exists) {
      // Still held by a client that runs on; try again next run.
      kept.append(line);
      kept += "\r\n";
    }
  }
  // An empty or blank ledger ends here too: it is deleted.
  if (kept.empty()) {
    DeleteFileAt(ledger);
  } else {
    WriteFileAtomic(ledger, kept.data(), kept.size());
  }
  if (deleted > 0 && options.log != nullptr)
    options.log->Write(FormatText(L"Yana alınmış eski dosya silindi: %d (artık kullanılmıyordu)", deleted));
}

}  // namespace dl
