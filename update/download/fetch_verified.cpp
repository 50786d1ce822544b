#include "update/download/fetch_verified.h"

#include <algorithm>
#include <chrono>
#include <vector>
#include <thread>

#include "base/file_ops.h"
#include "base/file_reader.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "net/http_client.h"
#include "update/download/mirror_set.h"
#include "update/download/part_record.h"
#include "update/download/segmented_fetch.h"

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
  // A segmented fetch's bytes lie in pieces, not in one run from the start.
  if (record.path != file.path || record.sha256 != file.sha256 || record.size != file.size || !stat.exists ||
      stat.size == 0 || stat.size > static_cast<uint64_t>(file.size) || record.segmentSize != 0) {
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

namespace {

// What every attempt at one file shares.
struct FileFetch {
  HttpClient& client;
  const ManifestFile& file;
  const std::wstring& tempPath;
  SyncProgress& progress;
  const std::atomic<bool>& cancel;
  const FetchLimits& limits;
  bool resumable;  // kept bytes have a record and may be continued
};

// What one attempt came to.
struct AttemptOutcome {
  HttpResult result;
  uint64_t keptBytes = 0;   // continued from before (0 once the server sent the whole file)
  uint64_t received = 0;    // brought by this attempt
  bool verified = false;    // the whole file is there and its digest matches
  bool asked = true;        // false when kept bytes were the whole file already
  std::wstring reason;      // why not, for the log
  bool badContent = false;  // what came is not the manifest's file
};

// Takes the kept bytes into `hasher`. True when they already are the whole
// file (a move the last run never made): no request is needed then. Otherwise
// a whole but wrong file is dropped and `keptBytes` says what is continued.
bool KeptIsWholeFile(const FileFetch& fetch, Sha256& hasher, Kept& kept) {
  kept = fetch.resumable ? TakeKept(fetch.limits.recordPath, fetch.file, fetch.tempPath, hasher) : Kept{};
  fetch.progress.downloadBytesDone.fetch_add(kept.bytes);
  const uint64_t expected = static_cast<uint64_t>(fetch.file.size);
  if (kept.bytes != expected || expected == 0) return false;
  if (hasher.Finish() == fetch.file.sha256) return true;
  fetch.progress.downloadBytesDone.fetch_sub(kept.bytes);
  Forget(fetch.limits.recordPath, fetch.tempPath);
  hasher = Sha256();
  kept.bytes = 0;
  return false;
}

// Why the bytes are not the manifest's file, or verified.
void Judge(const FileFetch& fetch, Sha256& hasher, AttemptOutcome& outcome) {
  const uint64_t expected = static_cast<uint64_t>(fetch.file.size);
  const uint64_t total = outcome.keptBytes + outcome.received;
  if (!outcome.result.ok) {
    outcome.reason = outcome.result.message;
    // More bytes than the file has: what came is not the manifest's file.
    outcome.badContent = total > expected;
  } else if (total != expected) {
    outcome.reason = FormatText(L"boyut tutmadı (%llu / %llu bayt)", static_cast<unsigned long long>(total),
                                static_cast<unsigned long long>(expected));
    // Fewer bytes can be an answer without Content-Length whose connection
    // closed early: they are kept and continued. Only more prove other content.
    outcome.badContent = total > expected;
  } else if (hasher.Finish() != fetch.file.sha256) {
    outcome.reason = L"SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ";
    outcome.badContent = true;
  } else {
    outcome.verified = true;
  }
}

// One request for the file at `url` (on `server`), continuing kept bytes where
// there are any.
AttemptOutcome TryOnce(const FileFetch& fetch, const std::string& url, const std::string& server) {
  AttemptOutcome outcome;
  Sha256 hasher;
  Kept kept;
  if (KeptIsWholeFile(fetch, hasher, kept)) {
    outcome.verified = true;
    outcome.asked = false;
    outcome.keptBytes = kept.bytes;
    return outcome;
  }
  outcome.keptBytes = kept.bytes;

  FileGetOptions get;
  get.expectedSize = fetch.file.size;
  get.resumeFrom = kept.bytes;
  get.ifRange = kept.bytes > 0 ? kept.validator : std::string();
  get.onStart = [&](const std::string& validator, uint64_t offset) {
    if (offset == 0 && outcome.keptBytes > 0) {
      // The server sends the whole file: what was kept is replaced.
      hasher = Sha256();
      fetch.progress.downloadBytesDone.fetch_sub(outcome.keptBytes);
      outcome.keptBytes = 0;
    }
    if (!fetch.resumable) return;
    const ManifestFile& file = fetch.file;
    if (validator.empty() ||
        !SavePartRecord(fetch.limits.recordPath, {file.path, file.sha256, file.size, validator, server}))
      DeletePartRecord(fetch.limits.recordPath);
  };
  outcome.result = fetch.client.GetToFile(
      url, fetch.tempPath,
      [&](const uint8_t* data, size_t size) {
        hasher.Update(data, size);
        outcome.received += size;
        fetch.progress.downloadBytesDone.fetch_add(size);
      },
      &fetch.cancel, get);
  Judge(fetch, hasher, outcome);
  return outcome;
}

void LogFailedAttempt(LauncherLog* log, const FileFetch& fetch, int attempt, int attempts,
                      const AttemptOutcome& outcome, bool kept, const std::string* server) {
  if (log == nullptr) return;
  std::wstring note;
  if (outcome.keptBytes > 0)
    note = FormatText(L" (%s kaldığı yerden sürdürüldü)", FormatBytes(outcome.keptBytes).c_str());
  if (kept) note += FormatText(L" — %s saklandı", FormatBytes(FileSizeOrZero(fetch.tempPath)).c_str());
  if (server != nullptr) note += L" (sunucu: " + ToUtf16(*server) + L")";
  log->Write(FormatText(L"  deneme %d/%d başarısız: %s — %s%s", attempt, attempts, ToUtf16(fetch.file.path).c_str(),
                        outcome.reason.c_str(), note.c_str()));
}

}  // namespace

bool FetchVerified(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                   const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                   LauncherLog* log, std::wstring& error, uint64_t& bytes, uint32_t* errorCode,
                   const FetchLimits& limits) {
  if (limits.connections > 1 && file.size >= kSegmentedMinSize) {
    const SegmentedEnd end =
        FetchSegmented(client, baseUrl, file, tempPath, progress, cancel, log, limits, error, bytes, errorCode);
    if (end != SegmentedEnd::WholeAnswer) return end == SegmentedEnd::Verified;
  }
  const FileFetch fetch{client, file, tempPath, progress, cancel, limits, !limits.recordPath.empty()};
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
    const std::string holder = fetch.resumable ? KeptBytesServer(limits.recordPath, file, tempPath) : std::string();
    const size_t mirror = mirrors != nullptr ? picker.Pick(*mirrors, holder) : 0;
    const std::string& server = mirrors != nullptr ? mirrors->Url(mirror) : baseUrl;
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

    const AttemptOutcome outcome = TryOnce(fetch, ContentFileUrl(server, file), server);
    if (outcome.verified) {
      if (fetch.resumable) DeletePartRecord(limits.recordPath);
      // Bytes a last run left whole needed no server.
      if (mirrors != nullptr && outcome.asked) mirrors->MarkServed(mirror);
      bytes = outcome.received;
      return true;
    }
    const HttpResult& result = outcome.result;
    if (mirrors != nullptr && !result.cancelled) mirrors->MarkFailed(mirror);
    if (mirrors != nullptr) picker.Brought(*mirrors, holder, outcome.received);

    // The bar goes back by what this attempt added; kept bytes are counted
    // again by the attempt that continues them.
    progress.downloadBytesDone.fetch_sub(outcome.keptBytes + outcome.received);
    // A file that none of its servers has any more goes with its kept bytes.
    onlyNotFound = onlyNotFound && result.notFound;
    const bool goneEverywhere = onlyNotFound && !(several && picker.UntriedLeft());
    // Otherwise bytes of a broken transfer stay unless the answer spoke
    // against them (another range or version, or none: 416): a mirror that
    // lacks the file, a passing failure, an answer of the wrong size or a
    // failure on this machine says nothing of them, and the next attempt
    // checks their record and validator again.
    const bool keep = fetch.resumable && !outcome.badContent && !goneEverywhere && !result.rangeRefused &&
                      HasRecord(limits.recordPath);
    if (!keep) Forget(limits.recordPath, tempPath);
    error = outcome.reason;
    if (errorCode != nullptr) *errorCode = result.ok ? 0 : result.winError;
    LogFailedAttempt(log, fetch, attempt, attempts, outcome, keep, several ? &server : nullptr);
    if (result.cancelled || goneEverywhere) return false;
    // A continued file that does not add up is fetched whole once more.
    if (outcome.badContent && outcome.keptBytes > 0 && attempts == usualAttempts) ++attempts;
    // Going back to the server of the kept bytes must not cost the other
    // mirrors their turn.
    if (several && keep && outcome.received > 0 && continuedAttempts < kAttempts) {
      ++attempts;
      ++continuedAttempts;
    }
    if (attempt >= attempts) return false;
    ++attempt;
  }
}

}  // namespace dl
