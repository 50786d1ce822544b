#include "update/fetch_verified.h"

#include <algorithm>
#include <chrono>
#include <vector>
#include <thread>

#include "base/file_ops.h"
#include "base/file_reader.h"
#include "base/files.h"
#include "base/text.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "net/http_client.h"
#include "update/mirror_set.h"
#include "update/part_record.h"

namespace dl {
namespace {

constexpr int kAttempts = 3;
constexpr int kFirstPauseMs = 500;
constexpr int kPauseStepMs = 500;
constexpr int kLastPauseMs = 1500;
constexpr size_t kVersionDigits = 16;
constexpr size_t kHashBuffer = 1 << 20;

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '/' || c == '_' || c == '~';
}

// Bytes of an earlier transfer that the next one may continue.
struct Kept {
  uint64_t bytes = 0;
  std::string validator;
};

bool HasRecord(const std::wstring& recordPath) {
  PartRecord record;
  return LoadPartRecord(recordPath, record);
}

void Forget(const std::wstring& recordPath, const std::wstring& tempPath) {
  if (!recordPath.empty()) DeletePartRecord(recordPath);
  DeleteFileAt(tempPath);
}

// The server whose bytes `tempPath` keeps, when a record for this very
// content names one; else empty.
std::string KeptBytesServer(const std::wstring& recordPath, const ManifestFile& file, const std::wstring& tempPath) {
  PartRecord record;
  if (recordPath.empty() || !LoadPartRecord(recordPath, record)) return {};
  if (record.path != file.path || record.sha256 != file.sha256 || record.size != file.size) return {};
  const FileStat stat = StatFile(tempPath);
  return stat.exists && stat.size > 0 ? record.server : std::string();
}

// The servers one file asks, attempt by attempt: the file's order round and
// round, except that kept bytes go back to the server that gave them, since
// another mirror's validator seldom matches and its whole answer would throw
// them away before a byte of the rest arrived. A holder that gave nothing on
// its last continuation is passed over until it gives bytes again.
class ServerPicker {
 public:
  explicit ServerPicker(std::vector<size_t> order) : order_(std::move(order)), tried_(order_.size(), false) {}

  // The mirror for the next attempt; `holder` is the kept bytes' server (empty: none).
  size_t Pick(const MirrorSet& mirrors, const std::string& holder) {
    size_t held = order_.size();
    if (!holder.empty() && holder != silentHolder_)
      for (size_t i = 0; i < order_.size(); ++i)
        if (mirrors.Url(order_[i]) == holder) held = i;
    size_t position = held;
    if (position == order_.size()) position = next_++ % order_.size();
    current_ = position;
    wasTried_ = tried_[position];
    tried_[position] = true;
    return order_[position];
  }
  // Whether the server just picked had been asked already (a pause is due).
  bool PickedAgain() const { return wasTried_; }
  bool UntriedLeft() const { return std::find(tried_.begin(), tried_.end(), false) != tried_.end(); }
  // What the attempt at the picked server brought, when it held the kept bytes.
  void Brought(const MirrorSet& mirrors, const std::string& holder, uint64_t received) {
    if (!holder.empty() && mirrors.Url(order_[current_]) == holder) silentHolder_ = received == 0 ? holder : "";
  }

