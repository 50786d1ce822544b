#include "tests/support/nginx_server.h"

#include "base/format.h"
#include "tests/support/fault_server.h"

namespace dl {

uint16_t NginxPort() { return PortFromFile(L"nginx.port"); }

std::wstring NginxWebFolder() { return L"nginx_web"; }

std::wstring NginxAccessLog() { return L"nginx/access.log"; }

std::string NginxUrl(const std::string& path) {
  return FormatNarrow("http://127.0.0.1:%u/", static_cast<unsigned>(NginxPort())) + path;
}

}  // namespace dl
