/*
 * Implements the response sinks and the rate floor they share. Each sink serves one exchange:
 * Headers accepts or refuses the answer and starts the floor's first window, StopBeforeRead stops
 * on cancellation or a too-slow window, Body takes each received piece, and BodyEnd or BodyFailed
 * settles the outcome. Every failure goes into the caller's HttpResult, which only a complete body
 * marks ok.
 */
#include "net/http_body.h"

#include <algorithm>
#include <exception>

#include "base/error.h"
#include "base/format.h"
#include "base/text.h"
#include "net/http_messages.h"
#include "net/rate_limit.h"

namespace dl {
namespace {

// WinHTTP's "connection terminated abnormally".
constexpr uint32_t kConnectionError = 12030;
// WinHTTP's "the operation timed out".
constexpr uint32_t kTimeoutError = 12002;

// A null flag means the call cannot be cancelled.
bool IsSet(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

// A negative length means none was announced, so the body never counts as ended early; length 1000
// with 800 received does.
bool EndedEarly(int64_t contentLength, uint64_t received) {
  return contentLength >= 0 && received < static_cast<uint64_t>(contentLength);
}

}  // namespace

void RateFloor::Start() {
  windowStart_ = std::chrono::steady_clock::now();
  windowBytes_ = 0;
  windowCapWait_ = std::chrono::milliseconds(0);
}

// The time the cap made this call wait goes into the window's cap wait, which TooSlow subtracts;
// with no cap nothing waits.
void RateFloor::TakeFromCap(size_t size, const std::atomic<bool>* cancel) {
  if (cap_ != nullptr) windowCapWait_ += cap_->Take(size, cancel);
}

// No window is judged before windowMs of non-waiting time. Example: window 10000 ms, floor 1000
// B/s, 10500 ms elapsed with 500 ms of cap waits gives 10000 ms; 9000 bytes moved gives 9,000,000
// < 10,000,000, so too slow. A passing window becomes the base of the next; a failing one is left
// unchanged.
bool RateFloor::TooSlow(uint64_t moved) {
  if (minBytesPerSecond_ == 0 || windowMs_ == 0) return false;
  const auto now = std::chrono::steady_clock::now();
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart_) - windowCapWait_;
  if (spent.count() < static_cast<int64_t>(windowMs_)) return false;
  if ((moved - windowBytes_) * 1000 >=
      static_cast<uint64_t>(minBytesPerSecond_) * static_cast<uint64_t>(spent.count())) {
    windowStart_ = now;
    windowBytes_ = moved;
    windowCapWait_ = std::chrono::milliseconds(0);
    return false;
  }
  return true;
}

// The window is shown in whole seconds, rounded up: 2500 ms prints 3.
std::wstring RateFloor::Message() const {
  return FormatText(L"sunucu çok yavaş: %u sn boyunca saniyede %s altında kaldı", (windowMs_ + 999) / 1000,
                    FormatBytes(minBytesPerSecond_).c_str());
}

bool MemoryBodySink::Headers(const HttpHead& head) {
  result_.status = head.status;
  contentLength_ = head.contentLength;
  if (head.status != 200) {
    FailWithStatus(result_, head.status, true);
    return false;
  }
  // The announced length is taken whole at once: growing by doubling would
  // hold up to twice a large manifest, and both copies while it moves.
  // Memory is only promised here; a server that sends less costs nothing more.
  if (head.contentLength > 0) {
    try {
      body_.reserve(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(head.contentLength), cap_)));
    } catch (const std::exception&) {
      // Left to grow as the bytes come; the cap still holds.
    }
  }
  // Started only after the answer is accepted, so waiting for the headers is not charged to the
  // first window.
  floor_.Start();
  return true;
}

bool MemoryBodySink::StopBeforeRead() {
  if (IsSet(cancel_)) {
    FailCancelled(result_);
    return true;
  }
  if (!floor_.TooSlow(body_.size())) return false;
  FailWithText(result_, floor_.Message());
  result_.winError = kTimeoutError;
  result_.bytes = body_.size();
  return true;
}

bool MemoryBodySink::Body(const uint8_t* data, size_t size) {
  // The cap wait comes first, even for a piece the size check then rejects.
  floor_.TakeFromCap(size, cancel_);
  // Checked before appending, so body never exceeds cap: with cap 100, 90 held and 20 arriving, it
  // fails and nothing is added.
  if (body_.size() + size > cap_) {
    FailWithSystemError(result_, L"yanıt beklenenden büyük", kErrorFileTooLarge);
    result_.bytes = body_.size();
    return false;
  }
  body_.append(reinterpret_cast<const char*>(data), size);
  result_.bytes = body_.size();
  return true;
}

