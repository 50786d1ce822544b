#include "net/http_session.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

#include "base/text.h"
#include "base/unicode.h"
#include "net/curl_library_posix.h"

namespace dl {
namespace {

// WinHTTP's codes for the situations libcurl reports, so callers and messages
// see the same numbers on both platforms.
constexpr uint32_t kTimeout = 12002;
constexpr uint32_t kInvalidUrl = 12005;
constexpr uint32_t kUnrecognizedScheme = 12006;
constexpr uint32_t kNameNotResolved = 12007;
constexpr uint32_t kCannotConnect = 12029;
constexpr uint32_t kConnectionError = 12030;
constexpr uint32_t kInvalidServerResponse = 12152;
constexpr uint32_t kRedirectFailed = 12156;
constexpr uint32_t kSecureFailure = 12175;
constexpr uint32_t kOutOfMemory = 8;

using Clock = std::chrono::steady_clock;

// Loaded and initialised once for the process, whichever thread gets here
// first (or PrepareHttpSessions' thread before it).
bool LibraryReady() { return CurlReady(); }

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

bool HasHeader(const std::string& lines, std::string_view name) {
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    if (StartsWithNoCase(std::string_view(lines).substr(start, end - start), name)) return true;
    start = end + 1;
  }
  return false;
}

// One request in flight: the callbacks' shared state.
struct Transfer {
  HttpResponseSink& sink;
  uint32_t sendMs = 0;
  uint32_t receiveMs = 0;
  bool uploadDone = true;

  Clock::time_point deadline = Clock::time_point::max();

  // The response block being read.
  HttpHead block;
  bool blockHasLocation = false;
  // A redirect's headers that ended; final unless another response follows.
  bool pending = false;
  HttpHead pendingHead;

  bool headersDelivered = false;  // the sink has seen Headers
  bool wantsBody = false;
  bool stopped = false;         // the sink ended the transfer
  bool requestStarted = false;  // connected; the request is being sent
  bool timedOut = false;
  Clock::time_point lastActivity;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;

  explicit Transfer(HttpResponseSink& s) : sink(s) {}

  void Deliver(const HttpHead& head) {
    pending = false;
    headersDelivered = true;
    wantsBody = sink.Headers(head);
    if (!wantsBody) stopped = true;
  }
};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

void ParseHeaderLine(Transfer& t, std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (StartsWithNoCase(line, "http/")) {
    t.pending = false;
    t.block = HttpHead{};
    t.blockHasLocation = false;
    const size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      uint32_t status = 0;
      for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        status = status * 10 + static_cast<uint32_t>(line[i] - '0');
      t.block.status = status;
    }
  } else if (StartsWithNoCase(line, "content-length:")) {
    t.block.contentLength = ParseContentLength(ToUtf16(line.substr(15)));
  } else if (StartsWithNoCase(line, "content-range:")) {
    t.block.contentRange = std::string(TrimBlanks(line.substr(14)));
    ParseContentRange(t.block.contentRange, t.block);
  } else if (StartsWithNoCase(line, "content-type:")) {
    t.block.contentType = std::string(TrimBlanks(line.substr(13)));
  } else if (StartsWithNoCase(line, "etag:")) {
    t.block.etag = std::string(TrimBlanks(line.substr(5)));
  } else if (StartsWithNoCase(line, "last-modified:")) {
    t.block.lastModified = std::string(TrimBlanks(line.substr(14)));
  } else if (StartsWithNoCase(line, "location:")) {
    t.blockHasLocation = true;
  }
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  const std::string_view line(data, length);
  // Trailers of a chunked body come through here too, after the final answer.
  if (t.headersDelivered) {
    t.lastActivity = Clock::now();
    return length;
  }
  // Header lines do not count as activity: the receive time-out bounds the
  // whole wait for a response's headers, as it does on Windows, so a server
  // that sends a line now and then cannot hold the transfer for ever.
  if (line != "\r\n" && line != "\n") {
    ParseHeaderLine(t, line);
    return length;
  }
  // The end of one response's headers. Interim answers are skipped; a
  // redirect is followed unless no further response comes.
  if (t.block.status >= 100 && t.block.status < 200) return length;
  if (t.block.status >= 300 && t.block.status < 400 && t.blockHasLocation) {
    t.pending = true;
    t.pendingHead = t.block;
    return length;
  }
  t.Deliver(t.block);
  return t.stopped ? 0 : length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer& t = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  t.lastActivity = Clock::now();
  if (t.pending) t.Deliver(t.pendingHead);
  if (!t.headersDelivered) return length;
  if (!t.wantsBody) return 0;
  // Hand the bytes over in reads of the size the sink asked for, as the
  // Windows half reads them.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
  for (size_t done = 0; done < length;) {
    if (t.sink.StopBeforeRead()) {
      t.stopped = true;
      return 0;
    }
    const size_t piece = std::min(length - done, t.sink.ReadSize());
    if (!t.sink.Body(bytes + done, piece)) {
      t.stopped = true;
      return 0;
    }
    done += piece;
  }
  return length;
}

