// The checks of the manifest's values, shared by its two readers (the tree
// reader and the one that reads straight from the text), so both accept and
// normalize the same things. Each gives false with the Turkish message the
// manifest parser reports. Pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "release/manifest.h"
#include "release/path_key_set.h"

namespace dl {

// `integer` as the reader gave it for a numeric "format".
bool CheckFormat(int64_t integer, int32_t& format, std::string& error);

// Validates launchExe and launchDir and replaces them with their normal form.
bool NormalizeLaunch(Manifest& manifest, std::string& error);

// One entry of "remove"; a path already listed is dropped quietly. `keys` keeps
// views of the kept entries: `remove` must have room reserved for all of them.
bool AddRemoveEntry(std::string_view text, std::vector<std::string>& remove, PathKeySet& keys, std::string& error);

// One entry of "files" whose members have the right types.
bool CheckFile(std::string_view path, int64_t size, std::string_view sha256, bool once, ManifestFile& file,
               std::string& error);

// Takes a file entry's "blockIndex" members when they describe an index (a
// size from 1 byte to 256 MiB and a SHA-256); anything else leaves none.
void AcceptBlockIndex(int64_t size, std::string_view sha256, ManifestFile& file);

// One element of "packs" whose members have the right types (`typed` false
// otherwise): appended as given when it is a usable pack, else as an entry
// with an empty path, so later indexes keep their meaning.
void AddPackEntry(bool typed, std::string_view path, int64_t size, std::vector<ManifestPack>& packs);

// A file entry's "pack" object: `typed` when its "index" and "offset" are both
// integers. Any present reference is kept for SettlePackReferences to judge,
// an unusable one as an index no list reaches.
void TakePackReference(bool typed, int64_t index, int64_t offset, ManifestFile& file);

// Checks every file's pack reference against the packs once both lists are
// read: a reference outside the list, to an unusable pack, or past its end is
// dropped; a pack whose members overlap loses all its members, and so does an
// entry naming a pack an earlier entry names. Each dropped reference is counted.
void SettlePackReferences(Manifest& manifest);

// One text of "mirrors": kept when it is not empty and the list has room
// (kMaxManifestMirrors); what it says is the sync run's to judge.
void AddMirrorEntry(std::string_view text, std::vector<std::string>& mirrors);

// A path both installed and deleted would be fetched and then thrown away on
// every run; the release is contradictory, so it is refused.
bool CheckRemoveAgainstFiles(const std::vector<std::string>& remove, const PathKeySet& fileKeys, std::string& error);

}  // namespace dl
