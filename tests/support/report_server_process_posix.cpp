#include "tests/support/report_server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "base/files.h"
#include "base/unicode.h"
#include "crypto/sha256.h"

namespace dl {

ReportServerProcess::~ReportServerProcess() {
  if (child_.running()) Stop();
}

bool ReportServerProcess::Start(const std::wstring& dataFolder, const std::vector<std::string>& extra) {
  outputPath_ = dataFolder + L".out";
  std::vector<std::wstring> arguments = {L"sunucu", L"--dinle", L"127.0.0.1:0", L"--veri", dataFolder};
  for (const std::string& e : extra) arguments.push_back(ToUtf16(e));
  child_.RedirectOutput(outputPath_, outputPath_);
  port_ = 0;
  output_.clear();
  if (!child_.Start(HelperProgramPath("dmrapor"), arguments)) return false;
  const std::string marker = "dmrapor dinliyor: 127.0.0.1:";
  for (int i = 0; i < 300; ++i) {
    ReadWholeFile(outputPath_, output_);
    const size_t at = output_.find(marker);
    if (at != std::string::npos && output_.find('\n', at) != std::string::npos) {
      port_ = static_cast<uint16_t>(std::atoi(output_.c_str() + at + marker.size()));
      return port_ != 0;
    }
    if (child_.Wait(0)) return false;  // it ended: the reason is in output()
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

bool ReportServerProcess::Stop() {
  if (!child_.running()) return false;
  kill(static_cast<pid_t>(child_.id()), SIGTERM);
  int code = -1;
  const bool ended = child_.Wait(10000, &code);
  if (!ended) child_.Kill();
  ReadWholeFile(outputPath_, output_);
  return ended && code == 0;
}

void ReportServerProcess::Kill() {
  child_.Kill();
  ReadWholeFile(outputPath_, output_);
}

RawAnswer SendRaw(uint16_t port, const std::string& request, bool closeWrite) {
  RawAnswer answer;
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return answer;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{20, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    size_t sent = 0;
    while (sent < request.size()) {
      const ssize_t n = send(s, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    if (closeWrite) shutdown(s, SHUT_WR);
    // Until the server closes, or the whole answer is there: a server that
    // keeps the connection open is not waited for.
    std::string received;
    char buffer[16384];
    for (ssize_t n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) {
      received.append(buffer, static_cast<size_t>(n));
      const size_t end = received.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      const size_t length = received.find("\r\nContent-Length: ");
      if (length != std::string::npos && length < end &&
          received.size() >= end + 4 + std::strtoull(received.c_str() + length + 18, nullptr, 10))
        break;
    }
    const size_t end = received.find("\r\n\r\n");
    if (received.rfind("HTTP/1.", 0) == 0 && end != std::string::npos) {
      answer.status = std::atoi(received.c_str() + 9);
      answer.head = received.substr(0, end + 2);
      answer.body = received.substr(end + 4);
    }
  }
  close(s);
  return answer;
}

std::string ReportRequest(const std::string& body, const std::string& id, const std::string& type,
                          const std::string& path, const std::string& extraHeaders) {
  std::string request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: DmLauncher/1.0\r\n";
  if (!type.empty()) request += "X-DM-Rapor-Tur: " + type + "\r\n";
  if (id != "-") request += "X-DM-Rapor-Kimlik: " + (id.empty() ? Sha256Hex(body.data(), body.size()).substr(0, 32) : id) + "\r\n";
  request += "X-DM-Rapor-Parca: rapor\r\nContent-Type: application/octet-stream\r\n" + extraHeaders;
  request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return request + body;
}

std::string PageRequest(const std::string& path, const std::string& authorization) {
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  if (!authorization.empty()) request += "Authorization: " + authorization + "\r\n";
  return request + "\r\n";
}

}  // namespace dl
