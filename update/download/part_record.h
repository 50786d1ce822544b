// What the launcher knows about a ".part" a download left behind (killed,
// cancelled, network lost): which content it was meant to become (the manifest
// entry's path, digest and size) and the validator the server gave with its
// first bytes, which guards the Range request that continues it, and the
// server that gave those bytes (another mirror's validator seldom matches, so
// the continuation goes back to it). One small file
// per download in LauncherData/parts, written atomically like the other state
// files; a record that is missing, unreadable or names other content means the
// ".part" is started again from its first byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dl {

// Bytes a segmented download holds in one segment: `count` bytes from `start`
// (the segment's first byte).
struct HeldRange {
  uint64_t start = 0;
  uint64_t count = 0;
};

struct PartRecord {
  std::string path;       // manifest path of the file
  std::string sha256;     // the manifest's digest of the whole file
  int64_t size = 0;       // the manifest's size
  std::string validator;  // ETag or Last-Modified, as the server sent it
  // Base URL of the server the bytes came from; empty in a record written
  // before the launcher kept it (the bytes are then continued wherever the
  // file is asked for).
  std::string server = {};
  // A segmented download's segment length; 0: the kept bytes are one run
  // from the file's first byte (a record written by the single-answer route
  // or by a launcher from before segments).
  uint64_t segmentSize = 0;
  // With segmentSize: what each begun segment holds, by its first byte.
  std::vector<HeldRange> held = {};
};

// LauncherData/parts: the records' own folder.
std::wstring PartRecordFolder(const std::wstring& dataDir);
// LauncherData/parts/<first 16 hex digits of SHA-256 of the path's PathKey>.
std::wstring PartRecordPath(const std::wstring& dataDir, const std::string& manifestPath);

// False when the file is missing or not a whole record.
bool LoadPartRecord(const std::wstring& recordPath, PartRecord& record);
// Written atomically (creating the folder); false when it could not be.
bool SavePartRecord(const std::wstring& recordPath, const PartRecord& record);
void DeletePartRecord(const std::wstring& recordPath);

// Text form, for the two above and their tests: "dm-part 1" and one
// "key value" line each; "server" may be missing; a segmented download adds
// "segment N" and one "held START COUNT" line per begun segment. Parsing fails
// on anything else (a validator or server with a line break is never
// written), so a launcher from before segments refuses a segmented record and
// starts that file again from its first byte.
std::string FormatPartRecord(const PartRecord& record);
bool ParsePartRecord(const std::string& text, PartRecord& record);

}  // namespace dl
