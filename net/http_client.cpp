#include "net/http_client.h"

#include "base/format.h"
#include "base/unicode.h"
#include "net/http_body.h"
#include "net/http_messages.h"
#include "net/http_session.h"

namespace dl {
namespace {

// Error code of a client without a session: "the device is not ready".
constexpr uint32_t kNoSessionError = 21;

bool IsSet(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

// The steps every call shares before anything is sent.
bool Prepare(const HttpSession& session, const std::string& url, HttpUrl& parsed,
             HttpResult& result) {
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

void Run(const HttpSession& session, const HttpUrl& url, const HttpRequest& request,
         HttpResponseSink& sink, HttpResult& result) {
  const HttpExchangeResult exchange = session.Exchange(url, request, sink);
  if (exchange.stage != HttpStage::Response) FailAtStage(result, exchange.stage, exchange.error, url.host);
}

}  // namespace

HttpClient::HttpClient() : HttpClient(kHttpSessionTimeouts, kHttpPostTimeouts) {}

HttpClient::HttpClient(const HttpTimeouts& session, const HttpTimeouts& post)
    : session_(std::make_unique<HttpSession>(session, post)) {}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::GetToMemory(const std::string& url, std::string& body, uint64_t cap,
                                   const std::atomic<bool>* cancel) {
  body.clear();
  HttpResult result;
  HttpUrl parsed;
  if (!Prepare(*session_, url, parsed, result)) return result;
  if (IsSet(cancel)) {
    FailCancelled(result);
    return result;
  }
  HttpRequest request;
  // Caches between here and the server must not hand out an older manifest.
  request.headers = L"Cache-Control: no-cache\r\nPragma: no-cache\r\n";
  MemoryBodySink sink(result, body, cap, cancel);
  Run(*session_, parsed, request, sink, result);
  return result;
}

HttpResult HttpClient::GetToFile(const std::string& url, const std::wstring& path,
                                 const HttpChunkHandler& onChunk, const std::atomic<bool>* cancel,
                                 int64_t expectedSize) {
  HttpResult result;
  HttpUrl parsed;
  if (!Prepare(*session_, url, parsed, result)) return result;
  if (IsSet(cancel)) {
    FailCancelled(result);
    return result;
  }
  FileBodySink sink(result, path, onChunk, cancel, expectedSize);
  Run(*session_, parsed, HttpRequest{}, sink, result);
  return result;
}

HttpResult HttpClient::Post(const std::string& url, const std::wstring& headers,
                            const std::string& body, std::string& response, size_t responseCap) {
  response.clear();
  HttpResult result;
  HttpUrl parsed;
  if (!Prepare(*session_, url, parsed, result)) return result;
  HttpRequest request;
  request.verb = L"POST";
  request.headers = headers;
  request.body = body;
  request.timeouts = &session_->postTimeouts();
  PostBodySink sink(result, response, responseCap);
  const HttpExchangeResult exchange = session_->Exchange(parsed, request, sink);
  if (exchange.stage != HttpStage::Response) {
    FailAtStage(result, exchange.stage, exchange.error, parsed.host);
    return result;
  }
  result.bytes = body.size();
  if (result.status == 200) {
    result.ok = true;
  } else {
    FailWithStatus(result, result.status, false);
  }
  return result;
}

}  // namespace dl
