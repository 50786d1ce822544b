// Reading speed of the JSON reader on a manifest of 200,000 files, next to two
// common command-line JSON tools run on the same file in the same run.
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

#include "base/json.h"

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
    file.Set("path", dl::JsonValue("Data/Bolge" + std::to_string(i % 37) + "/Katman" +
                                   std::to_string(i % 11) + "/file_" + std::to_string(i) + ".dat"));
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
    ok = ok && dl::ParseJson(text.data(), text.size(), value, &error) &&
         value.Find("files") != nullptr && value.Find("files")->items.size() == kFiles;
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
      {"python3", "python3 json.load (read only)",
       "python3 -c 'import json,sys; json.load(open(sys.argv[1], \"rb\"))' " + quoted, false, {}},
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
  return 0;
}
