// For tests: the fault-injecting HTTP server (tests/server/fault_server.py) that
// CTest starts once per test run for the programs that declare the
// "fault_server" fixture. Test programs under wine reach the same Linux
// process through 127.0.0.1. Several test processes share it at once, so every
// test builds its URLs from a FaultPath of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// The server's port: DL_FAULT_SERVER_PORT when set, else the number in
// "fault_server.port" in the current folder (the build's bin folder, where
// CTest runs the tests). 0 when neither names one.
uint16_t FaultServerPort();

// The port a test server's start script wrote to `file`; 0 when there is no
// such file or no port in it.
uint16_t PortFromFile(const std::wstring& file);

// "http://127.0.0.1:<port>" + path.
std::string FaultServerUrl(std::string_view path);

// "/__fault/id=<unique>[,<items>]/" + name: a path no other test or process
// uses, with the server's fault items (see the server's header), e.g.
// FaultPath("gen=100,flip=3", "a.bin").
std::string FaultPath(std::string_view items, std::string_view name);

// How many requests for `path` (without query) the server has seen; -1 when
// the server cannot be asked.
int64_t FaultServerRequestCount(std::string_view path);
// The most requests for `path` the server answered at once so far; -1 when it could not be asked.
int64_t FaultServerMostBusy(std::string_view path);

// The n-th (1-based) request for `path` as the server received it: the
// request line and header lines ("Name: value", CR LF after each) and the
// body. False when there is no such request.
bool FaultServerRequest(std::string_view path, int n, std::string& head, std::string& body);

// Value of the first header `name` (compared without case) in a head from
// FaultServerRequest; false when absent.
bool FindHeader(const std::string& head, std::string_view name, std::string& value);

// Makes the server answer GET `path` with `content`.
bool FaultServerStore(std::string_view path, const std::string& content);

// The bytes the server sends for "gen=<size>".
std::string FaultServerPattern(size_t size);

}  // namespace dl
