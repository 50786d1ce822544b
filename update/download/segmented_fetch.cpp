#include "update/download/segmented_fetch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/format.h"
#include "base/launcher_log.h"
#include "base/positioned_file.h"
#include "base/text.h"
#include "base/unicode.h"
#include "base/worker_threads.h"
#include "crypto/sha256.h"
#include "net/http_client.h"
#include "net/http_messages.h"
#include "net/http_session.h"
#include "update/download/mirror_set.h"
#include "update/download/part_record.h"

namespace dl {
namespace {

constexpr uint64_t kMiB = 1ull << 20;
constexpr uint64_t kMinSegment = 16 * kMiB;
constexpr uint64_t kSegmentsPerConnection = 4;
constexpr int kAttempts = 3;
constexpr int kFirstPauseMs = 500;
constexpr int kPauseStepMs = 500;
constexpr int kLastPauseMs = 1500;
// The record is saved again after this many new bytes: a kill loses at most
// about this much (spread over the segments), and a flushed write per 64 MiB
// costs nothing next to the transfer.
constexpr uint64_t kRecordEvery = 64 * kMiB;
constexpr size_t kReadBack = 1 << 20;
// As the whole-file route reads (kFileReadSize).
constexpr size_t kGather = 256 << 10;
// The first connection runs alone until it has brought kProbeBytes or
// kProbeMs has passed. A connection that brings 64 MiB within 250 ms (about
// 270 MB/s, more than a third of what this machine hashes and writes) needs no
// others: they would only add the bytes that arrive out of order, read back
// for the digest (docs/benchmarks.md, "Segmented downloads").
constexpr uint64_t kProbeBytes = 64 * kMiB;
constexpr auto kProbeTime = std::chrono::milliseconds(250);

struct Segment {
  uint64_t start = 0;
  uint64_t length = 0;
  std::atomic<uint64_t> held{0};  // bytes from `start` on, in the file
};

// The temporary file, shared by the segment threads (one call at a time).
class SharedFile {
 public:
  // Not grown to its size first: a file that grows as its segments arrive
  // shows what it holds (on Linux a sparse file takes only their blocks).
  bool Open(const std::wstring& path, uint32_t& code) {
    return file_.Open(path, PositionedFile::Mode::ReadWrite, &code);
  }
  bool Write(uint64_t offset, const uint8_t* data, size_t size, uint32_t& code) {
    std::lock_guard<std::mutex> hold(lock_);
    return file_.WriteAt(offset, data, size, &code);
  }
  bool Read(uint64_t offset, uint8_t* data, size_t size) {
    std::lock_guard<std::mutex> hold(lock_);
    size_t got = 0;
    return file_.ReadAt(offset, data, size, got) && got == size;
  }
  void Close() { file_.Close(); }

 private:
  std::mutex lock_;
  PositionedFile file_;
};

// The whole-file digest, taken in file order while segments arrive out of it.
// The thread whose bytes continue the hashed ones hashes them from memory;
// bytes that came ahead of a gap are read back once the gap is filled.
class InOrderHash {
 public:
  InOrderHash(SharedFile& file, const std::vector<std::unique_ptr<Segment>>& segments, uint64_t segmentSize,
              uint64_t size)
      : file_(file), segments_(segments), segmentSize_(segmentSize), size_(size) {}

  // [offset, offset + size) was just written and counted as held. Never waits:
  // when another thread hashes, these bytes are read back later.
  void Offer(uint64_t offset, const uint8_t* data, size_t size) {
    std::unique_lock<std::mutex> hold(lock_, std::try_to_lock);
    if (!hold.owns_lock()) return;
    if (offset == frontier_) {
      sha_.Update(data, size);
      frontier_ += size;
    }
    CatchUp();
  }

  // Hashes every held byte that continues the hashed ones; the digest when
  // that is the whole file, else empty (a read failed).
  std::string Finish() {
    std::lock_guard<std::mutex> hold(lock_);
    CatchUp();
    return frontier_ == size_ && !readFailed_ ? sha_.Finish() : std::string();
  }

