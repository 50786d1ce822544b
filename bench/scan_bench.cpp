// Speed of the local scan and of repair hashing, next to plain counterparts run
// on the same files in the same run:
//   - the cached scan of an unchanged release (every digest in the hash cache)
//     against a bare loop calling stat on the same paths;
//   - repair hashing (every file read, automatic threads) against two parallel
//     `openssl dgst -sha256` processes, each over half of the files.
//
// The releases are generated once under $DL_BENCH_DIR (default /tmp/dl_scan_bench)
// and reused while every file has its expected size. DL_BENCH_SCALE (default 1.0)
// scales sizes and file counts for quick runs. All timings are with a warm page
// cache: the first repair pass reads everything and supplies the digests.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/paths.h"
#include "base/unicode.h"
#include "crypto/hash_file.h"
#include "release/manifest.h"
#include "update/local/hash_cache.h"
#include "update/local/scan.h"
#include "update/local/scan_item.h"
#include "update/local/stat_and_hash.h"
#include "update/sync_types.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kScanRepeats = 5;
constexpr int kHashRepeats = 3;

struct Release {
  std::string name;
  fs::path root;
  dl::Manifest manifest;  // paths and sizes; digests from the first repair pass
  uint64_t bytes = 0;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Scale() {
  const char* text = std::getenv("DL_BENCH_SCALE");
  const double scale = text != nullptr ? std::atof(text) : 1.0;
  return scale > 0 ? scale : 1.0;
}

fs::path BenchDir() {
  const char* text = std::getenv("DL_BENCH_DIR");
  return text != nullptr && *text != 0 ? fs::path(text) : fs::path("/tmp/dl_scan_bench");
}

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdu;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53u;
  return x ^ (x >> 33);
}

// Many files in nested folders, sizes spread from a quarter to 1.75 times the mean.
dl::Manifest SmallRelease(int files, uint64_t totalBytes) {
  dl::Manifest manifest;
  const double mean = static_cast<double>(totalBytes) / files;
  for (int i = 0; i < files; ++i) {
    const double spread = 0.25 + 1.5 * static_cast<double>(Mix(i) % 1000) / 999.0;
    dl::ManifestFile file;
    file.path = "data/region" + std::to_string(i % 20) + "/layer" + std::to_string((i / 20) % 25) + "/file_" +
                std::to_string(i) + ".bin";
    file.size = static_cast<int64_t>(mean * spread);
    manifest.files.push_back(file);
  }
  return manifest;
}

// A few big archives of unequal size, like a game's packed data.
dl::Manifest LargeRelease(uint64_t totalBytes) {
  static const double kShares[] = {0.30, 0.25, 0.15, 0.12, 0.10, 0.08};
  dl::Manifest manifest;
  int index = 0;
  for (double share : kShares) {
    dl::ManifestFile file;
    file.path = "pack/archive" + std::to_string(index++) + ".pak";
    file.size = static_cast<int64_t>(static_cast<double>(totalBytes) * share);
    manifest.files.push_back(file);
  }
  return manifest;
}

// Incompressible-looking content, so no layer below can shortcut the reading.
bool WriteFile(const fs::path& path, int64_t size, uint64_t seed) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::vector<uint64_t> block(1 << 17);
  uint64_t state = Mix(seed + 1);
  for (int64_t left = size; left > 0 && out;) {
    for (uint64_t& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const int64_t piece = std::min<int64_t>(left, static_cast<int64_t>(block.size() * sizeof(uint64_t)));
    out.write(reinterpret_cast<const char*>(block.data()), piece);
    left -= piece;
  }
  return static_cast<bool>(out);
}

// Writes each file whose size is not already right; returns how many it wrote, -1 on failure.
int Materialize(Release& release) {
  int written = 0;
  for (size_t i = 0; i < release.manifest.files.size(); ++i) {
    const dl::ManifestFile& file = release.manifest.files[i];
    const fs::path path = release.root / file.path;
    std::error_code error;
    if (fs::file_size(path, error) == static_cast<uintmax_t>(file.size) && !error) continue;
    if (!WriteFile(path, file.size, i)) return -1;
    ++written;
  }
  return written;
}

std::vector<dl::ScanItem> ItemsOf(const Release& release) {
  std::vector<dl::ScanItem> items;
  const std::wstring root = dl::ToUtf16(release.root.string());
  for (const dl::ManifestFile& file : release.manifest.files) {
    dl::ScanItem item;
    item.path = file.path;
    item.fullPath = dl::JoinPath(root, file.path);
    items.push_back(std::move(item));
  }
  return items;
}

// The first repair pass: reads every file (warming the page cache), fills the
// manifest's digests and a complete hash cache.
bool TakeDigests(Release& release, dl::HashCache& cache) {
  std::vector<dl::ScanItem> items = ItemsOf(release);
  dl::StatAndHash(items, &cache, dl::HashOptions{true, 0, true}, nullptr, nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].hashed) return false;
    release.manifest.files[i].sha256 = items[i].sha256;
  }
  return true;
}

