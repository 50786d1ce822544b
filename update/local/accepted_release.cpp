/*
 * Reads and writes the single line that holds the accepted generation time, and trims whatever a
 * hand edit may have added around it.
 */
#include "update/local/accepted_release.h"

#include "base/data_files.h"
#include "base/files.h"

namespace dl {
namespace {

// The file holds one short line; anything longer is not ours.
constexpr size_t kMaxBytes = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::wstring AcceptedReleasePath(const std::wstring& dataDir) { return DataFilePath(dataDir, kAcceptedReleaseFile); }

std::string ReadAcceptedRelease(const std::wstring& dataDir) {
  std::string text;
  if (!ReadWholeFile(AcceptedReleasePath(dataDir), text) || text.size() > kMaxBytes) return {};
  // Only the first line counts. For "A\r\nB", the text is cut to "A" before the blanks at both
  // ends are trimmed.
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  size_t stop = text.size();
  while (stop > start && IsBlank(text[stop - 1])) --stop;
  return text.substr(start, stop - start);
}

bool WriteAcceptedRelease(const std::wstring& dataDir, const std::string& generatedAtUtc, uint32_t* error) {
  // The CRLF ending written here is removed again on reading, by the cut at the first line break.
  const std::string text = generatedAtUtc + "\r\n";
  return WriteFileAtomic(AcceptedReleasePath(dataDir), text.data(), text.size(), error);
}

}  // namespace dl