void MemoryBodySink::BodyEnd() {
  result_.bytes = body_.size();
  if (EndedEarly(contentLength_, body_.size())) {
    FailWithSystemError(result_, L"indirme yarıda kesildi", kConnectionError);
    return;
  }
  result_.ok = true;
}

void MemoryBodySink::BodyFailed(uint32_t error) {
  FailWithSystemError(result_, L"indirme yarıda kesildi", error);
  result_.bytes = body_.size();
}

bool FileBodySink::Headers(const HttpHead& head) {
  result_.status = head.status;
  contentLength_ = head.contentLength;
  // A resume was asked only when both Range and If-Range were sent; GetToFile adds those headers
  // under this same condition.
  const bool asked = options_.resumeFrom > 0 && !options_.ifRange.empty();
  // A 200 is always accepted as a full body; a 206 only when a range was asked. A 416 to an asked
  // range is marked as a refused range.
  if (head.status != 200 && !(head.status == 206 && asked)) {
    result_.rangeRefused = asked && head.status == 416;
    FailWithStatus(result_, head.status, true);
    return false;
  }
  const std::string validator = HttpValidator(head.etag, head.lastModified);
  // For a 206, the range must start at the asked offset and, when both are known, its total must
  // equal the expected size; a differing non-empty validator means the file changed. Each of these
  // marks the range refused.
  if (head.status == 206) {
    // Only the asked range of the same file continues what is kept.
    if (head.rangeStart != static_cast<int64_t>(options_.resumeFrom) ||
        (expected_ >= 0 && head.rangeTotal >= 0 && head.rangeTotal != expected_)) {
      result_.rangeRefused = true;
      FailWithText(result_, L"sunucu istenen aralığı göndermedi");
      return false;
    }
    if (!validator.empty() && validator != options_.ifRange) {
      result_.rangeRefused = true;
      FailWithText(result_, L"sunucudaki dosya değişmiş (doğrulayıcı farklı)");
      return false;
    }
    // Only a 206 moves the start: a 200 leaves offset_ at 0, so the file is made anew even when a
    // resume was asked.
    offset_ = options_.resumeFrom;
  }
  // The body must be exactly the rest of the expected size: expected 1,000,000, resuming at
  // 400,000, a 206 of 500,000 fails and reports 900,000 against 1,000,000. A length of -1 skips
  // the check.
  const int64_t wanted = expected_ >= 0 ? expected_ - static_cast<int64_t>(offset_) : -1;
  if (wanted >= 0 && head.contentLength >= 0 && head.contentLength != wanted) {
    result_.rangeRefused = head.status == 206;
    FailWithText(result_, FormatText(L"sunucudaki dosyanın boyutu farklı (%lld, beklenen %lld) — "
                                     L"sunucudaki manifest eski olabilir",
                                     static_cast<long long>(head.contentLength + static_cast<int64_t>(offset_)),
                                     static_cast<long long>(expected_)));
    return false;
  }
  // The file is opened only after every check, so a refused answer never creates or truncates it.
  if (!OpenFile(head)) return false;
  result_.offset = offset_;
  floor_.Start();
  if (options_.onStart) options_.onStart(validator, offset_);
  return true;
}

bool FileBodySink::OpenFile(const HttpHead& head) {
  uint32_t error = 0;
  const bool opened = offset_ > 0 ? file_.OpenAt(path_, offset_, error) : file_.Create(path_, error);
  if (!opened) {
    FailWithSystemError(result_, L"geçici dosya yazılamadı", error);
    return false;
  }
  return true;
}

bool FileBodySink::BelowFloor() {
  // Gathered but unwritten bytes count as moved; they are written before closing, so a later
  // transfer can continue after them.
  if (!floor_.TooSlow(result_.bytes + pending_.size())) return false;
  WritePending();
  uint32_t ignored = 0;
  file_.Close(ignored);
  FailWithText(result_, floor_.Message());
  result_.winError = kTimeoutError;
  return true;
}

bool FileBodySink::StopBeforeRead() {
  if (!IsSet(cancel_)) return BelowFloor();
  // What was gathered is written: a later transfer may continue after it.
  WritePending();
  uint32_t ignored = 0;
  file_.Close(ignored);
  FailCancelled(result_);
  return true;
}

bool FileBodySink::WriteChunk(const uint8_t* data, size_t size) {
  uint32_t error = 0;
  if (!file_.Write(data, size, error)) {
    uint32_t ignored = 0;
    file_.Close(ignored);
    FailWithSystemError(result_, L"diske yazılamadı", error != 0 ? error : 29);
    return false;
  }
  // bytes counts only what this transfer wrote, not the offset before it.
  result_.bytes += size;
  if (onChunk_) onChunk_(data, size);
  return true;
}

