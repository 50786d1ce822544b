/*
 * Builds block indexes from bytes in memory or from a file, one BlockSum per block: a rolling weak
 * sum and the first 16 bytes of the block's SHA-256. Both builders pass one Sha256 to SumBlock for
 * every block, and a test requires them to produce identical stored forms. An index is stored as a
 * 24-byte header and one 24-byte entry per block. Parsing checks every header field and the entry
 * count against the expected file size before it fills the index.
 */
#include "delta/block_index.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "base/error.h"
#include "base/positioned_file.h"
#include "crypto/sha256.h"
#include "delta/rolling_sum.h"

namespace dl {
namespace {

constexpr std::string_view kMagic = "DLBLOK01";
// Reads of the indexed file: many blocks per call.
constexpr size_t kReadSize = 4u << 20;

// Low byte first: 0x1234 written with 4 bytes appends 34 12 00 00.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// Builds the value from the highest byte down, undoing PutLe.
uint64_t GetLe(const char* in, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(in[i]);
  return value;
}

// Ceiling division that cannot overflow the way fileSize + blockSize - 1 could. For example, 10000
// bytes in 4096-byte blocks gives 2 + 1 = 3 blocks, and an empty file gives none.
size_t BlockCount(uint64_t fileSize, uint32_t blockSize) {
  return static_cast<size_t>(fileSize / blockSize + (fileSize % blockSize != 0 ? 1 : 0));
}

}  // namespace

// Only the last block can be shorter. With 10000 bytes and 4096-byte blocks, block 2 starts at
// 8192 and is 1808 bytes long. `block` must be below the block count, or the subtraction wraps.
uint32_t BlockIndex::BlockLength(size_t block) const {
  const uint64_t start = BlockOffset(block);
  return static_cast<uint32_t>(fileSize - start < blockSize ? fileSize - start : blockSize);
}

// For 8 MiB the square root is 2896, and bit_floor gives 2048. Sizes under 1 MiB have a root under
// 1024 and are raised to kMinBlockSize. The clamp is done in 64 bits, so huge roots such as 2^32
// cannot wrap before they are capped.
uint32_t ChooseBlockSize(uint64_t fileSize) {
  const auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(fileSize)));
  const uint64_t size = std::bit_floor(root < kMinBlockSize ? kMinBlockSize : root);
  return static_cast<uint32_t>(size > kMaxBlockSize ? kMaxBlockSize : size);
}

// Uses a fresh hasher for a single block.
BlockSum SumBlock(const uint8_t* bytes, size_t length) {
  Sha256 hasher;
  return SumBlock(bytes, length, hasher);
}

BlockSum SumBlock(const uint8_t* bytes, size_t length, Sha256& hasher) {
  BlockSum sum;
  RollingSum rolling(length);
  rolling.Reset(bytes);
  sum.weak = rolling.value();
  hasher.Update(bytes, length);
  uint8_t digest[32] = {};
  hasher.FinishBytes(digest);
  // Only the first 16 of the 32 digest bytes are kept as the strong sum.
  std::memcpy(sum.strong.data(), digest, sum.strong.size());
  return sum;
}

BlockIndex IndexBytes(std::string_view bytes, uint32_t blockSize) {
  BlockIndex index;
  index.fileSize = bytes.size();
  index.blockSize = blockSize;
  const size_t count = BlockCount(index.fileSize, blockSize);
  index.blocks.reserve(count);
  Sha256 hasher;
  for (size_t i = 0; i < count; ++i)
    index.blocks.push_back(
        SumBlock(reinterpret_cast<const uint8_t*>(bytes.data()) + index.BlockOffset(i), index.BlockLength(i), hasher));
  return index;
}