 private:
  // Under lock_.
  void CatchUp() {
    while (frontier_ < size_ && !readFailed_) {
      const Segment& segment = *segments_[static_cast<size_t>(frontier_ / segmentSize_)];
      const uint64_t end = segment.start + segment.held.load();
      if (end <= frontier_) return;
      if (buffer_.empty()) buffer_.resize(kReadBack);
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(end - frontier_, buffer_.size()));
      if (!file_.Read(frontier_, buffer_.data(), piece)) {
        readFailed_ = true;
        return;
      }
      sha_.Update(buffer_.data(), piece);
      frontier_ += piece;
    }
  }

  SharedFile& file_;
  const std::vector<std::unique_ptr<Segment>>& segments_;
  const uint64_t segmentSize_;
  const uint64_t size_;
  std::mutex lock_;
  Sha256 sha_;
  uint64_t frontier_ = 0;
  bool readFailed_ = false;
  std::vector<uint8_t> buffer_;
};

// What the segment threads of one pass share.
struct Pass {
  Pass(HttpClient& client, const ManifestFile& file, SyncProgress& progress, const std::atomic<bool>& cancel,
       LauncherLog* log, const FetchLimits& limits)
      : client(client), file(file), progress(progress), cancel(cancel), log(log), limits(limits) {}

  HttpClient& client;
  const ManifestFile& file;
  SyncProgress& progress;
  const std::atomic<bool>& cancel;
  LauncherLog* log;
  const FetchLimits& limits;
  MirrorSet* mirrors = nullptr;
  std::string baseUrl;
  // Servers this pass may ask, by mirror index; a single one on a pass that
  // looks for a mirror with wrong bytes.
  std::vector<size_t> onlyMirror;

  uint64_t segmentSize = 0;
  std::vector<std::unique_ptr<Segment>> segments;
  SharedFile target;
  std::unique_ptr<InOrderHash> hash;

  ConnectionSlots* slots = nullptr;
  std::atomic<size_t> next{0};
  // The other threads start once the first answer showed whether the server
  // sends ranges at all: one that does not is asked on one connection only.
  std::mutex gateLock;
  std::condition_variable gateOpened;
  bool gateOpen = false;
  std::atomic<bool> opened{false};
  bool oneConnection = false;  // the first connection is fast enough alone (set before the gate opens)
  // The first connection's bytes since its first range answer began (its thread only).
  std::chrono::steady_clock::time_point probeStart;
  bool probing = false;
  uint64_t probed = 0;
  std::atomic<bool> stop{false};         // a segment failed for good, or the server sends no ranges
  std::atomic<bool> rangesSeen{false};   // some server answered a range
  std::atomic<bool> wholeAnswer{false};  // a server answered the whole file before any range came
  std::atomic<uint64_t> counted{0};      // added to the progress by this pass
  std::atomic<uint64_t> received{0};     // came over the network in this pass

