#include "net/http_session.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "base/unicode.h"

namespace dl {
namespace {

class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HINTERNET handle_;
};

HINTERNET Root(intptr_t native) { return reinterpret_cast<HINTERNET>(native); }

void SetTimeouts(HINTERNET handle, const HttpTimeouts& t) {
  WinHttpSetTimeouts(handle, static_cast<int>(t.resolveMs), static_cast<int>(t.connectMs), static_cast<int>(t.sendMs),
                     static_cast<int>(t.receiveMs));
}

int64_t QueryContentLength(HINTERNET request) {
  wchar_t text[32] = {};  // 64 bytes
  DWORD size = sizeof text;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return -1;
  }
  return ParseContentLength(std::wstring_view(text, size / sizeof(wchar_t)));
}

// A header's text as ASCII (the ones read here carry nothing else); empty
// when absent.
std::string QueryText(HINTERNET request, DWORD which) {
  wchar_t text[256] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  if (!WinHttpQueryHeaders(request, which, WINHTTP_HEADER_NAME_BY_INDEX, text, &size, WINHTTP_NO_HEADER_INDEX))
    return {};
  std::string out;
  for (DWORD i = 0; i < size / sizeof(wchar_t); ++i) out += static_cast<char>(text[i] < 0x80 ? text[i] : '?');
  return out;
}

// The request's time-outs, none longer than what is left until `deadline`.
HttpTimeouts WithinDeadline(const HttpTimeouts& base, std::chrono::steady_clock::time_point deadline) {
  if (deadline == std::chrono::steady_clock::time_point::max()) return base;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A little past the deadline, so a wait that runs out finds it passed.
  const uint32_t ms = static_cast<uint32_t>(std::max<int64_t>(left.count(), 0) + 100);
  return {std::min(base.resolveMs, ms), std::min(base.connectMs, ms), std::min(base.sendMs, ms),
          std::min(base.receiveMs, ms)};
}

constexpr uint32_t kTimeout = 12002;

}  // namespace

