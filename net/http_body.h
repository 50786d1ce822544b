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

// GET into memory: status 200 only, at most `cap` bytes.
class MemoryBodySink : public HttpResponseSink {
 public:
  MemoryBodySink(HttpResult& result, std::string& body, uint64_t cap, const std::atomic<bool>* cancel)
      : result_(result), body_(body), cap_(cap), cancel_(cancel) {}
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
               const std::atomic<bool>* cancel, const FileGetOptions& options)
      : result_(result),
        path_(path),
        onChunk_(onChunk),
        cancel_(cancel),
        options_(options),
        expected_(options.expectedSize) {}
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
  // The rate floor's current window.
  std::chrono::steady_clock::time_point windowStart_;
  uint64_t windowBytes_ = 0;
  std::chrono::milliseconds windowCapWait_{0};
  std::vector<uint8_t> pending_;  // received, not yet written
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