  std::mutex lock;  // the fields below
  std::wstring error;
  uint32_t errorCode = 0;
  bool cancelled = false;
  std::string validator;
  std::string server;  // of the first answer, for the record
  std::string lastServer;
  int attemptsMax = 0;
  std::atomic<uint64_t> savedAt{0};  // `received` when the record was last saved
};

std::vector<std::unique_ptr<Segment>> PlanSegments(uint64_t size, uint64_t segmentSize) {
  std::vector<std::unique_ptr<Segment>> segments;
  for (uint64_t start = 0; start < size; start += segmentSize) {
    auto segment = std::make_unique<Segment>();
    segment->start = start;
    segment->length = std::min(segmentSize, size - start);
    segments.push_back(std::move(segment));
  }
  return segments;
}

// Takes what a record for this very content says the file holds; false (and
// nothing held) when there is no such record or it does not fit the file.
bool TakeHeld(Pass& pass, const std::wstring& tempPath, int32_t connections) {
  const ManifestFile& file = pass.file;
  const uint64_t size = static_cast<uint64_t>(file.size);
  pass.segmentSize = SegmentSizeFor(size, connections);
  PartRecord record;
  if (pass.limits.recordPath.empty() || !LoadPartRecord(pass.limits.recordPath, record)) return false;
  const FileStat stat = StatFile(tempPath);
  if (record.path != file.path || record.sha256 != file.sha256 || record.size != file.size || !stat.exists ||
      stat.size > size)
    return false;
  if (record.segmentSize == 0) {
    // The single-answer route's bytes: one run from the first byte.
    pass.segments = PlanSegments(size, pass.segmentSize);
    for (auto& segment : pass.segments)
      segment->held = std::min(segment->length, stat.size > segment->start ? stat.size - segment->start : 0);
  } else {
    if (record.segmentSize > kMaxSegmentSize || record.segmentSize % kMiB != 0) return false;
    pass.segmentSize = record.segmentSize;
    pass.segments = PlanSegments(size, pass.segmentSize);
    for (const HeldRange& range : record.held) {
      if (range.start % pass.segmentSize != 0 || range.start >= size) return false;
      Segment& segment = *pass.segments[static_cast<size_t>(range.start / pass.segmentSize)];
      if (range.count > segment.length || segment.start + range.count > stat.size) return false;
      segment.held = range.count;
    }
  }
  pass.validator = record.validator;
  pass.server = record.server;
  return true;
}

void OpenGate(Pass& pass, bool alone = false) {
  if (pass.opened.load()) return;
  {
    std::lock_guard<std::mutex> hold(pass.gateLock);
    if (pass.gateOpen) return;
    pass.oneConnection = alone;
    pass.gateOpen = true;
    pass.opened = true;
  }
  pass.gateOpened.notify_all();
}

// The first connection's bytes while the others wait: the gate opens once it
// is known whether they are needed.
void Probe(Pass& pass, size_t size) {
  if (pass.opened.load()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!pass.probing) {
    pass.probing = true;
    pass.probeStart = now;
  }
  pass.probed += size;
  if (now - pass.probeStart >= kProbeTime) {
    OpenGate(pass);
  } else if (pass.probed >= kProbeBytes) {
    OpenGate(pass, true);
  }
}

// False when the first connection keeps the file alone.
bool WaitForGate(Pass& pass) {
  std::unique_lock<std::mutex> hold(pass.gateLock);
  pass.gateOpened.wait(hold, [&] { return pass.gateOpen; });
  return !pass.oneConnection;
}

// Saves what every begun segment holds; a pass without a validator keeps no
// record. Under pass.lock.
void SaveRecord(Pass& pass) {
  if (pass.limits.recordPath.empty()) return;
  PartRecord record{pass.file.path, pass.file.sha256, pass.file.size, pass.validator, pass.server};
  record.segmentSize = pass.segmentSize;
  for (const auto& segment : pass.segments) {
    const uint64_t held = segment->held.load();
    if (held > 0) record.held.push_back({segment->start, held});
  }
  if (pass.validator.empty() || !SavePartRecord(pass.limits.recordPath, record))
    DeletePartRecord(pass.limits.recordPath);
  pass.savedAt = pass.received.load();
}

void SaveRecordNow(Pass& pass) {
  std::lock_guard<std::mutex> hold(pass.lock);
  SaveRecord(pass);
}

// Saves the record when enough came since the last save; never waits.
void SaveRecordNowAndThen(Pass& pass) {
  if (pass.received.load() - pass.savedAt < kRecordEvery) return;
  std::unique_lock<std::mutex> hold(pass.lock, std::try_to_lock);
  if (hold.owns_lock() && pass.received.load() - pass.savedAt >= kRecordEvery) SaveRecord(pass);
}

// One range answer for the rest of a segment, written where it belongs.
class SegmentWriter : public HttpStreamHandler {
 public:
  SegmentWriter(Pass& pass, Segment& segment, const std::string& server, bool first)
      : pass_(pass), segment_(segment), server_(server), from_(segment.start + segment.held.load()), first_(first) {
    pending_.reserve(kGather);
  }

