/*
 * Runs GET and POST calls through one owned HttpSession. Each call checks the session and URL,
 * builds an HttpRequest with its headers and timeouts, hands a body sink to the session's
 * Exchange, and records a failed stage in the result. GET calls also check the cancel flag before
 * sending, apply the client's TransferPace (deadline, rate floor, shared cap), and afterwards
 * relabel a failure that happened past the deadline. POST uses the session's POST timeouts and no
 * pace.
 */
#include "net/http_client.h"

#include <algorithm>

#include "base/format.h"
#include "base/unicode.h"
#include "net/http_body.h"
#include "net/http_messages.h"
#include "net/http_session.h"

namespace dl {
namespace {

// Error code of a client without a session: "the device is not ready".
constexpr uint32_t kNoSessionError = 21;
// WinHTTP's "the operation timed out".
constexpr uint32_t kDeadlineError = 12002;

bool IsSet(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

// The steps every call shares before anything is sent.
bool Prepare(const HttpSession& session, const std::string& url, HttpUrl& parsed, HttpResult& result) {
  // A client whose session did not open fails every call with a fixed code before the URL is
  // looked at.
  if (!session.open()) {
    FailWithSystemError(result, L"HTTP oturumu açılamadı", kNoSessionError);
    return false;
  }
  uint32_t error = 0;
  if (!session.SplitUrl(url, parsed, error)) {
    FailWithSystemError(result, FormatText(L"geçersiz adres (%s)", ToUtf16(url).c_str()), error);
    return false;
  }
  return true;
}

// Prepare, then the cancel check every GET makes before it sends anything.
bool PrepareGet(const HttpSession& session, const std::string& url, const std::atomic<bool>* cancel, HttpUrl& parsed,
                HttpResult& result) {
  if (!Prepare(session, url, parsed, result)) return false;
  if (IsSet(cancel)) {
    FailCancelled(result);
    return false;
  }
  return true;
}

}  // namespace

// A call that failed because the client's deadline passed says so, whatever
// stage it was in.
void HttpClient::NoteDeadline(HttpResult& result) const {
  // Successful or cancelled calls, and a client with no deadline (the maximum time point), keep
  // their result; any other failure after the deadline is replaced by a timeout, whatever stage it
  // failed in.
  if (result.ok || result.cancelled || pace_.deadline == std::chrono::steady_clock::time_point::max()) return;
  if (std::chrono::steady_clock::now() < pace_.deadline) return;
  FailWithSystemError(result, L"sunucu süresinde yanıt vermedi", kDeadlineError);
}

namespace {

void Run(const HttpSession& session, const HttpUrl& url, const HttpRequest& request, HttpResponseSink& sink,
         HttpResult& result) {
  const HttpExchangeResult exchange = session.Exchange(url, request, sink);
  // An exchange that reached the response stage was settled by the sink; an earlier stage's
  // failure is filled in from the stage, its error and the host.
  if (exchange.stage != HttpStage::Response) FailAtStage(result, exchange.stage, exchange.error, url.host);
}

// The pace's deadline for the request and, since a server that sends nothing
// at all is below any floor, no single wait longer than the floor's window.
void Paced(const TransferPace& pace, HttpTimeouts& timeouts, HttpRequest& request) {
  // The deadline always goes on the request; timeouts are narrowed only when a floor is active,
  // e.g. a 30000 ms receive timeout with a 10000 ms window becomes 10000 ms. request.timeouts then
  // points at the caller's local copy, which must outlive the exchange.
  request.deadline = pace.deadline;
  if (pace.minBytesPerSecond == 0 || pace.minRateWindowMs == 0) return;
  timeouts.receiveMs = std::min(timeouts.receiveMs, pace.minRateWindowMs);
  request.timeouts = &timeouts;
}

}  // namespace

HttpClient::HttpClient() : HttpClient(kHttpSessionTimeouts, kHttpPostTimeouts) {}

HttpClient::HttpClient(const HttpTimeouts& session, const HttpTimeouts& post)
    : session_(std::make_unique<HttpSession>(session, post)) {}

HttpClient::HttpClient(const TransferPace& pace) : HttpClient(kHttpSessionTimeouts, kHttpPostTimeouts, pace) {}

HttpClient::HttpClient(const HttpTimeouts& session, const HttpTimeouts& post, const TransferPace& pace)
    : session_(std::make_unique<HttpSession>(session, post)), pace_(pace) {}

HttpClient::~HttpClient() = default;

std::string HttpValidator(const std::string& etag, const std::string& lastModified) {
  // A weak ETag may not guard a range: the bytes behind it may differ.
  if (!etag.empty() && etag.compare(0, 2, "W/") != 0) return etag;
  return lastModified;
}

HttpResult HttpClient::GetToMemory(const std::string& url, std::string& body, uint64_t cap,
                                   const std::atomic<bool>* cancel) {
  // Cleared before any check, so a call that fails early leaves body empty.
  body.clear();
  HttpResult result;
  HttpUrl parsed;
  if (!PrepareGet(*session_, url, cancel, parsed, result)) return result;
  HttpRequest request;
  // Caches between here and the server must not hand out an older manifest.
  request.headers = L"Cache-Control: no-cache\r\nPragma: no-cache\r\n";
  // A copy, so narrowing it for this call never changes the session's timeouts.
  HttpTimeouts timeouts = session_->sessionTimeouts();
  Paced(pace_, timeouts, request);
  MemoryBodySink sink(result, body, cap, cancel, pace_);
  Run(*session_, parsed, request, sink, result);
  NoteDeadline(result);
  return result;
}

HttpResult HttpClient::GetToFile(const std::string& url, const std::wstring& path, const HttpChunkHandler& onChunk,
                                 const std::atomic<bool>* cancel, int64_t expectedSize) {
  // This form never resumes: only the expected size is set, so an accepted body always goes into a
  // file created anew.
  FileGetOptions options;
  options.expectedSize = expectedSize;
  return GetToFile(url, path, onChunk, cancel, options);
}

HttpResult HttpClient::GetToFile(const std::string& url, const std::wstring& path, const HttpChunkHandler& onChunk,
                                 const std::atomic<bool>* cancel, const FileGetOptions& options) {
  HttpResult result;
  HttpUrl parsed;
  if (!PrepareGet(*session_, url, cancel, parsed, result)) return result;
  HttpRequest request;
  // Range and If-Range are sent together or not at all, matching the condition FileBodySink uses
  // to accept a 206; with If-Range, a server whose validator no longer matches sends the whole
  // file as a 200.
  if (options.resumeFrom > 0 && !options.ifRange.empty()) {
    request.headers = FormatText(L"Range: bytes=%llu-\r\nIf-Range: %s\r\n",
                                 static_cast<unsigned long long>(options.resumeFrom), ToUtf16(options.ifRange).c_str());
  }
  HttpTimeouts timeouts = session_->sessionTimeouts();
  Paced(pace_, timeouts, request);
  FileBodySink sink(result, path, onChunk, cancel, options, pace_);
  Run(*session_, parsed, request, sink, result);
  NoteDeadline(result);
  return result;
}

HttpResult HttpClient::GetRanges(const std::string& url, const std::string& rangeValue, HttpStreamHandler& handler,
                                 const std::atomic<bool>* cancel) {
  HttpResult result;
  HttpUrl parsed;
  if (!PrepareGet(*session_, url, cancel, parsed, result)) return result;
  HttpRequest request;
  // rangeValue is sent unchanged, so it must be a complete Range value such as bytes=0-99.
  request.headers = L"Range: " + ToUtf16(rangeValue) + L"\r\n";
  HttpTimeouts timeouts = session_->sessionTimeouts();
  Paced(pace_, timeouts, request);
  StreamBodySink sink(result, handler, cancel, pace_);
  Run(*session_, parsed, request, sink, result);
  NoteDeadline(result);
  return result;
}

HttpResult HttpClient::Post(const std::string& url, const std::wstring& headers, const std::string& body,
                            std::string& response, size_t responseCap) {
  response.clear();
  HttpResult result;
  HttpUrl parsed;
  if (!Prepare(*session_, url, parsed, result)) return result;
  HttpRequest request;
  request.verb = L"POST";
  request.headers = headers;
  request.body = body;
  // No cancel flag, pace or deadline relabelling applies here; the session's POST timeouts alone
  // bound the call.
  request.timeouts = &session_->postTimeouts();
  PostBodySink sink(result, response, responseCap);
  const HttpExchangeResult exchange = session_->Exchange(parsed, request, sink);
  if (exchange.stage != HttpStage::Response) {
    FailAtStage(result, exchange.stage, exchange.error, parsed.host);
    return result;
  }
  // bytes reports the request body sent, not the response kept.
  result.bytes = body.size();
  // Only 200 succeeds; any other status fails the result while the response text stays available
  // to the caller.
  if (result.status == 200) {
    result.ok = true;
  } else {
    FailWithStatus(result, result.status, false);
  }
  return result;
}

}  // namespace dl
