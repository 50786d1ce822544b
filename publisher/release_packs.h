// Packs of a release's small files: the same bytes as the loose files, one
// after another in path order, so a launcher fetches many files with one
// request (the whole pack, or ranges of it) while older launchers still take
// the loose files one by one. Each pack is named by the SHA-256 of its bytes,
// so no cache on the way can ever mix two versions of one. Runs on the
// calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// Folder of the packs, relative to the manifest's folder on the server (never
// inside the content folder, like the block indexes), and their suffix.
inline constexpr std::string_view kPackFolder = "packs/";
inline constexpr std::string_view kPackSuffix = ".dlpak";

// Files up to this size go into packs by default. Over a line with a 40 ms
// round trip a request costs what half a megabyte of transfer does at
// 100 Mbit/s: a quarter MiB file costs more in its request than in its bytes.
// On the real releases measured this packs 99 % of the files of a 2D game
// (16,018 of 16,134) and 88 % of a 3D game's (4,651 of 5,256); at 64 KiB the
// 2D game would still leave 583 files to fetch one by one.
inline constexpr uint64_t kDefaultPackMemberMaxSize = 256u << 10;
// Packs are closed at this size: large enough that a release of thousands of
// small files needs a few dozen requests, small enough that several download
// workers share the packs of a fresh install and a repair that needs most of
// one pack fetches little it does not need.
inline constexpr uint64_t kDefaultPackMaxSize = 8u << 20;

// One file offered for a pack, with the digest it was listed with.
struct PackCandidate {
  std::wstring fullPath;
  std::string releasePath;
  uint64_t size = 0;
  std::string sha256;
  // Filled by MakePacks: the pack's index in `packs` (-1: stays loose) and
  // the offset of the file's first byte in it.
  int32_t pack = -1;
  uint64_t offset = 0;
};

struct ReleasePack {
  std::string path;  // "packs/<sha256>.dlpak", relative to the manifest's folder
  uint64_t size = 0;
  // Indexes into the candidates, in the order their bytes follow each other.
  std::vector<size_t> members;
};

// Puts every candidate of 1 to `memberMaxSize` bytes into packs, in the order
// given (the release's path order), opening a new pack when the next file
// would make the current one larger than `packMaxSize`. Each file is read
// again and must still have its listed size and digest; only one file is held
// in memory at a time. False with one Turkish problem per file that could not
// be taken (nothing is packed then).
bool MakePacks(std::vector<PackCandidate>& candidates, uint64_t memberMaxSize, uint64_t packMaxSize,
               std::vector<ReleasePack>& packs, std::vector<std::string>& problems);

// The bytes of `pack` as MakePacks laid it out, read once more from the
// members' files. False with a Turkish problem when a file cannot be read or
// the pack no longer has its name's digest (a file changed since).
bool PackBytes(const std::vector<PackCandidate>& candidates, const ReleasePack& pack, std::string& bytes,
               std::string& problem);

}  // namespace dl