int OnPrerequest(void* user, char*, char*, int, int) {
  Transfer& t = *static_cast<Transfer*>(user);
  t.requestStarted = true;
  t.lastActivity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Called at least once a second: the send and receive time-outs (time since
// the last byte moved) and the cancel flag while the body streams in.
int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
  Transfer& t = *static_cast<Transfer*>(user);
  if (t.headersDelivered && t.wantsBody && t.sink.StopBeforeRead()) {
    t.stopped = true;
    return 1;
  }
  const Clock::time_point now = Clock::now();
  if (now >= t.deadline) {
    t.timedOut = true;
    return 1;
  }
  if (!t.requestStarted) return 0;
  if (downNow != t.lastDown || upNow != t.lastUp) {
    t.lastDown = downNow;
    t.lastUp = upNow;
    t.lastActivity = now;
  }
  t.uploadDone = upTotal <= 0 || upNow >= upTotal;
  const uint32_t limit = t.uploadDone ? t.receiveMs : t.sendMs;
  if (now - t.lastActivity >= std::chrono::milliseconds(limit)) {
    t.timedOut = true;
    return 1;
  }
  return 0;
}

uint32_t CodeBeforeResponse(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return kNameNotResolved;
    case CURLE_COULDNT_CONNECT: return kCannotConnect;
    case CURLE_OPERATION_TIMEDOUT: return kTimeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED: return kSecureFailure;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2: return kInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_UNSUPPORTED_PROTOCOL:  // a redirect to another scheme
      return kRedirectFailed;
    case CURLE_URL_MALFORMAT: return kInvalidUrl;
    case CURLE_OUT_OF_MEMORY: return kOutOfMemory;
    default: return kConnectionError;
  }
}

HttpExchangeResult Failure(const Transfer& t, CURLcode code) {
  const uint32_t error = t.timedOut ? kTimeout : CodeBeforeResponse(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_URL_MALFORMAT: return {HttpStage::Send, error};
    default: break;
  }
  // What failed before the request went out (TLS, connecting) belongs to
  // sending; the rest to waiting for the answer.
  if (!t.requestStarted || !t.uploadDone) return {HttpStage::Send, error};
  return {HttpStage::Receive, error};
}

}  // namespace

HttpSession::HttpSession(const HttpTimeouts& session, const HttpTimeouts& post) : session_(session), post_(post) {
  if (LibraryReady()) native_ = 1;
}

HttpSession::~HttpSession() = default;

