// Reading speed of the JSON reader on a manifest of 200,000 files, next to two
// common command-line JSON tools run on the same file in the same run.
//
// Then the two documents every start reads, a manifest and a hash cache of
// 200,000 files each: the readers that fill their records straight from the
// text (ParseManifest, HashCache::Load) against ParseJson building the tree of
// the same bytes, and against node's JSON.parse timed inside node's own process
// (the parse alone, best of five) when node is installed.
//
// The tools are started as processes (python3 -m json.tool, jq .): each reads the
// whole document, builds it in memory and prints it indented, so the fair
// counterpart is our read plus our (indenting) write; the read alone is shown too.
// Extra lines time the tools reading without printing, for scale.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/json.h"
#include "release/manifest.h"
#include "update/local/hash_cache.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200000;
constexpr int kOwnRepeats = 5;
constexpr int kToolRepeats = 2;

std::string HexDigest(uint64_t seed) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  uint64_t x = seed * 0x9E3779B97F4A7C15u + 1;
  for (int i = 0; i < 64; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    hex += kHex[x & 15];
  }
  return hex;
}

dl::JsonValue MakeManifest() {
  dl::JsonValue root(dl::JsonKind::Object);
  root.Set("version", dl::JsonValue(20240611));
  root.Set("baseUrl", dl::JsonValue("files/"));
  root.Set("game", dl::JsonValue("Oyun.exe"));
  root.Set("removeExtraneous", dl::JsonValue(true));
  dl::JsonValue& files = root.Set("files", dl::JsonValue(dl::JsonKind::Array));
  files.items.reserve(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    dl::JsonValue file(dl::JsonKind::Object);
    file.Set("path", dl::JsonValue("Data/Bolge" + std::to_string(i % 37) + "/Katman" + std::to_string(i % 11) +
                                   "/file_" + std::to_string(i) + ".dat"));
    file.Set("size", dl::JsonValue(static_cast<int64_t>((uint64_t(i) * 2654435761u) % 50000000)));
    file.Set("sha256", dl::JsonValue(HexDigest(static_cast<uint64_t>(i))));
    files.Append(std::move(file));
  }
  return root;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Timing {
  double best = 0;
  double median = 0;
};

Timing Measure(int repeats, const std::function<bool()>& run) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto start = Clock::now();
    if (!run()) return {};
    times.push_back(Seconds(Clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

bool HaveTool(const char* name) {
  const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

bool RunQuiet(const std::string& command) { return std::system((command + " >/dev/null").c_str()) == 0; }

double MegabytesPerSecond(size_t bytes, double seconds) { return seconds > 0 ? bytes / 1e6 / seconds : 0; }

void Report(const char* label, size_t bytes, const Timing& t) {
  std::printf("  %-40s best %7.3f s  median %7.3f s  %8.1f MB/s\n", label, t.best, t.median,
              MegabytesPerSecond(bytes, t.best));
}

// JSON.parse of the file inside node, best of five, in seconds; 0 when node
// is missing or fails.
double NodeParseSeconds(const std::string& quotedPath) {
  if (!HaveTool("node")) return 0;
  const std::string command =
      "node -e 'const t = require(\"fs\").readFileSync(process.argv[1], \"utf8\"); let best = 1e9;"
      " for (let i = 0; i < 5; ++i) { const s = process.hrtime.bigint(); JSON.parse(t);"
      " best = Math.min(best, Number(process.hrtime.bigint() - s) / 1e9); } console.log(best);' " +
      quotedPath;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  double seconds = 0;
  if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = 0;
  return pclose(pipe) == 0 ? seconds : 0;
}

std::filesystem::path TempFile(const char* stem) {
  return std::filesystem::temp_directory_path() /
         (std::string(stem) + std::to_string(Clock::now().time_since_epoch().count()) + ".json");
}

// One start's document: the direct reader, the tree of the same bytes, node.
void CompareReaders(const char* name, const std::string& text, const std::filesystem::path& path,
                    const std::function<bool()>& direct, const char* directLabel) {
  const size_t bytes = text.size();
  std::printf("%s: %.1f MB\n", name, bytes / 1e6);
  const Timing own = Measure(kOwnRepeats, direct);
  const Timing tree = Measure(kOwnRepeats, [&] {
    dl::JsonValue value;
    return dl::ParseJson(text.data(), text.size(), value, nullptr);
  });
  if (own.best == 0 || tree.best == 0) {
    std::printf("  failed to read\n");
    return;
  }
  Report(directLabel, bytes, own);
  Report("ParseJson (the tree alone)", bytes, tree);
  const double node = NodeParseSeconds("'" + path.string() + "'");
  if (node > 0) {
    Report("node JSON.parse (in node, best of 5)", bytes, Timing{node, node});
  } else {
    std::printf("  %-40s skipped: node not found or failed\n", "node JSON.parse");
  }
  std::printf("  ratios: ParseJson / %s = %.2fx", directLabel, tree.best / own.best);
  if (node > 0)
    std::printf(", node / %s = %.2fx, node / ParseJson = %.2fx", directLabel, node / own.best, node / tree.best);
  std::printf("\n");
}

void CompareStartReaders(const std::string& manifestText) {
  const std::filesystem::path manifestPath = TempFile("dl_json_bench_manifest_");
  const std::filesystem::path cachePath = TempFile("dl_json_bench_cache_");
  dl::HashCache cache;
  for (int i = 0; i < kFiles; ++i)
    cache.Store("Data/Bolge" + std::to_string(i % 37) + "/Katman" + std::to_string(i % 11) + "/file_" +
                    std::to_string(i) + ".dat",
                static_cast<int64_t>((uint64_t(i) * 2654435761u) % 50000000), 134060832000000000 + i,
                HexDigest(static_cast<uint64_t>(i)));
  std::string cacheText;
  if (!dl::WriteFileAtomic(manifestPath.wstring(), manifestText.data(), manifestText.size()) ||
      !cache.Save(cachePath.wstring()) || !dl::ReadWholeFile(cachePath.wstring(), cacheText)) {
    std::fprintf(stderr, "json_bench: cannot write the start documents\n");
    return;
  }
  std::printf("the start's documents (%d files each):\n", kFiles);
  CompareReaders(
      "manifest", manifestText, manifestPath,
      [&] {
        dl::Manifest manifest;
        std::string error;
        return dl::ParseManifest(manifestText.data(), manifestText.size(), manifest, error) &&
               manifest.files.size() == static_cast<size_t>(kFiles);
      },
      "ParseManifest");
  CompareReaders(
      "cache.json", cacheText, cachePath,
      [&] {
        dl::HashCache loaded;
        return loaded.Load(cachePath.wstring()) && loaded.Count() == static_cast<size_t>(kFiles);
      },
      "HashCache::Load (file read included)");
  std::filesystem::remove(manifestPath);
  std::filesystem::remove(cachePath);
}

}  // namespace

int main() {
  const std::string text = dl::WriteJson(MakeManifest());
  const auto path = std::filesystem::temp_directory_path() /
                    ("dl_json_bench_" + std::to_string(Clock::now().time_since_epoch().count()) + ".json");
  {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      std::fprintf(stderr, "json_bench: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  const size_t bytes = text.size();
  std::printf("json_bench: manifest with %d files, %.1f MB (MB = 10^6 bytes), %s\n", kFiles, bytes / 1e6,
              path.string().c_str());

  bool ok = true;
  const Timing read = Measure(kOwnRepeats, [&] {
    dl::JsonValue value;
    std::string error;
    ok = ok && dl::ParseJson(text.data(), text.size(), value, &error) && value.Find("files") != nullptr &&
         value.Find("files")->items.size() == kFiles;
    return ok;
  });
  const Timing readWrite = Measure(kOwnRepeats, [&] {
    dl::JsonValue value;
    ok = ok && dl::ParseJson(text.data(), text.size(), value, nullptr) && dl::WriteJson(value).size() == bytes;
    return ok;
  });
  if (!ok) {
    std::fprintf(stderr, "json_bench: the document did not read back\n");
    std::filesystem::remove(path);
    return 1;
  }
  Report("ParseJson", bytes, read);
  Report("ParseJson + WriteJson", bytes, readWrite);

  const std::string quoted = "'" + path.string() + "'";
  struct Tool {
    const char* program;
    const char* label;
    std::string command;
    bool headline;
    Timing timing;
  };
  std::vector<Tool> tools = {
      {"python3", "python3 -m json.tool (read + print)", "python3 -m json.tool " + quoted, true, {}},
      {"jq", "jq . (read + print)", "jq . " + quoted, true, {}},
      {"python3",
       "python3 json.load (read only)",
       "python3 -c 'import json,sys; json.load(open(sys.argv[1], \"rb\"))' " + quoted,
       false,
       {}},
      {"jq", "jq empty (read only)", "jq empty " + quoted, false, {}},
  };
  for (Tool& tool : tools) {
    if (!HaveTool(tool.program)) {
      std::printf("  %-40s skipped: %s not found\n", tool.label, tool.program);
      continue;
    }
    tool.timing = Measure(kToolRepeats, [&] { return RunQuiet(tool.command); });
    if (tool.timing.best == 0) {
      std::printf("  %-40s failed\n", tool.label);
      continue;
    }
    Report(tool.label, bytes, tool.timing);
  }

  std::printf("ratios (our throughput / theirs):\n");
  for (const Tool& tool : tools) {
    if (tool.timing.best == 0) continue;
    if (tool.headline) {
      std::printf("  ours/%-34s %6.1fx with ParseJson alone, %6.1fx with ParseJson + WriteJson\n", tool.label,
                  tool.timing.best / read.best, tool.timing.best / readWrite.best);
    } else {
      std::printf("  ours/%-34s %6.1fx with ParseJson\n", tool.label, tool.timing.best / read.best);
    }
  }
  std::filesystem::remove(path);
  CompareStartReaders(text);
  return 0;
}