  bool Head(const HttpHead& head, std::wstring& reason) override {
    const uint64_t end = segment_.start + segment_.length;
    if (head.status == 200) {
      if (!pass_.rangesSeen.load()) pass_.wholeAnswer = true;
      reason = L"sunucu bayt aralığı (Range) göndermiyor, dosyanın tamamını gönderdi";
      return false;
    }
    if (head.status != 206) {
      HttpResult status;
      FailWithStatus(status, head.status, true);
      reason = status.message;
      return false;
    }
    const int64_t total = pass_.file.size;
    if (head.rangeStart != static_cast<int64_t>(from_) || (head.rangeTotal >= 0 && head.rangeTotal != total) ||
        (head.contentLength >= 0 && static_cast<uint64_t>(head.contentLength) != end - from_)) {
      reason = L"sunucu istenen bayt aralığını göndermedi (" + ToUtf16(head.contentRange) + L")";
      return false;
    }
    pass_.rangesSeen = true;
    std::lock_guard<std::mutex> hold(pass_.lock);
    if (pass_.validator.empty()) {
      pass_.validator = HttpValidator(head.etag, head.lastModified);
      pass_.server = server_;
    }
    return true;
  }

  // Pieces are gathered and written (then hashed) a buffer's worth at a
  // time: the client hands over 16 KiB at most, and a system call, a lock and
  // a digest call per 16 KiB were a large share of a fast transfer's cost.
  bool Body(const uint8_t* data, size_t size, std::wstring& reason) override {
    if (segment_.start + segment_.held.load() + pending_.size() + size > segment_.start + segment_.length) {
      reason = L"sunucu istenenden fazla bayt gönderdi";
      return false;
    }
    pending_.insert(pending_.end(), data, data + size);
    return pending_.size() < kGather || Flush(reason);
  }

  // Writes what was gathered; after the request, whatever it came to.
  bool Flush(std::wstring& reason) {
    if (pending_.empty()) return true;
    const uint64_t at = segment_.start + segment_.held.load();
    uint32_t code = 0;
    if (!pass_.target.Write(at, pending_.data(), pending_.size(), code)) {
      reason = L"geçici dosyaya yazılamadı";
      writeCode_ = code;
      pending_.clear();
      return false;
    }
    const size_t size = pending_.size();
    segment_.held += size;
    pass_.received += size;
    pass_.counted += size;
    pass_.progress.downloadBytesDone.fetch_add(size);
    pass_.hash->Offer(at, pending_.data(), size);
    pending_.clear();
    SaveRecordNowAndThen(pass_);
    if (first_) Probe(pass_, size);
    return true;
  }

  uint32_t writeCode() const { return writeCode_; }

