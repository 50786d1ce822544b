// The patch server's description of one release (manifest.json) and its parser.
// Parsing is a pure function of the bytes; a Manifest is a plain value owned by
// one thread at a time (workers may read it while its owner waits for them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dl {

struct ManifestFile {
  // Normalized relative path: '/' separators, no empty or "." components.
  std::string path;
  // Exact size in bytes; never negative.
  int64_t size = 0;
  // 64 lower-case hexadecimal characters.
  std::string sha256;
  // Installed when missing, but an existing local copy is never replaced.
  bool once = false;
  // The file's block index on the server ("blockIndex": its size and SHA-256),
  // when the release has one; 0 and empty otherwise. A malformed value counts
  // as none: the key is an optional addition and never refuses a manifest.
  int64_t blockIndexSize = 0;
  std::string blockIndexSha256;
  // Where the file's bytes also lie inside one of the release's packs
  // ("pack": {"index", "offset"}): an index into Manifest::packs and the
  // offset of its first byte there; -1 when the file is only served loose.
  // A reference that does not fit its pack counts as none (see packs).
  int32_t pack = -1;
  int64_t packOffset = 0;
};

// One pack of small files ("packs"): where it lies relative to the manifest's
// own URL (A-Z a-z 0-9 - . _ and '/' only, a valid relative path, so it is a
// URL path as written) and its size. An entry that is not such a pack keeps
// its place in the list with an empty path, so the indexes of the others hold.
struct ManifestPack {
  std::string path;
  int64_t size = 0;
};

struct Manifest {
  int32_t format = 1;
  // As written by the publisher (YYYY-MM-DDTHH:MM:SSZ); shown, recorded, and
  // compared by the rollback guard with the newest one accepted.
  std::string generatedAtUtc;
  // End of validity ("expiresUtc", YYYY-MM-DDTHH:MM:SSZ); empty: none. Past it the
  // sync run refuses the manifest, so a frozen mirror cannot hide updates for ever.
  std::string expiresUtc;
  // Resolved by the caller against the manifest's own URL.
  std::string baseUrl = "files/";
  // Normalized relative path; empty when the release defines no game to start.
  std::string launchExe = "Duskmere.exe";
  // Passed to the game unchanged.
  std::string launchArgs;
  // Normalized relative path, or "." for the root itself.
  std::string launchDir = ".";
  bool deleteExtraneous = false;
  // Exclusion patterns for the extraneous-file sweep, as written.
  std::vector<std::string> ignore;
  // Document order; no two share a PathKey.
  std::vector<ManifestFile> files;
  // Normalized paths that must not exist; no two share a PathKey and none
  // shares one with a file.
  std::vector<std::string> remove;
  // Other servers holding copies of the release ("mirrors"), as written: the
  // non-empty texts of the list, at most kMaxManifestMirrors. The sync run
  // checks each (only http and https URLs are used); a list of another type
  // counts as none.
  std::vector<std::string> mirrors;
  // The product and channel the release is for ("product", "channel"), as
  // written; empty when not named. A launcher built for a product refuses a
  // release for another (product_check.h); one built for none ignores them.
  std::string product;
  std::string channel;
  // Packs holding copies of small files ("packs"), an optional addition: a
  // list of another type counts as none. After a parse every file's pack
  // reference lies inside a usable pack, and no two members of a pack
  // overlap; references that broke either rule were dropped (the files are
  // then fetched loose) and counted here, so the run can say so.
  std::vector<ManifestPack> packs;
  uint32_t droppedPackReferences = 0;
};

inline constexpr size_t kMaxManifestMirrors = 16;

// Reads and validates the raw document (a UTF-8 byte-order mark is allowed).
// On success replaces `out` and returns true. On failure returns false, leaves
// `out` untouched and stores one Turkish UTF-8 message in `error`.
bool ParseManifest(const char* data, size_t length, Manifest& out, std::string& error);

// The reference reading through a JsonValue tree, ParseManifest's fallback
// (and the tests' yardstick for the direct reader): the same contract as
// ParseManifest, for every document.
bool ParseManifestTree(const char* data, size_t length, Manifest& out, std::string& error);

}  // namespace dl
