// The platform half of the HTTP client: one session (the system's HTTP stack
// with the client's time-outs) that runs single request/response exchanges and
// hands the response to a sink. WinHTTP on Windows, libcurl on Linux; both
// report failures as Windows codes (WinHTTP's 12xxx codes for the network).
// Thread-safe: each exchange owns its connection and request.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/http_client.h"

namespace dl {

// A URL as the platform's splitter understood it.
struct HttpUrl {
  std::string text;   // the URL as given (UTF-8)
  std::wstring host;  // for messages and the connection
  uint16_t port = 0;
  std::wstring pathAndQuery;  // never empty ("/" at least)
  bool secure = false;        // https
};

struct HttpRequest {
  const wchar_t* verb = L"GET";
  std::wstring headers;                    // extra CRLF-terminated header lines, may be empty
  std::string_view body;                   // sent whole; empty for GET
  const HttpTimeouts* timeouts = nullptr;  // per-request time-outs, or the session's
  // The whole exchange ends by then (a time-out, 12002), however the bytes
  // trickle in; the default never comes.
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
};

// What the final response's headers say, as far as the client uses them.
struct HttpHead {
  uint32_t status = 0;
  int64_t contentLength = -1;  // Content-Length, -1 when absent
  int64_t rangeStart = -1;     // first byte of "Content-Range: bytes A-B/T", -1 when absent
  int64_t rangeTotal = -1;     // T of that header, -1 when absent or "*"
  std::string etag;            // ETag as sent (quotes kept), empty when absent
  std::string lastModified;    // Last-Modified as sent, empty when absent
  std::string contentType;     // Content-Type as sent, empty when absent
  std::string contentRange;    // Content-Range as sent, empty when absent
};

// "bytes A-B/T" into `head` (rangeStart A, rangeTotal T); anything else
// leaves both at -1.
void ParseContentRange(std::string_view text, HttpHead& head);

// Where an exchange stopped before the response headers arrived.
enum class HttpStage : uint8_t {
  Connect,      // the connection could not be set up
  OpenRequest,  // the request could not be created
  Send,         // name resolution, connecting, TLS or sending failed
  Receive,      // no valid response headers arrived
  Response,     // the headers arrived; the sink has seen the rest
};

struct HttpExchangeResult {
  HttpStage stage = HttpStage::Response;
  uint32_t error = 0;  // Windows code when stage is not Response
};

// Receives one response. Headers is called once with the final status; the
// body calls follow only when it returned true: StopBeforeRead before every
// read, Body for every read that brought bytes, and finally BodyEnd or
// BodyFailed, unless StopBeforeRead or Body stopped the transfer first.
class HttpResponseSink {
 public:
  virtual ~HttpResponseSink() = default;
  virtual bool Headers(const HttpHead& head) = 0;
  // True stops the transfer (the sink has recorded why).
  virtual bool StopBeforeRead() = 0;
  // The most bytes one read may deliver.
  virtual size_t ReadSize() const = 0;
  // 1 to ReadSize() bytes; false stops the transfer.
  virtual bool Body(const uint8_t* data, size_t size) = 0;
  virtual void BodyEnd() = 0;
  virtual void BodyFailed(uint32_t error) = 0;
};

// Starts in the background what the first session would otherwise wait for
// (on Linux, loading libcurl), so it overlaps the caller's other work; returns
// at once. Optional: a session does it all itself when needed.
void PrepareHttpSessions();

class HttpSession {
 public:
  HttpSession(const HttpTimeouts& session, const HttpTimeouts& post);
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // False when the system's HTTP stack could not be opened.
  bool open() const { return native_ != 0; }
  const HttpTimeouts& postTimeouts() const { return post_; }
  const HttpTimeouts& sessionTimeouts() const { return session_; }

  // Splits an http:// or https:// URL; false with the splitter's Windows code.
  bool SplitUrl(const std::string& url, HttpUrl& out, uint32_t& error) const;

  HttpExchangeResult Exchange(const HttpUrl& url, const HttpRequest& request, HttpResponseSink& sink) const;

 private:
  intptr_t native_ = 0;  // WinHTTP session handle on Windows; 1 once libcurl is ready on Linux
  HttpTimeouts session_;
  HttpTimeouts post_;
};

// The Content-Length header's text as a number: its decimal digits after
// optional blanks, -1 when there are none or the value does not fit.
int64_t ParseContentLength(std::wstring_view text);

}  // namespace dl