dl::SyncOptions ScanOptions(const Release& release, bool repair) {
  dl::SyncOptions options;
  options.root = dl::ToUtf16(release.root.string());
  options.repair = repair;
  options.hashThreads = 0;
  return options;
}

// Best time of `repeats` ScanInstallation runs; 0 when a run found anything to fetch.
double TimeScan(const Release& release, dl::HashCache& cache, bool repair, int repeats) {
  const dl::SyncOptions options = ScanOptions(release, repair);
  double best = 0;
  for (int i = 0; i < repeats; ++i) {
    dl::SyncProgress progress;
    std::atomic<bool> cancel{false};
    const auto start = Clock::now();
    const dl::ScanResult result = dl::ScanInstallation(options, release.manifest, cache, progress, cancel);
    const double seconds = Seconds(Clock::now() - start);
    const uint32_t expectedRehashed = repair ? static_cast<uint32_t>(release.manifest.files.size()) : 0;
    if (!result.toFetch.empty() || result.cancelled || result.rehashedCount != expectedRehashed) return 0;
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

// The floor for a metadata-only scan: one stat per manifest path, nothing else.
double TimeBareStat(const Release& release, int repeats) {
  std::vector<std::string> paths;
  for (const dl::ManifestFile& file : release.manifest.files) paths.push_back((release.root / file.path).string());
  double best = 0;
  for (int i = 0; i < repeats; ++i) {
    uint64_t sizes = 0;
    const auto start = Clock::now();
    for (const std::string& path : paths) {
      struct stat info;
      if (::stat(path.c_str(), &info) == 0) sizes += static_cast<uint64_t>(info.st_size);
    }
    const double seconds = Seconds(Clock::now() - start);
    if (sizes != 0 && (best == 0 || seconds < best)) best = seconds;
  }
  return best;
}

// Splits the files into two lists of about equal bytes (largest first, each to the lighter side).
void SplitInHalves(const Release& release, std::vector<std::string>& a, std::vector<std::string>& b) {
  std::vector<const dl::ManifestFile*> files;
  for (const dl::ManifestFile& file : release.manifest.files) files.push_back(&file);
  std::stable_sort(files.begin(), files.end(),
                   [](const dl::ManifestFile* x, const dl::ManifestFile* y) { return x->size > y->size; });
  int64_t bytesA = 0, bytesB = 0;
  for (const dl::ManifestFile* file : files) {
    const std::string path = (release.root / file->path).string();
    if (bytesA <= bytesB) {
      a.push_back(path);
      bytesA += file->size;
    } else {
      b.push_back(path);
      bytesB += file->size;
    }
  }
}

// Starts `openssl dgst -sha256 <files>` with its output discarded; 0 on failure.
pid_t SpawnOpenssl(const std::vector<std::string>& files) {
  std::vector<std::string> args = {"openssl", "dgst", "-sha256"};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : 0;
}

bool WaitOk(pid_t pid) {
  int status = 0;
  return pid != 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Best time of the pair of openssl processes; 0 when one failed.
double TimeOpensslPair(const Release& release, int repeats) {
  std::vector<std::string> a, b;
  SplitInHalves(release, a, b);
  double best = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    const pid_t first = SpawnOpenssl(a);
    const pid_t second = SpawnOpenssl(b);
    const bool ok = WaitOk(first) & WaitOk(second);
    const double seconds = Seconds(Clock::now() - start);
    if (!ok) return 0;
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

// For scale: the per-core speeds behind the two sides (HashFile on this thread
// alone, one openssl process over every file).
double TimeHashFileLoop(const Release& release, int repeats) {
  const std::vector<dl::ScanItem> items = ItemsOf(release);
  double best = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    for (const dl::ScanItem& item : items) {
      if (!dl::HashFile(item.fullPath).ok) return 0;
    }
    const double seconds = Seconds(Clock::now() - start);
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

double TimeOpensslOne(const Release& release, int repeats) {
  std::vector<std::string> all;
  for (const dl::ManifestFile& file : release.manifest.files) all.push_back((release.root / file.path).string());
  double best = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    if (!WaitOk(SpawnOpenssl(all))) return 0;
    const double seconds = Seconds(Clock::now() - start);
    if (best == 0 || seconds < best) best = seconds;
  }
  return best;
}

double MegabytesPerSecond(uint64_t bytes, double seconds) { return seconds > 0 ? bytes / 1e6 / seconds : 0; }

bool Prepare(Release& release, dl::HashCache& cache) {
  release.bytes = 0;
  for (const dl::ManifestFile& file : release.manifest.files) release.bytes += static_cast<uint64_t>(file.size);
  const auto start = Clock::now();
  const int written = Materialize(release);
  if (written < 0) {
    std::fprintf(stderr, "scan_bench: cannot write the %s release under %s\n", release.name.c_str(),
                 release.root.string().c_str());
    return false;
  }
  std::printf("%s release: %zu files, %.1f MB in %s (%d written, %.1f s)\n", release.name.c_str(),
              release.manifest.files.size(), release.bytes / 1e6, release.root.string().c_str(), written,
              Seconds(Clock::now() - start));
  if (!TakeDigests(release, cache)) {
    std::fprintf(stderr, "scan_bench: the first repair pass could not hash every %s file\n", release.name.c_str());
    return false;
  }
  return true;
}

bool ReportCachedScan(const Release& release, dl::HashCache& cache) {
  const double scan = TimeScan(release, cache, false, kScanRepeats);
  const double bare = TimeBareStat(release, kScanRepeats);
  if (scan == 0 || bare == 0) {
    std::fprintf(stderr, "scan_bench: the cached scan of the %s release did not come out clean\n",
                 release.name.c_str());
    return false;
  }
  const double files = static_cast<double>(release.manifest.files.size());
  const double ratio = scan / bare;
  std::printf("\ncached scan, %s release (best of %d):\n", release.name.c_str(), kScanRepeats);
  std::printf("  %-34s %8.3f s  %7.2f us/file  %9.0f files/s\n", "ScanInstallation (cache, no repair)", scan,
              scan / files * 1e6, files / scan);
  std::printf("  %-34s %8.3f s  %7.2f us/file  %9.0f files/s\n", "bare stat loop", bare, bare / files * 1e6,
              files / bare);
  std::printf("  ratio scan/stat: %.2fx (target within 3x: %s)\n", ratio, ratio <= 3.0 ? "met" : "NOT met");
  return true;
}

bool ReportRepairHashing(const Release& release, dl::HashCache& cache, double target) {
  const double ours = TimeScan(release, cache, true, kHashRepeats);
  const double openssl = TimeOpensslPair(release, kHashRepeats);
  std::printf("\nrepair hashing, %s release, %.1f MB (best of %d):\n", release.name.c_str(), release.bytes / 1e6,
              kHashRepeats);
  if (ours == 0) {
    std::fprintf(stderr, "scan_bench: the repair scan of the %s release did not come out clean\n",
                 release.name.c_str());
    return false;
  }
  std::printf("  %-34s %8.3f s  %8.1f MB/s\n", "ScanInstallation (repair, auto)", ours,
              MegabytesPerSecond(release.bytes, ours));
  if (openssl == 0) {
    std::printf("  openssl dgst -sha256 x2: failed or not found, no ratio\n");
    return true;
  }
  std::printf("  %-34s %8.3f s  %8.1f MB/s\n", "openssl dgst -sha256, 2 processes", openssl,
              MegabytesPerSecond(release.bytes, openssl));
  const double ratio = openssl / ours;
  std::printf("  ratio ours/openssl: %.2fx (target at least %.1fx: %s)\n", ratio, target,
              ratio >= target ? "met" : "NOT met");
  const double oneThread = TimeHashFileLoop(release, kHashRepeats);
  const double oneProcess = TimeOpensslOne(release, kHashRepeats);
  std::printf("  for scale, one core each: HashFile loop %.1f MB/s, one openssl process %.1f MB/s\n",
              MegabytesPerSecond(release.bytes, oneThread), MegabytesPerSecond(release.bytes, oneProcess));
  return true;
}

}  // namespace

int main() {
  const double scale = Scale();
  const fs::path dir = BenchDir();
  const int smallFiles = std::max(1, static_cast<int>(std::lround(20000 * scale)));
  const uint64_t smallBytes = static_cast<uint64_t>(600e6 * scale);
  const uint64_t largeBytes = static_cast<uint64_t>(1500e6 * scale);
  std::printf("scan_bench: scale %g, %u hashing threads (automatic), MB = 10^6 bytes\n", scale,
              static_cast<unsigned>(dl::HashThreadCount(0, std::thread::hardware_concurrency(), 1000)));
  // Both sides share the cores with whatever else runs; the ratios only mean much on an idle machine.
  double load[1] = {0};
  if (getloadavg(load, 1) == 1) std::printf("load average at start: %.2f\n", load[0]);

  Release small{"small", dir / ("small-" + std::to_string(smallFiles) + "-" + std::to_string(smallBytes)),
                SmallRelease(smallFiles, smallBytes)};
  Release large{"large", dir / ("large-6-" + std::to_string(largeBytes)), LargeRelease(largeBytes)};
  dl::HashCache smallCache, largeCache;
  if (!Prepare(small, smallCache) || !Prepare(large, largeCache)) return 1;

  bool ok = ReportCachedScan(small, smallCache);
  ok = ReportRepairHashing(large, largeCache, 1.2) && ok;
  ok = ReportRepairHashing(small, smallCache, 1.5) && ok;
  return ok ? 0 : 1;
}