 private:
  Pass& pass_;
  Segment& segment_;
  const std::string& server_;
  const uint64_t from_;
  const bool first_;
  uint32_t writeCode_ = 0;
  std::vector<uint8_t> pending_;
};

std::wstring RangeText(const Segment& segment) {
  return FormatText(L"%llu-%llu", static_cast<unsigned long long>(segment.start),
                    static_cast<unsigned long long>(segment.start + segment.length - 1));
}

// Fetches what `segment` still lacks, attempt by attempt; false when it could
// not (the pass stops then) or the pass was stopped.
bool FetchSegment(Pass& pass, Segment& segment, const std::vector<size_t>& order, bool first) {
  const int attempts = std::max(kAttempts, static_cast<int>(order.size()));
  int pauseMs = kFirstPauseMs;
  for (int attempt = 1;; ++attempt) {
    if (segment.held.load() == segment.length) return true;
    if (pass.stop.load()) return false;
    if (pass.cancel.load()) {
      std::lock_guard<std::mutex> hold(pass.lock);
      pass.cancelled = true;
      return false;
    }
    const size_t mirror = order.empty() ? 0 : order[static_cast<size_t>(attempt - 1) % order.size()];
    const std::string& server = order.empty() ? pass.baseUrl : pass.mirrors->Url(mirror);
    // A mirror not asked yet for this segment is asked at once.
    if (attempt > 1 && (order.size() < 2 || attempt > static_cast<int>(order.size()))) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      pauseMs = std::min(pauseMs + kPauseStepMs, kLastPauseMs);
    }
    const uint64_t from = segment.start + segment.held.load();
    const std::string range =
        "bytes=" + std::to_string(from) + "-" + std::to_string(segment.start + segment.length - 1);
    SegmentWriter writer(pass, segment, server, first);
    HttpResult result = pass.client.GetRanges(ContentFileUrl(server, pass.file), range, writer, &pass.cancel);
    std::wstring flushReason;
    if (!writer.Flush(flushReason)) {
      result.ok = false;
      result.message = flushReason;
    }
    // A failing first connection lets the others try at once.
    if (!result.ok && !pass.wholeAnswer.load()) OpenGate(pass);
    {
      std::lock_guard<std::mutex> hold(pass.lock);
      pass.lastServer = server;
      pass.attemptsMax = std::max(pass.attemptsMax, attempt);
    }
    if (result.ok && segment.held.load() == segment.length) {
      SaveRecordNow(pass);
      return true;
    }
    if (result.cancelled) {
      std::lock_guard<std::mutex> hold(pass.lock);
      pass.cancelled = true;
      return false;
    }
    if (pass.wholeAnswer.load()) {
      pass.stop = true;
      return false;
    }
    std::wstring reason = result.ok ? L"bayt aralığı eksik geldi" : result.message;
    if (!order.empty()) pass.mirrors->MarkFailed(mirror);
    if (pass.log != nullptr) {
      std::wstring note = order.size() > 1 ? L" (sunucu: " + ToUtf16(server) + L")" : std::wstring();
      pass.log->Write(FormatText(L"  deneme %d/%d başarısız: %s [%s] — %s%s", attempt, attempts,
                                 ToUtf16(pass.file.path).c_str(), RangeText(segment).c_str(), reason.c_str(),
                                 note.c_str()));
    }
    if (attempt >= attempts || writer.writeCode() != 0) {
      std::lock_guard<std::mutex> hold(pass.lock);
      if (pass.error.empty()) {
        pass.error = std::move(reason);
        pass.errorCode = writer.writeCode() != 0 ? writer.writeCode() : result.winError;
      }
      pass.stop = true;
      return false;
    }
  }
}

// Opens the gate when the first thread leaves, whatever its first answer was.
class GateOpener {
 public:
  GateOpener(Pass& pass, bool first) : pass_(pass), first_(first) {}
  ~GateOpener() {
    if (first_) OpenGate(pass_);
  }
  GateOpener(const GateOpener&) = delete;
  GateOpener& operator=(const GateOpener&) = delete;

 private:
  Pass& pass_;
  bool first_;
};

// Segment i starts at the mirror a file of turn mirrorTurn + i would, so the
// segments spread over the mirrors as files do.
void SegmentThread(Pass& pass, bool first) {
  if (!first && !WaitForGate(pass)) return;
  GateOpener opener(pass, first);
  // The first thread has its worker's connection; the others take one per segment.
  ConnectionSlots* const slots = first ? nullptr : pass.slots;
  const auto needless = [&] {
    return pass.stop.load() || pass.cancel.load() || pass.next.load() >= pass.segments.size();
  };
  for (;;) {
    if (needless()) return;
    if (slots != nullptr && !slots->Acquire(needless)) return;
    const size_t index = pass.next.fetch_add(1);
    bool fetched = false;
    if (index < pass.segments.size()) {
      std::vector<size_t> order = pass.onlyMirror;
      if (order.empty() && pass.mirrors != nullptr) order = pass.mirrors->Order(pass.limits.mirrorTurn + index);
      fetched = FetchSegment(pass, *pass.segments[index], order, first);
    }
    if (slots != nullptr) slots->Release();
    if (!fetched) return;
  }
}