bool FileBodySink::WritePending() {
  // pending_ is cleared even when the write fails; WriteChunk has then already closed the file and
  // failed the result.
  if (pending_.empty()) return true;
  const bool written = WriteChunk(pending_.data(), pending_.size());
  pending_.clear();
  return written;
}

bool FileBodySink::Body(const uint8_t* data, size_t size) {
  floor_.TakeFromCap(size, cancel_);
  // Example: expected 1000, offset 0, 900 written, 50 pending, 100 arriving gives 1050 > 1000. The
  // gathered bytes and the crossing piece are still written and handed over before failing, and
  // false stops the transfer.
  if (expected_ >= 0 && offset_ + result_.bytes + pending_.size() + size > static_cast<uint64_t>(expected_)) {
    if (WritePending() && WriteChunk(data, size)) {
      uint32_t ignored = 0;
      file_.Close(ignored);
      FailWithText(result_, L"sunucu beklenenden fazla veri gönderdi");
    }
    return false;
  }
  // A piece that would overfill the buffer flushes it first: with 250000 pending, 16384 arriving
  // exceeds 262144, so the 250000 are written and the 16384 start a new batch.
  if (pending_.size() + size > kFileReadSize && !WritePending()) return false;
  // With nothing gathered, a piece of a full read or more is written straight from the caller's
  // buffer, skipping a copy.
  if (pending_.empty() && size >= kFileReadSize) return WriteChunk(data, size);
  // Sized once, on first use, to a read or to the whole expected size when smaller.
  if (pending_.capacity() == 0) {
    const uint64_t likely = expected_ >= 0 ? static_cast<uint64_t>(expected_) : kFileReadSize;
    pending_.reserve(static_cast<size_t>(std::min<uint64_t>(likely, kFileReadSize)));
  }
  pending_.insert(pending_.end(), data, data + size);
  return pending_.size() < kFileReadSize || WritePending();
}

void FileBodySink::BodyEnd() {
  // A failed flush has already closed the file and failed the result.
  if (!WritePending()) return;
  // A failed close can mean the last data never reached the disk.
  uint32_t error = 0;
  if (!file_.Close(error)) {
    FailWithSystemError(result_, L"diske yazılamadı", error != 0 ? error : 29);
    return;
  }
  // Headers checked Content-Length against the expected size; here the bytes actually received
  // must reach that length.
  if (EndedEarly(contentLength_, result_.bytes)) {
    FailWithSystemError(result_, L"indirme yarıda kesildi", kConnectionError);
    return;
  }
  result_.ok = true;
}

void FileBodySink::BodyFailed(uint32_t error) {
  WritePending();
  uint32_t ignored = 0;
  file_.Close(ignored);
  FailWithSystemError(result_, L"indirme yarıda kesildi", error);
}

bool StreamBodySink::Headers(const HttpHead& head) {
  result_.status = head.status;
  contentLength_ = head.contentLength;
  std::wstring reason;
  // The handler decides which answers it takes and supplies the text of any refusal.
  if (!handler_.Head(head, reason)) {
    FailWithText(result_, reason);
    return false;
  }
  floor_.Start();
  return true;
}

bool StreamBodySink::StopBeforeRead() {
  if (IsSet(cancel_)) {
    FailCancelled(result_);
    return true;
  }
  if (!floor_.TooSlow(result_.bytes)) return false;
  FailWithText(result_, floor_.Message());
  result_.winError = kTimeoutError;
  return true;
}

bool StreamBodySink::Body(const uint8_t* data, size_t size) {
  floor_.TakeFromCap(size, cancel_);
  // Counted before the handler sees the piece, so a refused piece still counts.
  result_.bytes += size;
  std::wstring reason;
  if (handler_.Body(data, size, reason)) return true;
  FailWithText(result_, reason);
  return false;
}

void StreamBodySink::BodyEnd() {
  if (EndedEarly(contentLength_, result_.bytes)) {
    FailWithSystemError(result_, L"indirme yarıda kesildi", kConnectionError);
    return;
  }
  result_.ok = true;
}

void StreamBodySink::BodyFailed(uint32_t error) { FailWithSystemError(result_, L"indirme yarıda kesildi", error); }

bool PostBodySink::Headers(const HttpHead& head) {
  result_.status = head.status;
  return true;
}

bool PostBodySink::Body(const uint8_t* data, size_t size) {
  // Past the cap only the part that fits is kept, and false stops the reading.
  if (response_.size() + size > cap_) {
    response_.append(reinterpret_cast<const char*>(data), cap_ - response_.size());
    return false;
  }
  response_.append(reinterpret_cast<const char*>(data), size);
  return true;
}

}  // namespace dl
