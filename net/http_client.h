// The synchronous HTTP client every network request of the launcher goes
// through: GET into memory, GET into a file, and POST.
//
// Failures come back in HttpResult with a Turkish message (and the Windows
// error code where the system reported one); nothing throws. There is no retry
// here: callers decide about retries and about continuing a file from where an
// earlier transfer stopped (a Range request guarded by If-Range). One client
// may be used by many threads at once: each call opens and closes its own
// connection and request.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace dl {

struct HttpResult {
  bool ok = false;         // status 200 and the whole body received (and written)
  bool cancelled = false;  // the caller's cancel flag stopped the call
  bool notFound = false;   // the server answered 404 or 410
  // A file GET that continues kept bytes: the answer spoke against them (a
  // range or a version other than asked, or none of the file: 416).
  bool rangeRefused = false;
  uint32_t status = 0;     // HTTP status, 0 when no response arrived
  uint32_t winError = 0;   // Windows error code of the failing call, 0 if none
  uint64_t bytes = 0;      // body bytes received (GET) or sent (POST)
  uint64_t offset = 0;     // file GET: where the received body starts in the file
  std::wstring message;    // empty on success, else the Turkish reason
};

// Time-outs in milliseconds.
struct HttpTimeouts {
  uint32_t resolveMs;
  uint32_t connectMs;
  uint32_t sendMs;
  uint32_t receiveMs;
};

// Every request of the client; the receive time-out bounds each wait for
// response headers or for the next body bytes.
inline constexpr HttpTimeouts kHttpSessionTimeouts = {10000, 10000, 30000, 60000};
// POST requests (crash reports) give up sooner.
inline constexpr HttpTimeouts kHttpPostTimeouts = {5000, 5000, 15000, 15000};

// Called with every chunk of a file body (at most 256 KiB) right after it was
// written; on the downloading thread.
using HttpChunkHandler = std::function<void(const uint8_t* data, size_t size)>;

class HttpSession;
class RateLimit;
struct HttpHead;

// How every GET of a client is paced: the rate floor, the shared speed cap
// and the deadline travel together, given once when the client is made, so
// no request of a run can be left without them.
struct TransferPace {
  // A body that moves fewer than `minBytesPerSecond` over a window of
  // `minRateWindowMs` fails with 12002 (time spent waiting for `cap` is not
  // counted), and no single wait for the server outlasts the window. 0 in
  // either: no floor.
  uint32_t minBytesPerSecond = 0;
  uint32_t minRateWindowMs = 0;
  RateLimit* cap = nullptr;  // shared speed cap, may be null; owned by the caller
  // Every call ends by then (12002 when it had to stop), however slowly the
  // server sends; the default never comes.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// What a file GET continues.
struct FileGetOptions {
  // The file's whole size; < 0 unknown (see GetToFile).
  int64_t expectedSize = -1;
  // Bytes already in the file from an earlier transfer. When > 0 (and
  // `ifRange` is set) the rest is asked for with "Range: bytes=N-" and
  // "If-Range: <ifRange>": a 206 from byte N with the same validator is
  // appended after those bytes; a 200 (the file changed, or the server ignores
  // ranges) replaces the file from its first byte. Any other partial answer
  // fails without touching the file.
  uint64_t resumeFrom = 0;
  std::string ifRange;
  // Called once the answer is accepted, before the first body byte reaches the
  // file: the server's validator (HttpValidator) and where the body starts
  // (resumeFrom for a continued file, 0 for a whole one).
  std::function<void(const std::string& validator, uint64_t offset)> onStart;
};

// Takes the answer of a streamed GET as it arrives, on the downloading thread.
class HttpStreamHandler {
 public:
  virtual ~HttpStreamHandler() = default;
  // The final answer's head. False refuses it before any body byte is read,
  // with the Turkish `reason`.
  virtual bool Head(const HttpHead& head, std::wstring& reason) = 0;
  // The body in order, at most 256 KiB at a time. False stops the transfer,
  // with the Turkish `reason`.
  virtual bool Body(const uint8_t* data, size_t size, std::wstring& reason) = 0;
};

class HttpClient {
 public:
  // Opens the client with the production time-outs. When the system refuses
  // to open an HTTP session every call fails with "HTTP oturumu açılamadı".
  HttpClient();
  // For tests: shorter time-outs for every request and for POST requests.
  HttpClient(const HttpTimeouts& session, const HttpTimeouts& post);
  // Every GET of this client keeps `pace` (its floor, cap and deadline); the
  // cap, when set, must outlive the client.
  explicit HttpClient(const TransferPace& pace);
  HttpClient(const HttpTimeouts& session, const HttpTimeouts& post, const TransferPace& pace);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const TransferPace& pace() const { return pace_; }

  // GET with "Cache-Control: no-cache" and "Pragma: no-cache". `body` is
  // cleared first and receives the response body; more than `cap` bytes fail
  // with error 223 and leave what was read in `body`.
  HttpResult GetToMemory(const std::string& url, std::string& body, uint64_t cap,
                         const std::atomic<bool>* cancel = nullptr);

  // GET into `path` (created anew, truncated). `expectedSize` < 0 means
  // unknown; when known, a differing Content-Length fails before the file is
  // created and more bytes than expected fail after the chunk that crossed the
  // limit. The file is never deleted here: after a failure the caller finds it
  // closed, possibly partly written (or absent when it was never created).
  HttpResult GetToFile(const std::string& url, const std::wstring& path, const HttpChunkHandler& onChunk,
                       const std::atomic<bool>* cancel, int64_t expectedSize);
  // The same with a continued transfer. The chunks
  // handed to `onChunk` are the received ones only (not the kept bytes).
  HttpResult GetToFile(const std::string& url, const std::wstring& path, const HttpChunkHandler& onChunk,
                       const std::atomic<bool>* cancel, const FileGetOptions& options);

  // GET with "Range: <rangeValue>" (as "bytes=0-99,200-299"), the answer handed
  // to `handler` piece by piece and never held whole. ok: the handler took the
  // head and every body byte, and the body was as long as its Content-Length
  // said; the status is the handler's to judge.
  HttpResult GetRanges(const std::string& url, const std::string& rangeValue, HttpStreamHandler& handler,
                       const std::atomic<bool>* cancel);

  // POST of `body` with `headers` (CRLF-terminated lines, may be empty).
  // `response` receives at most `responseCap` bytes of the answer; the rest is
  // dropped without an error. ok means status 200.
  HttpResult Post(const std::string& url, const std::wstring& headers, const std::string& body, std::string& response,
                  size_t responseCap);

 private:
  void NoteDeadline(HttpResult& result) const;

  std::unique_ptr<HttpSession> session_;
  TransferPace pace_;
};

// The validator of an answer for a later If-Range: a strong ETag, else
// Last-Modified; empty when the server gave neither.
std::string HttpValidator(const std::string& etag, const std::string& lastModified);

}  // namespace dl
