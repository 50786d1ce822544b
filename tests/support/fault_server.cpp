#include "tests/support/fault_server.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>

#include "base/files.h"
#include "base/format.h"
#include "base/process.h"
#include "net/http_client.h"

namespace dl {
namespace {

uint16_t ParsePort(const std::string& text) {
  unsigned long value = 0;
  size_t digits = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned long>(c - '0');
    if (value > 65535) return 0;
    ++digits;
  }
  return digits == 0 ? 0 : static_cast<uint16_t>(value);
}

uint16_t ReadPort() {
  if (const char* variable = std::getenv("DL_FAULT_SERVER_PORT")) return ParsePort(variable);
  return PortFromFile(L"fault_server.port");
}

// A client for the bookkeeping requests; patient, since the server may be
// busy with other tests' large bodies.
HttpClient& ControlClient() {
  static HttpClient client;
  return client;
}

}  // namespace

uint16_t PortFromFile(const std::wstring& file) {
  std::string text;
  return ReadWholeFile(file, text) ? ParsePort(text) : 0;
}

uint16_t FaultServerPort() {
  static const uint16_t port = ReadPort();
  return port;
}

std::string FaultServerUrl(std::string_view path) {
  return FormatNarrow("http://127.0.0.1:%u", static_cast<unsigned>(FaultServerPort())) + std::string(path);
}

std::string FaultPath(std::string_view items, std::string_view name) {
  static std::atomic<unsigned> counter{0};
  static const unsigned long long salt = [] {
    std::random_device random;
    return (static_cast<unsigned long long>(random()) << 20) ^
           static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  std::string path = FormatNarrow("/__fault/id=%lu-%llx-%u", static_cast<unsigned long>(CurrentProcessId()),
                                  salt & 0xFFFFFFFFFFull, counter++);
  if (!items.empty()) path.append(",").append(items);
  return path.append("/").append(name);
}

int64_t FaultServerRequestCount(std::string_view path) {
  std::string body;
  const HttpResult result = ControlClient().GetToMemory(FaultServerUrl("/__count" + std::string(path)), body, 64);
  if (!result.ok || body.empty()) return -1;
  return std::strtoll(body.c_str(), nullptr, 10);
}

int64_t FaultServerMostBusy(std::string_view path) {
  std::string body;
  const HttpResult result = ControlClient().GetToMemory(FaultServerUrl("/__busy" + std::string(path)), body, 64);
  if (!result.ok || body.empty()) return -1;
  return std::strtoll(body.c_str(), nullptr, 10);
}

bool FaultServerRequest(std::string_view path, int n, std::string& head, std::string& body) {
  head.clear();
  body.clear();
  std::string text;
  const HttpResult result = ControlClient().GetToMemory(
      FaultServerUrl(FormatNarrow("/__request/%d", n) + std::string(path)), text, 64ull << 20);
  if (!result.ok) return false;
  const size_t end = text.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  head = text.substr(0, end + 2);
  body = text.substr(end + 4);
  return true;
}

bool FindHeader(const std::string& head, std::string_view name, std::string& value) {
  size_t start = head.find("\r\n");  // past the request line
  while (start != std::string::npos && start + 2 < head.size()) {
    start += 2;
    const size_t end = head.find("\r\n", start);
    const std::string line = head.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon == name.size()) {
      bool same = true;
      for (size_t i = 0; i < colon && same; ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        same = lower(line[i]) == lower(name[i]);
      }
      if (same) {
        size_t from = colon + 1;
        while (from < line.size() && line[from] == ' ') ++from;
        value = line.substr(from);
        return true;
      }
    }
    start = end;
  }
  return false;
}

bool FaultServerStore(std::string_view path, const std::string& content) {
  std::string response;
  return ControlClient().Post(FaultServerUrl("/__store" + std::string(path)), L"", content, response, 64).ok;
}

std::string FaultServerPattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((131 * i + i / 7) & 0xFF);
  return bytes;
}

}  // namespace dl
