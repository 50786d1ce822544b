// For tests: nginx as a real static web server (tests/server/start_nginx.sh),
// started by CTest beside the fault server for the programs that declare the
// "fault_server" fixture, and reached through 127.0.0.1 from under wine too.
// It serves the folder NginxWebFolder() names; tests share it, so each puts
// its files in a subfolder of its own.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// The port in "nginx.port" in the current folder (the build's bin folder,
// where CTest runs the tests); 0 when nginx is not running (not installed).
uint16_t NginxPort();

// The folder nginx serves, relative to the current folder.
std::wstring NginxWebFolder();

// nginx's access log (one line per request, written as each one ends),
// relative to the current folder.
std::wstring NginxAccessLog();

// "http://127.0.0.1:<port>/" + path.
std::string NginxUrl(const std::string& path);

}  // namespace dl
