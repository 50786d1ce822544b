// The block index of a file: the file cut into blocks of one size, each with a
// rolling sum (to find it at any offset of an older copy) and the first 16 bytes
// of its SHA-256 (to confirm it). The publisher writes it beside large files; the
// launcher reads it, after checking its digest against the signed manifest, to
// rebuild a changed file from the blocks it already has.
//
// Stored form, all numbers little-endian: "DLBLOK01", block size (u32), zero
// (u32), file size (u64), then per block its rolling sum (u64) and strong sum
// (16 bytes). The last block may be shorter than the others.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

struct BlockSum {
  uint64_t weak = 0;
  std::array<uint8_t, 16> strong{};
};

struct BlockIndex {
  uint64_t fileSize = 0;
  uint32_t blockSize = 0;
  std::vector<BlockSum> blocks;

  uint64_t BlockOffset(size_t block) const { return static_cast<uint64_t>(block) * blockSize; }
  uint32_t BlockLength(size_t block) const;
};

inline constexpr uint32_t kMinBlockSize = 1024;
inline constexpr uint32_t kMaxBlockSize = 1u << 20;
inline constexpr size_t kBlockIndexHeaderSize = 24;
inline constexpr size_t kBlockIndexEntrySize = 24;

// A power of two near the square root of the size (a change then costs about as
// much in the index as in its blocks), within kMinBlockSize..kMaxBlockSize.
uint32_t ChooseBlockSize(uint64_t fileSize);

// Sums of one block; `bytes` holds the block (a shorter last block is summed as
// it is).
BlockSum SumBlock(const uint8_t* bytes, size_t length);

class Sha256;
// The same with the caller's hasher, reused across the blocks of a file.
BlockSum SumBlock(const uint8_t* bytes, size_t length, Sha256& hasher);

// The index of `bytes`, cut into `blockSize` blocks.
BlockIndex IndexBytes(std::string_view bytes, uint32_t blockSize);

// The index of the file at `path`, read once in large pieces. False with a
// Turkish text and the Windows code when the file cannot be read.
bool IndexFile(const std::wstring& path, uint32_t blockSize, BlockIndex& index, std::wstring& error, uint32_t& code);

std::string SerializeBlockIndex(const BlockIndex& index);

// Reads a stored index that must describe a file of `fileSize` bytes. False
// with a Turkish text when it is not one (wrong header, block size, file size
// or length); `index` is then empty.
bool ParseBlockIndex(std::string_view bytes, uint64_t fileSize, BlockIndex& index, std::string& error);

}  // namespace dl