HttpSession::HttpSession(const HttpTimeouts& session, const HttpTimeouts& post) : session_(session), post_(post) {
  HINTERNET root = WinHttpOpen(L"DmLauncher/1.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                               WINHTTP_NO_PROXY_BYPASS, 0);
  // Automatic proxy discovery needs Windows 8.1; older systems refuse it.
  if (root == nullptr) {
    root = WinHttpOpen(L"DmLauncher/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                       WINHTTP_NO_PROXY_BYPASS, 0);
  }
  if (root == nullptr) return;
  SetTimeouts(root, session_);
  DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
  if (!WinHttpSetOption(root, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
    // Systems without TLS 1.3 refuse the pair.
    protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
    WinHttpSetOption(root, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
  }
  native_ = reinterpret_cast<intptr_t>(root);
}

HttpSession::~HttpSession() {
  if (native_ != 0) WinHttpCloseHandle(Root(native_));
}

bool HttpSession::SplitUrl(const std::string& url, HttpUrl& out, uint32_t& error) const {
  const std::wstring wide = ToUtf16(url);
  URL_COMPONENTS parts = {};
  parts.dwStructSize = sizeof parts;
  // Lengths of -1 ask for pointers into `wide` instead of copies.
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), static_cast<DWORD>(wide.size()), 0, &parts)) {
    error = GetLastError();
    return false;
  }
  out.text = url;
  out.host.assign(parts.lpszHostName != nullptr ? parts.lpszHostName : L"", parts.dwHostNameLength);
  out.port = parts.nPort;
  out.pathAndQuery.assign(parts.lpszUrlPath != nullptr ? parts.lpszUrlPath : L"", parts.dwUrlPathLength);
  if (parts.lpszExtraInfo != nullptr) out.pathAndQuery.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (out.pathAndQuery.empty()) out.pathAndQuery = L"/";
  out.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  error = 0;
  return true;
}

namespace {

// Sends the request and waits for the answer's head. {} when the head came.
HttpExchangeResult SendAndWait(HINTERNET handle, const HttpRequest& request) {
  const wchar_t* headers = request.headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : request.headers.c_str();
  const DWORD headersLength = request.headers.empty() ? 0 : static_cast<DWORD>(-1);
  void* body = request.body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(request.body.data());
  const DWORD bodyLength = static_cast<DWORD>(request.body.size());
  if (!WinHttpSendRequest(handle, headers, headersLength, body, bodyLength, bodyLength, 0))
    return {HttpStage::Send, GetLastError()};
  if (!WinHttpReceiveResponse(handle, nullptr)) return {HttpStage::Receive, GetLastError()};
  return {};
}

HttpHead ReadHead(HINTERNET handle) {
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  HttpHead head;
  head.status = status;
  head.contentLength = QueryContentLength(handle);
  head.contentRange = QueryText(handle, WINHTTP_QUERY_CONTENT_RANGE);
  ParseContentRange(head.contentRange, head);
  head.contentType = QueryText(handle, WINHTTP_QUERY_CONTENT_TYPE);
  head.etag = QueryText(handle, WINHTTP_QUERY_ETAG);
  head.lastModified = QueryText(handle, WINHTTP_QUERY_LAST_MODIFIED);
  return head;
}

// Hands the body to the sink until it ends, fails or the sink stops it.
void ReadBody(HINTERNET handle, const HttpRequest& request, const HttpTimeouts& timeouts, HttpResponseSink& sink) {
  const bool hasDeadline = request.deadline != std::chrono::steady_clock::time_point::max();
  std::vector<uint8_t> buffer(sink.ReadSize());
  for (;;) {
    if (sink.StopBeforeRead()) return;
    // Each read waits at most the receive time-out; the deadline bounds them all.
    if (hasDeadline) {
      if (std::chrono::steady_clock::now() >= request.deadline) {
        sink.BodyFailed(kTimeout);
        return;
      }
      DWORD readWait = WithinDeadline(timeouts, request.deadline).receiveMs;
      WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_TIMEOUT, &readWait, sizeof readWait);
    }
    // Waiting for what is available and reading only that returns as soon as
    // bytes come: a read of the whole buffer can wait for all of it (wine
    // does), and a server that trickles would then hold it past every floor,
    // deadline and cancel check.
    DWORD available = 0;
    DWORD want = static_cast<DWORD>(buffer.size());
    if (WinHttpQueryDataAvailable(handle, &available)) {
      // Nothing available after the wait: the body is complete.
      if (available == 0) {
        sink.BodyEnd();
        return;
      }
      want = std::min(available, want);
    } else {
      // Wine fails the query with "insufficient buffer" at the end of an empty
      // chunked body, where a read reports the end; every other failure is
      // final (reading after a broken connection crashes wine's WinHTTP).
      const DWORD error = GetLastError();
      if (error != ERROR_INSUFFICIENT_BUFFER) {
        sink.BodyFailed(error);
        return;
      }
    }
    DWORD read = 0;
    if (!WinHttpReadData(handle, buffer.data(), want, &read)) {
      sink.BodyFailed(GetLastError());
      return;
    }
    if (read == 0) {
      sink.BodyEnd();
      return;
    }
    if (!sink.Body(buffer.data(), read)) return;
  }
}

}  // namespace

HttpExchangeResult HttpSession::Exchange(const HttpUrl& url, const HttpRequest& request, HttpResponseSink& sink) const {
  const InternetHandle connection(WinHttpConnect(Root(native_), url.host.c_str(), url.port, 0));
  if (!connection) return {HttpStage::Connect, GetLastError()};

  const InternetHandle handle(WinHttpOpenRequest(connection.get(), request.verb, url.pathAndQuery.c_str(), nullptr,
                                                 WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                                 url.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!handle) return {HttpStage::OpenRequest, GetLastError()};
  const bool hasDeadline = request.deadline != std::chrono::steady_clock::time_point::max();
  const HttpTimeouts timeouts =
      WithinDeadline(request.timeouts != nullptr ? *request.timeouts : session_, request.deadline);
  if (request.timeouts != nullptr || hasDeadline) SetTimeouts(handle.get(), timeouts);
  // The wait for the response headers as a whole: without it a server that
  // accepts and never answers can hold the request far longer (wine: for ever).
  DWORD headerWait = timeouts.receiveMs;
  WinHttpSetOption(handle.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headerWait, sizeof headerWait);

  const HttpExchangeResult sent = SendAndWait(handle.get(), request);
  if (sent.stage != HttpStage::Response) return sent;
  if (sink.Headers(ReadHead(handle.get()))) ReadBody(handle.get(), request, timeouts, sink);
  return {};
}

// WinHTTP is part of the program's imports and cheap to open: nothing to start.
void PrepareHttpSessions() {}

}  // namespace dl
