// For tests on Linux: the crash report server (dmrapor) in a process of its
// own on 127.0.0.1, and plain HTTP/1.1 exchanges with it written byte by
// byte, so a test can send what no well-behaved client would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace dl {

class ReportServerProcess {
 public:
  ReportServerProcess() = default;
  ~ReportServerProcess();  // stops a running server (SIGTERM, then a kill)
  ReportServerProcess(const ReportServerProcess&) = delete;
  ReportServerProcess& operator=(const ReportServerProcess&) = delete;

  // Starts the dmrapor built beside the test program on 127.0.0.1 and a
  // free port with "--veri `dataFolder`" and `extra`, and waits until it
  // listens. False (with its output in `output`) when it did not.
  bool Start(const std::wstring& dataFolder, const std::vector<std::string>& extra = {});
  // Asks it to stop and waits; true when it ended by itself with code 0.
  bool Stop();
  // Kills it at once (SIGKILL), as a power failure would.
  void Kill();

  uint16_t port() const { return port_; }
  const std::string& output() const { return output_; }

 private:
  ChildProcess child_;
  std::wstring outputPath_;
  std::string output_;
  uint16_t port_ = 0;
};

struct RawAnswer {
  int status = 0;  // 0: the connection closed without an answer
  std::string head;
  std::string body;
};

// Connects to 127.0.0.1:`port`, sends `request`, then (when `closeWrite`)
// shuts the sending half, and reads until the server closes.
RawAnswer SendRaw(uint16_t port, const std::string& request, bool closeWrite = false);

// A POST of `body` to `path` with the launcher's headers: the type and the
// part as given, the id as given (empty: the body's own id; "-": no id
// header), Content-Length of the body, "Connection: close".
std::string ReportRequest(const std::string& body, const std::string& id = "", const std::string& type = "cokme",
                          const std::string& path = "/hata", const std::string& extraHeaders = "");

// A GET of `path` with this Authorization header ("" sends none).
std::string PageRequest(const std::string& path, const std::string& authorization);

}  // namespace dl
