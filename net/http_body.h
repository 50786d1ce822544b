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

// The rate floor of one body transfer: a window of `windowMs` (time spent
// waiting for the shared cap not counted) that moved fewer than
// `minBytesPerSecond` is too slow. Either number 0: no floor.
class RateFloor {
 public:
  RateFloor(uint32_t minBytesPerSecond, uint32_t windowMs)
      : minBytesPerSecond_(minBytesPerSecond), windowMs_(windowMs) {}
  // The first window starts now (when the answer is accepted).
  void Start();
  void CapWaited(std::chrono::milliseconds wait) { windowCapWait_ += wait; }
  // Judged before every read with the bytes moved so far: true when the
  // window that just ended was too slow; a window that passed starts the next.
  bool TooSlow(uint64_t moved);
  // "sunucu çok yavaş: ..." for the result.
  std::wstring Message() const;

 private:
  uint32_t minBytesPerSecond_;
  uint32_t windowMs_;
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
        speedCap_(pace.cap),
        floor_(pace.minBytesPerSecond, pace.minRateWindowMs) {}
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
  RateLimit* speedCap_;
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
        cap_(pace.cap),
        expected_(options.expectedSize),
        floor_(pace.minBytesPerSecond, pace.minRateWindowMs) {}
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
  RateLimit* cap_;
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
        cap_(pace.cap),
        floor_(pace.minBytesPerSecond, pace.minRateWindowMs) {}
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
  RateLimit* cap_;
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
