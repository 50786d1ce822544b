#include "crash/job_state.h"

#include "base/files.h"
#include "base/format.h"
#include "base/text.h"
#include "crash/text_tail.h"

namespace dl {

CrashJobState ReadJobState(const std::wstring& path) {
  CrashJobState state;
  std::string text;
  if (!ReadWholeFile(path, text)) return state;
  for (const std::string_view line : TextLines(text)) {
    if (StartsWith(line, "oturum ")) {
      state.runId = std::string(line.substr(7));
    } else if (StartsWith(line, "dosya ") && line.size() > 6) {
      state.forwarded.emplace(line.substr(6));
    }
  }
  return state;
}

bool WriteJobState(const std::wstring& path, const CrashJobState& state) {
  std::string text = "oturum " + state.runId + "\r\n";
  for (const std::string& name : state.forwarded) text += "dosya " + name + "\r\n";
  return WriteFileAtomic(path, text.data(), text.size());
}

std::string RunIdOf(bool exists, uint64_t lastWrite, uint64_t size) {
  if (!exists) return {};
  return FormatNarrow("%llu_%llu", static_cast<unsigned long long>(lastWrite), static_cast<unsigned long long>(size));
}

}  // namespace dl