 private:
  std::vector<size_t> order_;
  std::vector<bool> tried_;
  size_t next_ = 0;
  size_t current_ = 0;
  bool wasTried_ = false;
  std::string silentHolder_;
};

uint64_t FileSizeOrZero(const std::wstring& path) {
  const FileStat stat = StatFile(path);
  return stat.exists ? stat.size : 0;
}

// The kept bytes of `tempPath`, hashed into `hasher`, when its record names
// this very content; else nothing (and a record for other content is gone).
Kept TakeKept(const std::wstring& recordPath, const ManifestFile& file, const std::wstring& tempPath, Sha256& hasher) {
  PartRecord record;
  if (!LoadPartRecord(recordPath, record)) return {};
  const FileStat stat = StatFile(tempPath);
  if (record.path != file.path || record.sha256 != file.sha256 || record.size != file.size || !stat.exists ||
      stat.size == 0 || stat.size > static_cast<uint64_t>(file.size)) {
    DeletePartRecord(recordPath);
    return {};
  }
  FileReader reader;
  if (!reader.Open(tempPath)) return {};
  std::vector<uint8_t> buffer(kHashBuffer);
  uint64_t total = 0;
  for (;;) {
    size_t got = 0;
    if (!reader.Read(buffer.data(), buffer.size(), got)) {
      hasher = Sha256();
      return {};
    }
    if (got == 0) break;
    hasher.Update(buffer.data(), got);
    total += got;
  }
  if (total != stat.size) {
    hasher = Sha256();
    return {};
  }
  return {total, record.validator};
}

}  // namespace

std::string EncodeUrlPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string ContentFileUrl(const std::string& baseUrl, const ManifestFile& file) {
  return baseUrl + EncodeUrlPath(file.path) + "?v=" + file.sha256.substr(0, kVersionDigits);
}

