/*
 * Keeps one small text record per interrupted download, named by a hash of the manifest path.
 * FormatPartRecord and ParsePartRecord turn a PartRecord into "key value" lines and back, and Load
 * and Save wrap them with file reading and atomic writing. Saving refuses values whose line breaks
 * would split a line, so whatever is saved parses back. Parsing fills a scratch record and copies
 * it out only when every required key is present and valid, so the caller's record is left
 * untouched on any failure.
 */
#include "update/download/part_record.h"

#include "base/data_files.h"
#include "base/file_ops.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "crypto/sha256.h"

namespace dl {
namespace {

constexpr std::string_view kFirstLine = "dm-part 1";
// The record's file name is the first 16 hex digits of the digest, that is, its first 64 bits.
constexpr size_t kNameDigits = 16;

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A count of decimal digits that fits 64 bits with room (no sign, no blanks).
bool ParseCount(std::string_view text, uint64_t& value) {
  // At most 18 digits keeps the value below 10^18, so std::stoull can neither overflow nor throw;
  // leading zeros are accepted, so "007" reads as 7.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  value = std::stoull(std::string(text));
  return true;
}

}  // namespace

std::wstring PartRecordFolder(const std::wstring& dataDir) { return DataFilePath(dataDir, kPartRecordFolder); }

std::wstring PartRecordPath(const std::wstring& dataDir, const std::string& manifestPath) {
  const std::string key = PathKey(manifestPath);
  // The same manifest path always maps to the same record file, so a later run finds the record
  // without any index.
  const std::string name = Sha256Hex(key.data(), key.size()).substr(0, kNameDigits);
  return JoinPath(PartRecordFolder(dataDir), name);
}

std::string FormatPartRecord(const PartRecord& record) {
  std::string text(kFirstLine);
  text += "\npath " + record.path;
  text += "\nsha256 " + record.sha256;
  text += "\nsize " + std::to_string(record.size);
  text += "\nvalidator " + record.validator + "\n";
  if (!record.server.empty()) text += "server " + record.server + "\n";
  // Held lines are written only together with a segment length, matching the parser's refusal of
  // held ranges that have none.
  if (record.segmentSize > 0) {
    text += "segment " + std::to_string(record.segmentSize) + "\n";
    for (const HeldRange& range : record.held)
      text += "held " + std::to_string(range.start) + " " + std::to_string(range.count) + "\n";
  }
  return text;
}

bool ParsePartRecord(const std::string& text, PartRecord& record) {
  PartRecord parsed;
  // One flag each for path, sha256, size and validator; a repeated key simply keeps its later
  // value, while repeated held lines add up.
  bool seen[4] = {false, false, false, false};
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Text ending in '\n' stops after its last full line, and empty text fails through the missing
    // flags; an empty line in between has no space and fails the parse.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    if (first) {
      if (line != kFirstLine) return false;
      first = false;
      continue;
    }
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) return false;
    const std::string_view key = line.substr(0, space);
    // Only the first space splits the line, so a value may hold more spaces, such as a path "a
    // b/c" or held "0 4096".
    const std::string value(line.substr(space + 1));
    if (key == "path") {
      parsed.path = value;
      seen[0] = true;
    } else if (key == "sha256") {
      parsed.sha256 = value;
      seen[1] = true;
    } else if (key == "size") {
      // The same 18-digit bound as ParseCount keeps std::stoll within int64_t.
      if (value.empty() || value.size() > 18 || value.find_first_not_of("0123456789") != std::string::npos)
        return false;
      parsed.size = std::stoll(value);
      seen[2] = true;
    } else if (key == "validator") {
      parsed.validator = value;
      seen[3] = true;
    } else if (key == "server") {
      parsed.server = value;
    } else if (key == "segment") {
      if (!ParseCount(value, parsed.segmentSize) || parsed.segmentSize == 0) return false;
    } else if (key == "held") {
      const size_t blank = value.find(' ');
      HeldRange range;
      if (blank == std::string::npos || !ParseCount(std::string_view(value).substr(0, blank), range.start) ||
          !ParseCount(std::string_view(value).substr(blank + 1), range.count))
        return false;
      parsed.held.push_back(range);
    } else {
      return false;
    }
  }
  if (!(seen[0] && seen[1] && seen[2] && seen[3]) || parsed.validator.empty() || !IsSha256Hex(parsed.sha256))
    return false;
  // Held ranges mean nothing without the segments they lie in.
  if (parsed.segmentSize == 0 && !parsed.held.empty()) return false;
  record = std::move(parsed);
  return true;
}

bool LoadPartRecord(const std::wstring& recordPath, PartRecord& record) {
  std::string text;
  return ReadWholeFile(recordPath, text) && ParsePartRecord(text, record);
}

bool SavePartRecord(const std::wstring& recordPath, const PartRecord& record) {
  // A line break in these values would start a new line in the text form, and the saved record
  // would then fail to parse or read back differently.
  if (record.validator.empty() || HasLineBreak(record.validator) || HasLineBreak(record.path) ||
      HasLineBreak(record.server))
    return false;
  const std::string text = FormatPartRecord(record);
  return WriteFileAtomic(recordPath, text.data(), text.size());
}

void DeletePartRecord(const std::wstring& recordPath) { DeleteFileAt(recordPath); }

}  // namespace dl