bool IndexFile(const std::wstring& path, uint32_t blockSize, BlockIndex& index, std::wstring& error, uint32_t& code) {
  index = {};
  PositionedFile file;
  if (!file.Open(path, PositionedFile::Mode::Read, &code) || !file.Size(index.fileSize, &code)) {
    error = L"blok dizini için dosya okunamadı: " + path;
    return false;
  }
  index.blockSize = blockSize;
  const size_t count = BlockCount(index.fileSize, blockSize);
  index.blocks.reserve(count);
  // Whole blocks per read, so no block straddles two reads.
  const size_t readSize = kReadSize / blockSize * blockSize;
  std::string buffer(readSize, '\0');
  Sha256 hasher;
  for (uint64_t offset = 0; offset < index.fileSize; offset += readSize) {
    size_t got = 0;
    // Each read must return exactly what the size found at open promises, which is a full read or
    // the remainder at the end. Any other count means the file changed while it was read.
    if (!file.ReadAt(offset, buffer.data(), readSize, got, &code) ||
        got != std::min<uint64_t>(readSize, index.fileSize - offset)) {
      if (code == 0) code = kErrorHandleEof;  // the file shrank while it was read
      error = L"blok dizini için dosya okunamadı: " + path;
      index = {};
      return false;
    }
    // Only the final read can end in a shorter block.
    for (size_t at = 0; at < got; at += blockSize)
      index.blocks.push_back(SumBlock(reinterpret_cast<const uint8_t*>(buffer.data()) + at,
                                      std::min<size_t>(blockSize, got - at), hasher));
  }
  code = 0;
  return true;
}

// The header is 8 magic bytes, then block size (4), a zero word (4) and file size (8), which is
// kBlockIndexHeaderSize. Each entry is an 8-byte weak sum and a 16-byte strong sum.
std::string SerializeBlockIndex(const BlockIndex& index) {
  std::string out(kMagic);
  out.reserve(kBlockIndexHeaderSize + index.blocks.size() * kBlockIndexEntrySize);
  PutLe(out, index.blockSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, index.fileSize, 8);
  for (const BlockSum& block : index.blocks) {
    PutLe(out, block.weak, 8);
    out.append(reinterpret_cast<const char*>(block.strong.data()), block.strong.size());
  }
  return out;
}

// The index is cleared first, so every false return leaves it empty.
bool ParseBlockIndex(std::string_view bytes, uint64_t fileSize, BlockIndex& index, std::string& error) {
  index = {};
  if (bytes.size() < kBlockIndexHeaderSize || bytes.substr(0, kMagic.size()) != kMagic ||
      GetLe(bytes.data() + 12, 4) != 0) {
    error = "blok dizini tanınmadı";
    return false;
  }
  const uint64_t blockSize = GetLe(bytes.data() + 8, 4);
  // The block size must be a power of two within the bounds ChooseBlockSize uses.
  if (blockSize < kMinBlockSize || blockSize > kMaxBlockSize || !std::has_single_bit(blockSize)) {
    error = "blok dizininde blok boyu geçersiz (" + std::to_string(blockSize) + ")";
    return false;
  }
  const uint64_t storedSize = GetLe(bytes.data() + 16, 8);
  if (storedSize != fileSize) {
    error = "blok dizini başka boyda bir dosyanın (" + std::to_string(storedSize) + " bayt, beklenen " +
            std::to_string(fileSize) + ")";
    return false;
  }
  // Compared without multiplying: a hostile size must not overflow into a match.
  const size_t entries = (bytes.size() - kBlockIndexHeaderSize) / kBlockIndexEntrySize;
  if ((bytes.size() - kBlockIndexHeaderSize) % kBlockIndexEntrySize != 0 ||
      entries != fileSize / blockSize + (fileSize % blockSize != 0 ? 1 : 0)) {
    error = "blok dizininin uzunluğu dosyanın blok sayısını tutmuyor";
    return false;
  }
  index.fileSize = fileSize;
  index.blockSize = static_cast<uint32_t>(blockSize);
  // The entry count equals the block count, so BlockOffset and BlockLength stay valid for every
  // entry.
  index.blocks.resize(entries);
  for (size_t i = 0; i < entries; ++i) {
    const char* entry = bytes.data() + kBlockIndexHeaderSize + i * kBlockIndexEntrySize;
    index.blocks[i].weak = GetLe(entry, 8);
    std::memcpy(index.blocks[i].strong.data(), entry + 8, index.blocks[i].strong.size());
  }
  return true;
}

}  // namespace dl
