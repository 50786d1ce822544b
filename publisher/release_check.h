// Checking a published release folder the way the launcher will take it:
// manifest.json and manifest.json.sig at the top, the files below the folder
// that the manifest's baseUrl names. Runs on the calling thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "release/release_key.h"

namespace dl {

struct ReleaseCheck {
  // One Turkish UTF-8 line per problem; the release is right only when empty.
  std::vector<std::string> problems;
  // What was not checked and why (a baseUrl that lies outside the folder).
  std::vector<std::string> notes;
  bool signatureValid = false;
  bool manifestValid = false;
  bool filesChecked = false;
  std::string keyId;           // field 4 of the signature file, when readable
  std::string keyName;         // the key that verified the signature, when valid
  std::string keyHex;          // its public half, 64 hex
  std::string generatedAtUtc;  // from the manifest
  std::string expiresUtc;      // from the manifest; empty: no end of validity
  uint64_t fileCount = 0;
  uint64_t bytesChecked = 0;
};

using CheckProgressFn = std::function<void(uint64_t filesDone, uint64_t bytesDone)>;

// The folder of the files for a baseUrl read relative to the folder holding
// manifest.json: only a relative reference without scheme, query, fragment or
// percent escapes that stays inside the folder. False otherwise.
bool LocalContentFolder(const std::wstring& releaseFolder, const std::string& baseUrl, std::wstring& folder);

// Verifies the signature with the key among `keys` that its key id names (as
// the launcher does), parses the manifest, refuses one whose "expiresUtc" is
// unreadable or before `now` (seconds since 1970) and, when the files lie in
// the folder, checks each one's presence, size and digest.
ReleaseCheck CheckRelease(const std::wstring& releaseFolder, const std::vector<ReleaseKey>& keys, int64_t now,
                          const CheckProgressFn& progress = {});

}  // namespace dl
