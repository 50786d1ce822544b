#include "update/download/delta_fetch.h"

#include <exception>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/positioned_file.h"
#include "base/text.h"
#include "base/unicode.h"
#include "delta/block_assemble.h"
#include "delta/block_match.h"
#include "delta/range_plan.h"
#include "update/download/block_index_fetch.h"
#include "update/download/part_record.h"
#include "update/download/range_fetch.h"
#include "update/local/temp_names.h"

namespace dl {
namespace {

// Found blocks between two missing ones are fetched too when they are this
// short. A part of a multipart answer costs about a hundred bytes, less than
// the smallest block, so found blocks are never fetched again.
constexpr uint64_t kBridgeBytes = 0;

bool HasContent(const std::wstring& path) {
  const FileStat stat = StatFile(path);
  return stat.exists && !stat.isDirectory && stat.size > 0;
}

std::wstring AsidePath(const std::wstring& tempPath) { return tempPath + ToUtf16(kSetAsideSuffix); }

// A ".part" with a record for this very content: the whole-file route
// continues it where the transfer stopped.
bool ResumeHoldsPart(const ManifestFile& file, const DeltaTarget& target) {
  if (target.recordPath.empty()) return false;
  PartRecord record;
  return LoadPartRecord(target.recordPath, record) && record.path == file.path && record.sha256 == file.sha256 &&
         record.size == file.size && HasContent(target.tempPath);
}

void Note(LauncherLog* log, const ManifestFile& file, const std::wstring& text) {
  if (log != nullptr) log->Write(L"  fark: " + ToUtf16(file.path) + L" — " + text);
}

// The route's state that must be undone when it gives up.
class Attempt {
 public:
  Attempt(const ManifestFile& file, const DeltaTarget& target, SyncProgress& progress, LauncherLog* log)
      : file_(file), target_(target), progress_(progress), log_(log) {}

  // Gives up: nothing of the route stays on disk or in the progress.
  bool GiveUp(const std::wstring& reason, bool quiet = false) {
    built_.Close();
    progress_.downloadBytesDone.fetch_sub(fetched_);
    progress_.downloadBytesTotal.fetch_add(reused_);
    progress_.downloadBytesTotal.fetch_sub(beyond_);
    fetched_ = 0;
    reused_ = 0;
    beyond_ = 0;
    DeleteFileAt(target_.tempPath);
    // The old ".part" goes back to its name: the whole-file route starts it
    // anew, but a stopped run leaves it for the next one.
    if (!aside_.empty()) MoveFileReplace(aside_, target_.tempPath);
    if (!quiet) Note(log_, file_, reason + L"; bütün dosya indirilecek");
    return false;
  }