bool HttpSession::SplitUrl(const std::string& url, HttpUrl& out, uint32_t& error) const {
  if (!StartsWithNoCase(url, "http:") && !StartsWithNoCase(url, "https:")) {
    error = kUnrecognizedScheme;
    return false;
  }
  const std::unique_ptr<CURLU, UrlDeleter> parts(curl_url());
  if (!parts) {
    error = kOutOfMemory;
    return false;
  }
  if (curl_url_set(parts.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    error = kInvalidUrl;
    return false;
  }
  char* host = nullptr;
  char* port = nullptr;
  char* path = nullptr;
  char* query = nullptr;
  const bool split = curl_url_get(parts.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                     curl_url_get(parts.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK &&
                     curl_url_get(parts.get(), CURLUPART_PATH, &path, 0) == CURLUE_OK;
  curl_url_get(parts.get(), CURLUPART_QUERY, &query, 0);
  const Text hostText(host), portText(port), pathText(path), queryText(query);
  if (!split || host == nullptr || *host == '\0') {
    error = kInvalidUrl;
    return false;
  }
  out.text = url;
  out.host = ToUtf16(host);
  out.port = static_cast<uint16_t>(std::atoi(port));
  out.pathAndQuery = ToUtf16(path);
  if (query != nullptr) out.pathAndQuery += L"?" + ToUtf16(query);
  if (out.pathAndQuery.empty()) out.pathAndQuery = L"/";
  out.secure = StartsWithNoCase(url, "https:");
  error = 0;
  return true;
}

namespace {

// The caller's header lines, then what makes libcurl send what WinHTTP
// sends: no Accept, no form Content-Type, no "Expect: 100-continue".
std::unique_ptr<curl_slist, ListDeleter> HeaderList(const HttpRequest& request) {
  const std::string headerText = ToUtf8(request.headers);
  curl_slist* list = nullptr;
  size_t start = 0;
  while (start < headerText.size()) {
    size_t end = headerText.find("\r\n", start);
    if (end == std::string::npos) end = headerText.size();
    if (end > start) list = curl_slist_append(list, headerText.substr(start, end - start).c_str());
    start = end + 2;
  }
  if (!HasHeader(headerText, "accept:")) list = curl_slist_append(list, "Accept:");
  if (!HasHeader(headerText, "content-type:")) list = curl_slist_append(list, "Content-Type:");
  list = curl_slist_append(list, "Expect:");
  return std::unique_ptr<curl_slist, ListDeleter>(list);
}

void SetRequestOptions(CURL* e, const HttpUrl& url, const HttpRequest& request, const HttpTimeouts& timeouts,
                       curl_slist* headers, Transfer& t, size_t readSize) {
  curl_easy_setopt(e, CURLOPT_URL, url.text.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Like WinHTTP: redirects are followed, but never from https to http.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, url.secure ? "https" : "http,https");
  curl_easy_setopt(e, CURLOPT_USERAGENT, "DmLauncher/1.0");
  // A proxy named in the environment is used, but never for this machine.
  curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(e, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(timeouts.resolveMs) + static_cast<long>(timeouts.connectMs));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(std::max<size_t>(readSize, 1024)));
  if (std::wstring_view(request.verb) == L"POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  } else {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrerequest);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
}

// How the transfer ended, told to the sink or returned.
HttpExchangeResult Conclude(Transfer& t, CURLcode code, HttpResponseSink& sink) {
  if (t.stopped) return {};
  // A redirect answer that was not followed is the final answer.
  if (t.pending && code == CURLE_OK) {
    t.Deliver(t.pendingHead);
    if (t.stopped) return {};
  }
  if (!t.headersDelivered) {
    if (code == CURLE_OK) return {HttpStage::Receive, kInvalidServerResponse};
    return Failure(t, code);
  }
  if (code == CURLE_OK) {
    sink.BodyEnd();
  } else {
    sink.BodyFailed(t.timedOut || code == CURLE_OPERATION_TIMEDOUT ? kTimeout : kConnectionError);
  }
  return {};
}

}  // namespace

HttpExchangeResult HttpSession::Exchange(const HttpUrl& url, const HttpRequest& request, HttpResponseSink& sink) const {
  // One handle per thread, reset for every request: a reset keeps the handle's
  // open connections, so a download worker fetches file after file over one
  // kept-alive connection instead of connecting anew each time.
  thread_local const std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return {HttpStage::OpenRequest, kOutOfMemory};
  CURL* e = easy.get();
  curl_easy_reset(e);
  const HttpTimeouts& timeouts = request.timeouts != nullptr ? *request.timeouts : session_;
  const std::unique_ptr<curl_slist, ListDeleter> headers = HeaderList(request);

  Transfer t(sink);
  t.sendMs = timeouts.sendMs;
  t.receiveMs = timeouts.receiveMs;
  t.uploadDone = request.body.empty();
  t.deadline = request.deadline;
  SetRequestOptions(e, url, request, timeouts, headers.get(), t, sink.ReadSize());
  return Conclude(t, curl_easy_perform(e), sink);
}

void PrepareHttpSessions() { StartLoadingCurl(); }

}  // namespace dl