enum class PassEnd { Verified, WrongDigest, Failed, WholeAnswer };

// One pass over the file: takes what is held, fetches the rest on the
// threads, judges the digest.
PassEnd RunPass(Pass& pass, const std::wstring& tempPath, int32_t connections, bool keepHeld, ConnectionSlots* slots) {
  pass.slots = slots;
  if (!keepHeld || !TakeHeld(pass, tempPath, connections)) {
    if (!pass.limits.recordPath.empty()) DeletePartRecord(pass.limits.recordPath);
    DeleteFileAt(tempPath);
    pass.segmentSize = SegmentSizeFor(static_cast<uint64_t>(pass.file.size), connections);
    pass.segments = PlanSegments(static_cast<uint64_t>(pass.file.size), pass.segmentSize);
    pass.validator.clear();
    pass.server.clear();
  }
  uint64_t held = 0;
  for (const auto& segment : pass.segments) held += segment->held.load();
  uint32_t code = 0;
  if (!pass.target.Open(tempPath, code)) {
    pass.error = L"geçici dosya açılamadı";
    pass.errorCode = code;
    return PassEnd::Failed;
  }
  pass.counted = held;
  pass.progress.downloadBytesDone.fetch_add(held);
  pass.hash = std::make_unique<InOrderHash>(pass.target, pass.segments, pass.segmentSize,
                                            static_cast<uint64_t>(pass.file.size));
  size_t begun = 0;
  for (const auto& segment : pass.segments) begun += segment->held.load() < segment->length ? 1 : 0;
  const int32_t threads =
      static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(connections), std::max<size_t>(begun, 1)));
  std::atomic<size_t> threadNumber{0};
  const ThreadsRun run = RunOnThreads(threads, true, [&] { SegmentThread(pass, threadNumber.fetch_add(1) == 0); });
  if (run.failure) std::rethrow_exception(run.failure);

  bool whole = true;
  for (const auto& segment : pass.segments) whole = whole && segment->held.load() == segment->length;
  if (!whole) {
    pass.target.Close();
    if (pass.wholeAnswer.load() && !pass.cancelled && pass.error.empty()) return PassEnd::WholeAnswer;
    SaveRecordNow(pass);
    if (pass.cancelled) {
      pass.error = L"iptal edildi";
      pass.errorCode = 0;
    } else if (pass.error.empty()) {
      pass.error = pass.wholeAnswer.load() ? L"sunucu bayt aralığı (Range) göndermiyor" : L"indirme tamamlanamadı";
    }
    return PassEnd::Failed;
  }
  const std::string digest = pass.hash->Finish();
  pass.target.Close();
  if (digest == pass.file.sha256) return PassEnd::Verified;
  if (digest.empty()) {
    pass.error = L"geçici dosya okunamadı";
    return PassEnd::Failed;
  }
  pass.error = L"SHA-256 tutmadı (sunucudaki dosya manifestle aynı değil) — dosya REDDEDİLDİ";
  return PassEnd::WrongDigest;
}

}  // namespace

void ConnectionSlots::Release() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ++free_;
  }
  freed_.notify_one();
}

bool ConnectionSlots::Acquire(const std::function<bool()>& needless) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (needless()) return false;
    if (free_ > 0) {
      --free_;
      return true;
    }
    freed_.wait_for(hold, std::chrono::milliseconds(100));
  }
}

