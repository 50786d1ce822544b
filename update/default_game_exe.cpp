/*
 * Names the game executable from the stored manifest's launch entry, or falls back to the default
 * manifest's launchExe whenever the file is missing, unparsable or names none.
 */
#include "update/default_game_exe.h"

#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "release/manifest.h"
#include "update/run/sync_manifest.h"

namespace dl {

std::wstring DefaultGameExeName(const std::wstring& root, const std::wstring& dataDir) {
  std::string bytes;
  Manifest manifest;
  std::string parseError;
  if (ReadWholeFile(StoredManifestPath(dataDir), bytes) &&
      ParseManifest(bytes.data(), bytes.size(), manifest, parseError) && !manifest.launchExe.empty())
    return FileNamePart(JoinPath(root, manifest.launchExe));
  // The fallback is whatever a default-constructed Manifest names.
  return ToUtf16(Manifest{}.launchExe);
}

std::wstring ChosenOrDefaultGameExeName(const std::wstring& chosen, const std::wstring& root,
                                        const std::wstring& dataDir) {
  return chosen.empty() ? DefaultGameExeName(root, dataDir) : chosen;
}

}  // namespace dl