bool FetchVerified(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                   const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                   LauncherLog* log, std::wstring& error, uint64_t& bytes, uint32_t* errorCode,
                   const FetchLimits& limits) {
  const uint64_t expected = static_cast<uint64_t>(file.size);
  const bool resumable = !limits.recordPath.empty();
  MirrorSet* const mirrors = limits.mirrors != nullptr && limits.mirrors->Size() > 0 ? limits.mirrors : nullptr;
  const std::vector<size_t> order = mirrors != nullptr ? mirrors->Order(limits.mirrorTurn) : std::vector<size_t>{};
  const bool several = order.size() > 1;
  ServerPicker picker(order);
  int attempt = 1;
  const int usualAttempts = std::max(kAttempts, static_cast<int>(order.size()));
  int attempts = usualAttempts;
  int pauseMs = kFirstPauseMs;
  // Attempts added because the one before brought bytes that the next
  // continues at their server; bounded, so a line that breaks for ever ends.
  int continuedAttempts = 0;
  // Whether every server asked so far answered that it lacks the file: only
  // then is the file gone, and kept bytes with it. A mirror that has not
  // caught up yet must not throw away what another one gave.
  bool onlyNotFound = true;
  for (;;) {
    const std::string holder = resumable ? KeptBytesServer(limits.recordPath, file, tempPath) : std::string();
    const size_t mirror = mirrors != nullptr ? picker.Pick(*mirrors, holder) : 0;
    const std::string& server = mirrors != nullptr ? mirrors->Url(mirror) : baseUrl;
    const std::string url = ContentFileUrl(server, file);
    if (limits.report != nullptr) {
      limits.report->server = server;
      limits.report->attempts = attempt;
    }
    // A server not yet asked is asked at once: one mirror's failure is not
    // the others'.
    if (attempt > 1 && (mirrors == nullptr || !several || picker.PickedAgain()))
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    if (attempt > 1) pauseMs = std::min(pauseMs + kPauseStepMs, kLastPauseMs);
    if (cancel.load()) {
      error = L"iptal edildi";
      if (errorCode != nullptr) *errorCode = 0;
      return false;
    }
    Sha256 hasher;
    const Kept kept = resumable ? TakeKept(limits.recordPath, file, tempPath, hasher) : Kept{};
    uint64_t keptBytes = kept.bytes;
    progress.downloadBytesDone.fetch_add(keptBytes);
    if (keptBytes == expected && expected > 0) {
      // A whole file whose move the last run never made: no request needed.
      if (hasher.Finish() == file.sha256) {
        DeletePartRecord(limits.recordPath);
        bytes = 0;
        return true;
      }
      progress.downloadBytesDone.fetch_sub(keptBytes);
      Forget(limits.recordPath, tempPath);
      hasher = Sha256();
      keptBytes = 0;
    }

    FileGetOptions get;
    get.expectedSize = file.size;
    get.resumeFrom = keptBytes;
    get.ifRange = keptBytes > 0 ? kept.validator : std::string();
    get.onStart = [&](const std::string& validator, uint64_t offset) {
      if (offset == 0 && keptBytes > 0) {
        // The server sends the whole file: what was kept is replaced.
        hasher = Sha256();
        progress.downloadBytesDone.fetch_sub(keptBytes);
        keptBytes = 0;
      }
      if (!resumable) return;
      if (validator.empty() ||
          !SavePartRecord(limits.recordPath, {file.path, file.sha256, file.size, validator, server}))
        DeletePartRecord(limits.recordPath);
    };
    uint64_t received = 0;
    const HttpResult result = client.GetToFile(
        url, tempPath,
        [&](const uint8_t* data, size_t size) {
          hasher.Update(data, size);
          received += size;
          progress.downloadBytesDone.fetch_add(size);
        },
        &cancel, get);

    std::wstring reason;
    bool badContent = false;
    if (!result.ok) {
      reason = result.message;
      // More bytes than the file has: what came is not the manifest's file.
      badContent = keptBytes + received > expected;
    } else if (keptBytes + received != expected) {
      reason = FormatText(L"boyut tutmadı (%llu / %llu bayt)", static_cast<unsigned long long>(keptBytes + received),
                          static_cast<unsigned long long>(expected));
      // Fewer bytes can be an answer without Content-Length whose connection
      // closed early: they are kept and continued. Only more prove other content.
      badContent = keptBytes + received > expected;
    } else if (hasher.Finish() != file.sha256) {
      reason = L"SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ";
      badContent = true;
    } else {
      if (resumable) DeletePartRecord(limits.recordPath);
      if (mirrors != nullptr) mirrors->MarkServed(mirror);
      bytes = received;
      return true;
    }
    if (mirrors != nullptr && !result.cancelled) mirrors->MarkFailed(mirror);
    if (mirrors != nullptr) picker.Brought(*mirrors, holder, received);

    // The bar goes back by what this attempt added; kept bytes are counted
    // again by the attempt that continues them.
    progress.downloadBytesDone.fetch_sub(keptBytes + received);
    // A file that none of its servers has any more goes with its kept bytes.
    onlyNotFound = onlyNotFound && result.notFound;
    const bool goneEverywhere = onlyNotFound && !(several && picker.UntriedLeft());
    // Otherwise bytes of a broken transfer stay unless the answer spoke
    // against them (another range or version, or none: 416): a mirror that
    // lacks the file, a passing failure, an answer of the wrong size or a
    // failure on this machine says nothing of them, and the next attempt
    // checks their record and validator again.
    const bool keep =
        resumable && !badContent && !goneEverywhere && !result.rangeRefused && HasRecord(limits.recordPath);
    if (!keep) Forget(limits.recordPath, tempPath);
    error = reason;
    if (errorCode != nullptr) *errorCode = result.ok ? 0 : result.winError;
    if (log != nullptr) {
      std::wstring note;
      if (keptBytes > 0) note = FormatText(L" (%s kaldığı yerden sürdürüldü)", FormatBytes(keptBytes).c_str());
      if (keep) note += FormatText(L" — %s saklandı", FormatBytes(FileSizeOrZero(tempPath)).c_str());
      if (several) note += L" (sunucu: " + ToUtf16(server) + L")";
      log->Write(FormatText(L"  deneme %d/%d başarısız: %s — %s%s", attempt, attempts, ToUtf16(file.path).c_str(),
                            reason.c_str(), note.c_str()));
    }
    if (result.cancelled || goneEverywhere) return false;
    // A continued file that does not add up is fetched whole once more.
    if (badContent && keptBytes > 0 && attempts == usualAttempts) ++attempts;
    // Going back to the server of the kept bytes must not cost the other
    // mirrors their turn.
    if (several && keep && received > 0 && continuedAttempts < kAttempts) {
      ++attempts;
      ++continuedAttempts;
    }
    if (attempt >= attempts) return false;
    ++attempt;
  }
}

}  // namespace dl