uint64_t SegmentSizeFor(uint64_t size, int32_t connections) {
  const uint64_t pieces = static_cast<uint64_t>(std::max(connections, 1)) * kSegmentsPerConnection;
  uint64_t segment = (size + pieces - 1) / pieces;
  segment = (segment + kMiB - 1) / kMiB * kMiB;
  return std::clamp(segment, kMinSegment, kMaxSegmentSize);
}

SegmentedEnd FetchSegmented(HttpClient& client, const std::string& baseUrl, const ManifestFile& file,
                            const std::wstring& tempPath, SyncProgress& progress, const std::atomic<bool>& cancel,
                            LauncherLog* log, const FetchLimits& limits, std::wstring& error, uint64_t& bytes,
                            uint32_t* errorCode) {
  MirrorSet* const mirrors = limits.mirrors != nullptr && limits.mirrors->Size() > 0 ? limits.mirrors : nullptr;
  const std::vector<size_t> order = mirrors != nullptr ? mirrors->Order(limits.mirrorTurn) : std::vector<size_t>{};
  const int32_t connections = std::max(limits.connections, 1);
  // Pass 0 spreads the segments over the mirrors; after a wrong digest the
  // file comes once more the same way (a broken transfer may be all it was),
  // then from each server alone, which finds a mirror with wrong bytes.
  const size_t passes = 2 + (order.size() > 1 ? order.size() : 0);
  uint64_t received = 0;
  for (size_t number = 0; number < passes; ++number) {
    Pass pass(client, file, progress, cancel, log, limits);
    pass.mirrors = mirrors;
    pass.baseUrl = baseUrl;
    if (number >= 2) pass.onlyMirror = {order[number - 2]};
    const PassEnd end = RunPass(pass, tempPath, connections, number == 0, limits.slots);
    received += pass.received.load();
    if (limits.report != nullptr) {
      limits.report->server = pass.lastServer.empty() ? baseUrl : pass.lastServer;
      limits.report->attempts = std::max(limits.report->attempts, pass.attemptsMax);
    }
    if (number == 0 && log != nullptr && end != PassEnd::WholeAnswer)
      log->Write(FormatText(L"  parçalı: %s — %zu parça (%s), %d bağlantı%s", ToUtf16(file.path).c_str(),
                            pass.segments.size(), FormatBytes(pass.segmentSize).c_str(), connections,
                            pass.oneConnection ? L" (tek bağlantı yetecek kadar hızlı)" : L""));
    if (end == PassEnd::Verified) {
      // Only a server that gave the whole file alone has proven its bytes.
      if (number >= 2) mirrors->MarkServed(order[number - 2]);
      if (!limits.recordPath.empty()) DeletePartRecord(limits.recordPath);
      bytes = received;
      return SegmentedEnd::Verified;
    }
    progress.downloadBytesDone.fetch_sub(pass.counted.load());
    if (end == PassEnd::WholeAnswer) {
      if (!limits.recordPath.empty()) DeletePartRecord(limits.recordPath);
      DeleteFileAt(tempPath);
      return SegmentedEnd::WholeAnswer;
    }
    error = pass.error;
    if (errorCode != nullptr) *errorCode = pass.errorCode;
    if (end == PassEnd::Failed) {
      // Bytes no record vouches for are of no use to a later fetch.
      PartRecord record;
      if (limits.recordPath.empty() || !LoadPartRecord(limits.recordPath, record)) DeleteFileAt(tempPath);
      return SegmentedEnd::Failed;
    }
    // Wrong bytes: nothing of them is kept.
    if (!limits.recordPath.empty()) DeletePartRecord(limits.recordPath);
    DeleteFileAt(tempPath);
    if (log != nullptr) log->Write(L"  " + ToUtf16(file.path) + L" — " + error);
    if (number >= 2 && mirrors != nullptr) mirrors->MarkFailed(order[number - 2]);
    if (cancel.load()) return SegmentedEnd::Failed;
  }
  return SegmentedEnd::Failed;
}

}  // namespace dl
