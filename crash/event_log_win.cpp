#include "crash/event_log.h"

#include <windows.h>
#include <winevt.h>

#include <vector>

namespace dl {
namespace {

constexpr DWORD kBatch = 32;
constexpr DWORD kNextTimeoutMs = 2000;
constexpr size_t kInitialRenderBytes = 32768;

// Owns one event log handle.
class EvtHandle {
 public:
  explicit EvtHandle(EVT_HANDLE handle) : handle_(handle) {}
  ~EvtHandle() {
    if (handle_) EvtClose(handle_);
  }
  EvtHandle(const EvtHandle&) = delete;
  EvtHandle& operator=(const EvtHandle&) = delete;
  EVT_HANDLE get() const { return handle_; }

 private:
  EVT_HANDLE handle_;
};

bool RenderXml(EVT_HANDLE record, std::vector<wchar_t>& buffer, std::wstring& xml) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD used = 0;
    DWORD properties = 0;
    const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (EvtRender(nullptr, record, EvtRenderEventXml, bytes, buffer.data(), &used, &properties)) {
      size_t length = used / sizeof(wchar_t);
      if (length > buffer.size()) length = buffer.size();
      while (length > 0 && buffer[length - 1] == L'\0') --length;
      xml.assign(buffer.data(), length);
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || used <= bytes) return false;
    buffer.resize(used / sizeof(wchar_t) + 1);
  }
  return false;
}

}  // namespace

EventLogWalk WalkApplicationLog(const std::wstring& query, const EventRecordVisitor& visit) {
  // Under wine the query gives NULL; rendering must never be reached then
  // (its EvtRender stops the process).
  const EvtHandle results(
      EvtQuery(nullptr, L"Application", query.c_str(), EvtQueryChannelPath | EvtQueryReverseDirection));
  if (!results.get()) return EventLogWalk::QueryFailed;

  std::vector<wchar_t> buffer(kInitialRenderBytes / sizeof(wchar_t));
  bool walking = true;
  while (walking) {
    EVT_HANDLE batch[kBatch];
    DWORD returned = 0;
    if (!EvtNext(results.get(), kBatch, batch, kNextTimeoutMs, 0, &returned)) break;
    for (DWORD i = 0; i < returned; ++i) {
      const EvtHandle record(batch[i]);
      std::wstring xml;
      if (walking && RenderXml(record.get(), buffer, xml)) walking = visit(xml);
    }
    if (returned == 0) break;
  }
  return EventLogWalk::Walked;
}

}  // namespace dl
