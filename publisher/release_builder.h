// Building a release's manifest.json from its content folder (the files the
// server serves below "files/"). Everything the launcher would refuse is
// reported before anything is hashed or written. Runs on the calling thread;
// the progress callback is called on it too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "delta/block_index_location.h"
#include "publisher/release_packs.h"
#include "release/manifest.h"

namespace dl {

struct ReleaseOptions {
  // Relative path of the game executable; empty: the release starts no game.
  std::string launchExe = "Duskmere.exe";
  std::string launchArgs;
  std::string launchDir = ".";
  // Patterns the launcher's sweep of unlisted files leaves alone (manifest "ignore").
  std::vector<std::string> ignore;
  // Relative paths of retired files the launcher deletes (manifest "remove").
  std::vector<std::string> remove;
  // Paths or patterns (the "ignore" pattern language) of files installed once
  // and never replaced; each must match at least one file.
  std::vector<std::string> once;
  bool deleteExtraneous = false;
  // Written only when not empty (the launcher then uses "files/"); must end in '/'.
  std::string baseUrl;
  // Empty: the current UTC time as YYYY-MM-DDTHH:MM:SSZ.
  std::string generatedAtUtc;
  // "expiresUtc": written only when not empty (no end of validity by default).
  std::string expiresUtc;
  // "mirrors": folder URLs of other servers holding the same release (http or
  // https, at most kMaxManifestMirrors); written only when not empty.
  std::vector<std::string> mirrors;
  // "product" and "channel": the product the release is for and its channel
  // (1-64 of A-Z a-z 0-9 . _ -); each written only when not empty. Launchers
  // built for a product take only releases that name it and their channel.
  std::string product;
  std::string channel;
  // Files of at least this many bytes get a block index ("blocks/" beside the
  // manifest) so launchers can fetch only their changed blocks; 0: none.
  uint64_t blockIndexMinSize = kDefaultBlockIndexMinSize;
  // Files of 1 byte up to this size also travel in packs of at most
  // `packMaxSize` bytes ("packs/" beside the manifest; the manifest's "packs"
  // and each member's "pack"), the loose files staying where they are; 0: no
  // packs.
  uint64_t packMemberMaxSize = kDefaultPackMemberMaxSize;
  uint64_t packMaxSize = kDefaultPackMaxSize;
};

struct BuildProgress {
  uint64_t filesDone = 0;
  uint64_t bytesDone = 0;
  uint64_t filesTotal = 0;
  uint64_t bytesTotal = 0;
};
using BuildProgressFn = std::function<void(const BuildProgress&)>;

struct ReleaseBuild {
  bool ok = false;
  // Every reason the manifest was refused (Turkish UTF-8, one per line); empty when ok.
  std::vector<std::string> problems;
  // Worth telling, but no reason to refuse (the launch executable not among the files).
  std::vector<std::string> warnings;
  // The document exactly as written, and the launcher parser's reading of it.
  std::string manifestText;
  Manifest manifest;
  uint64_t totalBytes = 0;
  // The block indexes the manifest names: release path of the file, stored index.
  std::vector<std::pair<std::string, std::string>> blockIndexes;
  // The packs the manifest names and the files they are made of.
  std::vector<ReleasePack> packs;
  std::vector<PackCandidate> packCandidates;
};

// Lists and hashes the content folder and makes the manifest document; the
// result has been read back with ParseManifest. Writes nothing.
ReleaseBuild BuildManifest(const std::wstring& contentDir, const ReleaseOptions& options,
                           const BuildProgressFn& progress = {});

// BuildManifest, then writes the block indexes below "blocks/" and the packs
// below "packs/" beside `manifestPath` and the document to `manifestPath`, each
// with WriteFileAtomic (creating folders). The manifest comes last: a launcher
// never reads one that names an index or a pack not yet there. On a problem before writing nothing is written.
ReleaseBuild BuildRelease(const std::wstring& contentDir, const std::wstring& manifestPath,
                          const ReleaseOptions& options, const BuildProgressFn& progress = {});

}  // namespace dl