  const ManifestFile& file_;
  const DeltaTarget& target_;
  SyncProgress& progress_;
  LauncherLog* log_;
  PositionedFile built_;
  std::wstring aside_;  // the old ".part", moved out of the way
  uint64_t reused_ = 0;
  uint64_t fetched_ = 0;
  uint64_t beyond_ = 0;  // fetched though not asked for: added to the total as well
};

}  // namespace

void RecoverSetAsidePart(const ManifestFile& file, const DeltaTarget& target) {
  const std::wstring aside = AsidePath(target.tempPath);
  const FileStat stat = StatFile(aside);
  if (!stat.exists || stat.isDirectory) return;
  if (ResumeHoldsPart(file, target))
    DeleteFileAt(aside);
  else
    MoveFileReplace(aside, target.tempPath);
}

bool DeltaWorthTrying(const ManifestFile& file, const DeltaTarget& target) {
  if (file.blockIndexSize <= 0 || file.size <= 0) return false;
  if (HasContent(target.finalPath)) return !ResumeHoldsPart(file, target);
  return HasContent(target.tempPath) && !ResumeHoldsPart(file, target);
}

namespace {

bool BuildFromBlocks(Attempt& attempt, HttpClient& client, const std::atomic<bool>& cancel, uint64_t& bytes) {
  const ManifestFile& file = attempt.file_;
  const DeltaTarget& target = attempt.target_;
  SyncProgress& progress = attempt.progress_;
  LauncherLog* const log = attempt.log_;
  BlockIndex index;
  std::wstring error;
  bool cancelled = false;
  if (!FetchBlockIndex(client, target.indexUrl, file, cancel, index, error, cancelled)) {
    // Nothing was touched yet: a stop leaves the old copy and ".part" as they were.
    if (cancelled) return false;
    Note(log, file, error + L"; bütün dosya indirilecek");
    return false;
  }

  // The old copy stays whole until the new file replaces it. When the old
  // copy is the ".part" itself, it moves aside so the new file can be built
  // in its name: still only the old copy and the new file on disk. The name
  // then holds bytes no resume record may vouch for.
  std::wstring oldPath = target.finalPath;
  if (!HasContent(oldPath)) {
    attempt.aside_ = AsidePath(target.tempPath);
    uint32_t code = 0;
    if (!MoveFileReplace(target.tempPath, attempt.aside_, &code)) {
      // The ".part" is still the old copy: nothing of the route to undo.
      Note(log, file, L"yarım indirme kenara alınamadı; bütün dosya indirilecek");
      return false;
    }
    oldPath = attempt.aside_;
  }

  BlockSources sources;
  uint32_t code = 0;
  if (!FindReusableBlocks(index, oldPath, sources, &cancel, error, code))
    return attempt.GiveUp(error, sources.cancelled);
  if (sources.found == 0) return attempt.GiveUp(L"eski kopyada kullanılabilir blok yok");

  // The missing ranges are fetched first, straight to their places in the
  // new file; one ordered pass then copies the found blocks in and hashes the
  // whole new file on the way, so the old copy is read once more and the new
  // file is never read again as a whole.
  if (!target.recordPath.empty()) DeletePartRecord(target.recordPath);
  DeleteFileAt(target.tempPath);
  if (!attempt.built_.Open(target.tempPath, PositionedFile::Mode::ReadWrite, &code))
    return attempt.GiveUp(L"geçici dosya açılamadı");
  if (!attempt.built_.Allocate(index.fileSize, &code)) return attempt.GiveUp(L"yeni dosyanın boyu ayarlanamadı");
  attempt.reused_ = sources.reusableBytes;
  progress.downloadBytesTotal.fetch_sub(attempt.reused_);

  const std::vector<ByteRange> ranges = MissingRanges(index, sources, kBridgeBytes);
  const RangeFetchResult fetched = FetchRanges(client, target.fileUrl, index.fileSize, ranges, attempt.built_, cancel,
                                               [&](uint64_t asked, uint64_t beyond) {
                                                 // Every byte received counts, and one the
                                                 // server added counts as more to download
                                                 // too, so the progress never passes its end.
                                                 attempt.fetched_ += asked + beyond;
                                                 attempt.beyond_ += beyond;
                                                 progress.downloadBytesTotal.fetch_add(beyond);
                                                 progress.downloadBytesDone.fetch_add(asked + beyond);
                                               });
  if (!fetched.ok) return attempt.GiveUp(fetched.error, fetched.cancelled);

  // The blocks came from an old file and a server's ranges; only the digest
  // of the whole, over the bytes as they went in, says they make the
  // manifest's file.
  const AssembleResult built = AssembleAndHash(index, sources, oldPath, attempt.built_, &cancel);
  attempt.built_.Close();
  if (!built.ok) return attempt.GiveUp(built.error, built.cancelled);
  if (index.fileSize != static_cast<uint64_t>(file.size) || built.sha256 != file.sha256)
    return attempt.GiveUp(L"SHA-256 tutmadı (parçalardan kurulan dosya manifestle aynı değil)");

  if (!attempt.aside_.empty()) DeleteFileAt(attempt.aside_);
  Note(log, file,
       FormatText(L"%s yeniden kullanıldı, %s indirildi", FormatBytes(attempt.reused_).c_str(),
                  FormatBytes(attempt.fetched_).c_str()));
  bytes = attempt.fetched_;
  return true;
}

}  // namespace

bool FetchByBlocks(HttpClient& client, const ManifestFile& file, const DeltaTarget& target, SyncProgress& progress,
                   const std::atomic<bool>& cancel, LauncherLog* log, uint64_t& bytes) {
  Attempt attempt(file, target, progress, log);
  // Out of memory for a large index, a thread that could not start: the
  // route is an optimisation, and the whole file still comes.
  try {
    return BuildFromBlocks(attempt, client, cancel, bytes);
  } catch (const std::exception& error) {
    return attempt.GiveUp(L"beklenmedik hata (" + ToUtf16(error.what()) + L")");
  } catch (...) {
    return attempt.GiveUp(L"beklenmedik hata");
  }
}

}  // namespace dl
