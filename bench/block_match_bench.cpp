// What a block index costs and saves, per block size, for three changes of one
// large file, next to the time to read and hash the old copy once:
//   (a) 1% of the file changed in 256 KiB regions scattered through it,
//   (b) 4 MiB inserted near the start,
//   (c) 10% appended.
// For each: the index's size, the bytes still to fetch, their sum (what a
// launcher receives), and the time the search for reusable blocks takes.
//
// The files are generated under $DL_BENCH_DIR (default /tmp/dl_delta_bench);
// DL_BENCH_SCALE (default 1.0: a 1.5 GiB file) scales the size for quick runs.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/positioned_file.h"
#include "base/unicode.h"
#include "crypto/hash_file.h"
#include "delta/block_index.h"
#include "delta/block_match.h"
#include "delta/range_plan.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Fast pseudo-random bytes: content no block of which repeats.
void FillRandom(std::vector<uint8_t>& bytes, uint64_t& state) {
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<uint8_t>(state >> (8 * k));
  }
}

// Writes `size` random bytes with seed `seed` to `path`, unless it is there already.
void MakeRandomFile(const std::string& path, uint64_t size, uint64_t seed) {
  if (std::filesystem::exists(path) && std::filesystem::file_size(path) == size) return;
  dl::PositionedFile file;
  std::filesystem::remove(path);
  if (!file.Open(dl::ToUtf16(path), dl::PositionedFile::Mode::ReadWrite)) std::exit(1);
  std::vector<uint8_t> piece(4u << 20);
  for (uint64_t at = 0; at < size; at += piece.size()) {
    FillRandom(piece, seed);
    if (!file.WriteAt(at, piece.data(), static_cast<size_t>(std::min<uint64_t>(piece.size(), size - at)))) std::exit(1);
  }
}

// Copies [from, from+length) of `in` to `out` at `to`.
void CopyRange(dl::PositionedFile& in, uint64_t from, uint64_t length, dl::PositionedFile& out, uint64_t to) {
  std::vector<uint8_t> piece(4u << 20);
  while (length > 0) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(piece.size(), length));
    size_t got = 0;
    if (!in.ReadAt(from, piece.data(), take, got) || got != take || !out.WriteAt(to, piece.data(), take)) std::exit(1);
    from += take;
    to += take;
    length -= take;
  }
}

void MakeChanged(const std::string& oldPath, const std::string& path, char change, uint64_t size) {
  if (std::filesystem::exists(path)) return;
  dl::PositionedFile in;
  dl::PositionedFile out;
  if (!in.Open(dl::ToUtf16(oldPath), dl::PositionedFile::Mode::Read) ||
      !out.Open(dl::ToUtf16(path + ".tmp"), dl::PositionedFile::Mode::ReadWrite))
    std::exit(1);
  uint64_t seed = 0xDE17A + change;
  std::vector<uint8_t> fresh;
  if (change == 'a') {
    CopyRange(in, 0, size, out, 0);
    const uint64_t region = 256 * 1024;
    const uint64_t regions = std::max<uint64_t>(1, size / 100 / region);
    fresh.resize(region);
    for (uint64_t r = 0; r < regions; ++r) {
      FillRandom(fresh, seed);
      // Spread evenly, off any block boundary.
      const uint64_t at = (size - region) / regions * r + 12345;
      if (!out.WriteAt(at, fresh.data(), fresh.size())) std::exit(1);
    }
  } else if (change == 'b') {
    const uint64_t at = 1u << 20;
    fresh.resize(4u << 20);
    FillRandom(fresh, seed);
    CopyRange(in, 0, at, out, 0);
    if (!out.WriteAt(at, fresh.data(), fresh.size())) std::exit(1);
    CopyRange(in, at, size - at, out, at + fresh.size());
  } else {
    CopyRange(in, 0, size, out, 0);
    fresh.resize(static_cast<size_t>(size / 10));
    FillRandom(fresh, seed);
    if (!out.WriteAt(size, fresh.data(), fresh.size())) std::exit(1);
  }
  out.Close();
  std::filesystem::rename(path + ".tmp", path);
}

}  // namespace

int main() {
  const char* scaleText = std::getenv("DL_BENCH_SCALE");
  const double scale = scaleText != nullptr ? std::atof(scaleText) : 1.0;
  const char* dirText = std::getenv("DL_BENCH_DIR");
  const std::string dir = dirText != nullptr ? dirText : "/tmp/dl_delta_bench";
  std::filesystem::create_directories(dir);
  const uint64_t size = static_cast<uint64_t>(1536.0 * 1024 * 1024 * scale) / 8 * 8;
  // Named by size: a quick run's files never stand in for a full run's.
  const std::string tag = std::to_string(size);
  const std::string oldPath = dir + "/eski_" + tag + ".pak";
  MakeRandomFile(oldPath, size, 0x5EED);

  auto start = Clock::now();
  const dl::HashFileResult hashed = dl::HashFile(dl::ToUtf16(oldPath));
  const double hashSeconds = Seconds(start);
  if (!hashed.ok) return 1;
  std::printf("block index: old copy %.1f MiB, read and SHA-256 once in %.2f s\n\n", size / 1048576.0, hashSeconds);
  std::printf("%-28s %8s %10s %10s %10s %9s %8s\n", "change", "block", "index MiB", "fetch MiB", "total MiB",
              "search s", "x hash");
  const struct {
    char id;
    const char* name;
  } changes[] = {{'a', "(a) 1% in 256 KiB regions"}, {'b', "(b) 4 MiB inserted"}, {'c', "(c) 10% appended"}};
  for (const auto& change : changes) {
    const std::string path = dir + "/yeni_" + tag + "_" + change.id + ".pak";
    MakeChanged(oldPath, path, change.id, size);
    const uint64_t newSize = std::filesystem::file_size(path);
    const uint32_t chosen = dl::ChooseBlockSize(newSize);
    for (const uint32_t block : {4096u, 8192u, 16384u, 32768u, 65536u}) {
      dl::BlockIndex index;
      std::wstring error;
      uint32_t code = 0;
      if (!dl::IndexFile(dl::ToUtf16(path), block, index, error, code)) return 1;
      const uint64_t indexBytes = dl::SerializeBlockIndex(index).size();
      dl::BlockSources sources;
      start = Clock::now();
      if (!dl::FindReusableBlocks(index, dl::ToUtf16(oldPath), sources, nullptr, error, code)) return 1;
      const double searchSeconds = Seconds(start);
      const uint64_t fetch = dl::TotalLength(dl::MissingRanges(index, sources, 0));
      std::printf("%-28s %7uK%s %10.2f %10.2f %10.2f %9.2f %8.2f\n", change.name, block / 1024,
                  block == chosen ? "*" : " ", indexBytes / 1048576.0, fetch / 1048576.0,
                  (indexBytes + fetch) / 1048576.0, searchSeconds, searchSeconds / hashSeconds);
    }
  }
  std::printf("\n* the block size the publisher chooses for this file size\n");
  return 0;
}
