#include "net/http_body.h"

#include <algorithm>

#include "base/error.h"
#include "base/format.h"
#include "net/http_messages.h"

namespace dl {
namespace {

// WinHTTP's "connection terminated abnormally".
constexpr uint32_t kConnectionError = 12030;

bool IsSet(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

bool EndedEarly(int64_t contentLength, uint64_t received) {
  return contentLength >= 0 && received < static_cast<uint64_t>(contentLength);
}

}  // namespace

bool MemoryBodySink::Headers(uint32_t status, int64_t contentLength) {
  result_.status = status;
  contentLength_ = contentLength;
  if (status != 200) {
    FailWithStatus(result_, status, true);
    return false;
  }
  return true;
}

bool MemoryBodySink::StopBeforeRead() {
  if (!IsSet(cancel_)) return false;
  FailCancelled(result_);
  return true;
}

bool MemoryBodySink::Body(const uint8_t* data, size_t size) {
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

bool FileBodySink::Headers(uint32_t status, int64_t contentLength) {
  result_.status = status;
  contentLength_ = contentLength;
  if (status != 200) {
    FailWithStatus(result_, status, true);
    return false;
  }
  if (expected_ >= 0 && contentLength >= 0 && contentLength != expected_) {
    FailWithText(result_, FormatText(L"sunucudaki dosyanın boyutu farklı (%lld, beklenen %lld) — "
                                     L"sunucudaki manifest eski olabilir",
                                     static_cast<long long>(contentLength),
                                     static_cast<long long>(expected_)));
    return false;
  }
  uint32_t error = 0;
  if (!file_.Create(path_, error)) {
    FailWithSystemError(result_, L"geçici dosya yazılamadı", error);
    return false;
  }
  return true;
}

bool FileBodySink::StopBeforeRead() {
  if (!IsSet(cancel_)) return false;
  // What was gathered but not written is dropped with the download.
  pending_.clear();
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
  result_.bytes += size;
  if (onChunk_) onChunk_(data, size);
  return true;
}

bool FileBodySink::WritePending() {
  if (pending_.empty()) return true;
  const bool written = WriteChunk(pending_.data(), pending_.size());
  pending_.clear();
  return written;
}

bool FileBodySink::Body(const uint8_t* data, size_t size) {
  if (expected_ >= 0 && result_.bytes + pending_.size() + size > static_cast<uint64_t>(expected_)) {
    if (WritePending() && WriteChunk(data, size)) {
      uint32_t ignored = 0;
      file_.Close(ignored);
      FailWithText(result_, L"sunucu beklenenden fazla veri gönderdi");
    }
    return false;
  }
  if (pending_.size() + size > kFileReadSize && !WritePending()) return false;
  if (pending_.empty() && size >= kFileReadSize) return WriteChunk(data, size);
  if (pending_.capacity() == 0) {
    const uint64_t likely = expected_ >= 0 ? static_cast<uint64_t>(expected_) : kFileReadSize;
    pending_.reserve(static_cast<size_t>(std::min<uint64_t>(likely, kFileReadSize)));
  }
  pending_.insert(pending_.end(), data, data + size);
  return pending_.size() < kFileReadSize || WritePending();
}

void FileBodySink::BodyEnd() {
  if (!WritePending()) return;
  // A failed close can mean the last data never reached the disk.
  uint32_t error = 0;
  if (!file_.Close(error)) {
    FailWithSystemError(result_, L"diske yazılamadı", error != 0 ? error : 29);
    return;
  }
  if (EndedEarly(contentLength_, result_.bytes)) {
    FailWithSystemError(result_, L"indirme yarıda kesildi", kConnectionError);
    return;
  }
  result_.ok = true;
}

void FileBodySink::BodyFailed(uint32_t error) {
  uint32_t ignored = 0;
  file_.Close(ignored);
  FailWithSystemError(result_, L"indirme yarıda kesildi", error);
}

bool PostBodySink::Headers(uint32_t status, int64_t contentLength) {
  result_.status = status;
  return true;
}

bool PostBodySink::Body(const uint8_t* data, size_t size) {
  if (response_.size() + size > cap_) {
    response_.append(reinterpret_cast<const char*>(data), cap_ - response_.size());
    return false;
  }
  response_.append(reinterpret_cast<const char*>(data), size);
  return true;
}

}  // namespace dl
