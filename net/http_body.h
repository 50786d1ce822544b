// What the client does with a response, shared by both platform halves: the
// status rules, the size cap of memory downloads, the Content-Length and
// expected-size rules of file downloads, the cancel checks, and the response
// cap of POST. Each sink fills the HttpResult of one call.
//
// A GET body that ends before its Content-Length is a broken transfer
// ("indirme yarıda kesildi", 12030) on every system, whether or not the
// system's HTTP stack noticed the lost connection itself.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/download_file.h"
#include "net/http_client.h"
#include "net/http_session.h"

namespace dl {

inline constexpr size_t kMemoryReadSize = 65536;
inline constexpr size_t kFileReadSize = 262144;
inline constexpr size_t kPostReadSize = 4096;

// The pace of one body transfer: the shared cap's waits, and the rate floor:
// a window of `windowMs` (time spent waiting for the cap not counted) that
// moved fewer than `minBytesPerSecond` is too slow. Either number 0: no floor.
class RateFloor {
 public:
  // The pace's floor and its shared cap (may be null), whose waits the floor
  // does not count.
  explicit RateFloor(const TransferPace& pace)
      : minBytesPerSecond_(pace.minBytesPerSecond), windowMs_(pace.minRateWindowMs), cap_(pace.cap) {}
  // The first window starts now (when the answer is accepted).
  void Start();
  // Waits until the shared cap lets `size` more bytes through.
  void TakeFromCap(size_t size, const std::atomic<bool>* cancel);
  // Judged before every read with the bytes moved so far: true when the
  // window that just ended was too slow; a window that passed starts the next.
  bool TooSlow(uint64_t moved);
  // "sunucu çok yavaş: ..." for the result.
  std::wstring Message() const;

 private:
  uint32_t minBytesPerSecond_;
  uint32_t windowMs_;
  RateLimit* cap_;
  std::chrono::steady_clock::time_point windowStart_;
  uint64_t windowBytes_ = 0;
  std::chrono::milliseconds windowCapWait_{0};
};

// GET into memory: status 200 only, at most `cap` bytes; the pace's floor
// and cap as for a file.
class MemoryBodySink : public HttpResponseSink {
 public:
  MemoryBodySink(HttpResult& result, std::string& body, uint64_t cap, const std::atomic<bool>* cancel,
                 const TransferPace& pace)
      : result_(result),
        body_(body),
        cap_(cap),
        cancel_(cancel),
        floor_(pace) {}
  bool Headers(const HttpHead& head) override;
  bool StopBeforeRead() override;
  size_t ReadSize() const override { return kMemoryReadSize; }
  bool Body(const uint8_t* data, size_t size) override;
  void BodyEnd() override;
  void BodyFailed(uint32_t error) override;

 private:
  HttpResult& result_;
  std::string& body_;
  uint64_t cap_;
  const std::atomic<bool>* cancel_;
  RateFloor floor_;
  int64_t contentLength_ = -1;
};

// GET into a file: the file is created only for a 200 whose Content-Length
// agrees with the expected size, or continued at the asked offset for a 206
// that answers the Range request with the same validator; closed (never
// deleted) on every path. The rate floor is judged before every read.
// Pieces smaller than a read are gathered and written (then hashed) a read's
// worth at a time: libcurl hands over 16 KiB at most, and a system call per
// 16 KiB was a large share of a download's cost. The piece that crosses the
// expected size is written and handed over alone, as the last.
class FileBodySink : public HttpResponseSink {
 public:
  FileBodySink(HttpResult& result, const std::wstring& path, const HttpChunkHandler& onChunk,
               const std::atomic<bool>* cancel, const FileGetOptions& options, const TransferPace& pace)
      : result_(result),
        path_(path),
        onChunk_(onChunk),
        cancel_(cancel),
        options_(options),
        expected_(options.expectedSize),
        floor_(pace) {}
  bool Headers(const HttpHead& head) override;
  bool StopBeforeRead() override;
  size_t ReadSize() const override { return kFileReadSize; }
  bool Body(const uint8_t* data, size_t size) override;
  void BodyEnd() override;
  void BodyFailed(uint32_t error) override;

 private:
  HttpResult& result_;
  const std::wstring& path_;
  const HttpChunkHandler& onChunk_;
  const std::atomic<bool>* cancel_;
  const FileGetOptions& options_;
  int64_t expected_;
  // Opens the file for the accepted answer; false after failing the result.
  bool OpenFile(const HttpHead& head);
  // True (after failing the result) when the floor's window ended too slow.
  bool BelowFloor();
  // Writes the chunk, counts it and hands it over; false after failing the result.
  bool WriteChunk(const uint8_t* data, size_t size);
  bool WritePending();

  int64_t contentLength_ = -1;
  uint64_t offset_ = 0;  // where the body starts in the file
  DownloadFile file_;
  RateFloor floor_;
  std::vector<uint8_t> pending_;  // received, not yet written
};

// A streamed GET (GetRanges): the handler judges the head and takes the body;
// the cancel flag, the pace's floor and cap as for a file.
class StreamBodySink : public HttpResponseSink {
 public:
  StreamBodySink(HttpResult& result, HttpStreamHandler& handler, const std::atomic<bool>* cancel,
                 const TransferPace& pace)
      : result_(result),
        handler_(handler),
        cancel_(cancel),
        floor_(pace) {}
  bool Headers(const HttpHead& head) override;
  bool StopBeforeRead() override;
  size_t ReadSize() const override { return kFileReadSize; }
  bool Body(const uint8_t* data, size_t size) override;
  void BodyEnd() override;
  void BodyFailed(uint32_t error) override;

 private:
  HttpResult& result_;
  HttpStreamHandler& handler_;
  const std::atomic<bool>* cancel_;
  RateFloor floor_;
  int64_t contentLength_ = -1;
};

// POST answer: any status, at most `cap` bytes kept; a broken answer is not
// an error. The caller judges the status afterwards.
class PostBodySink : public HttpResponseSink {
 public:
  PostBodySink(HttpResult& result, std::string& response, size_t cap)
      : result_(result), response_(response), cap_(cap) {}
  bool Headers(const HttpHead& head) override;
  bool StopBeforeRead() override { return false; }
  size_t ReadSize() const override { return kPostReadSize; }
  bool Body(const uint8_t* data, size_t size) override;
  void BodyEnd() override {}
  void BodyFailed(uint32_t error) override {}

 private:
  HttpResult& result_;
  std::string& response_;
  size_t cap_;
};

}  // namespace dl
