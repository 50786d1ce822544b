// The silent launcher against servers that misbehave the way players' networks
// do: a run killed in the middle of a large file continues it in the next run,
// a slow server is given up in seconds (test settings in Server.ini), and the
// speed cap holds the downloads to its rate.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "base/directory_list.h"
#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLarge = 8u << 20;
const char* const kLargePath = "veri/buyuk.pak";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Milliseconds of the day of a log line ("HH:MM:SS.mmm text"), -1 when not one.
int64_t LogTime(const std::string& line) {
  int h = 0, m = 0, s = 0, ms = 0;
  if (line.size() < 13 || std::sscanf(line.c_str(), "%2d:%2d:%2d.%3d", &h, &m, &s, &ms) != 4) return -1;
  return ((h * 60 + m) * 60 + s) * 1000LL + ms;
}

class TransferLimitsTest : public SilentLauncherTest {
 protected:
  // Starts a run of `url` whose large file stalls after `stallAt` bytes and
  // kills it once the bytes before the stall are in, as a player would.
  void KillInTheMiddle(const PublishedRelease& release, size_t stallAt) {
    ChildProcess child;
    const std::string url = release.Url(FormatNarrow("stall=60,after=%zu,on=.pak", stallAt));
    ASSERT_TRUE(StartLauncher(child, BuiltLauncher(), SilentArguments(root_, url), temp_.path(), ++runs_));
    // The client writes what it received in pieces of 256 KiB at most.
    const uint64_t settled = stallAt > (300u << 10) ? stallAt - (300u << 10) : 0;
    const Clock::time_point start = Clock::now();
    while (StatFile(InRoot(std::string(kLargePath) + ".part")).size < std::max<uint64_t>(settled, 1) &&
           SecondsSince(start) < 30)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    child.Kill();
    ASSERT_GT(StatFile(InRoot(std::string(kLargePath) + ".part")).size, 0u) << "the kill came before any byte";
  }

  // The first byte the run after the kill asked for (its Range), -1 when none.
  int64_t ContinuedFrom(const PublishedRelease& release, const std::string& items = "") const {
    std::string head, body, value;
    std::string path = release.FilePath(kLargePath);
    if (!items.empty()) {
      // Beside manifest.json as the faulted URL names it.
      path = release.ManifestPath(items);
      path = path.substr(0, path.rfind('/') + 1) + "files/" + kLargePath;
    }
    if (!FaultServerRequest(path, 1, head, body) || !FindHeader(head, "Range", value)) return -1;
    return value.rfind("bytes=", 0) == 0 ? std::stoll(value.substr(6)) : -1;
  }
};

TEST_F(TransferLimitsTest, ARunKilledAtARandomPointIsContinuedFromWhatItKept) {
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish({{kLargePath, FaultServerPattern(kLarge)}}, options);
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const size_t stallAt = std::uniform_int_distribution<size_t>(kLarge / 10, kLarge * 9 / 10)(random);
  SCOPED_TRACE(FormatNarrow("seed %u, stall after %zu bytes", seed, stallAt));
  KillInTheMiddle(release, stallAt);
  // The validator of the kept bytes is recorded beside the other state files.
  std::vector<DirectoryEntry> records;
  ASSERT_EQ(ListDirectory(InRoot("LauncherData/parts"), false, records), 0u);
  int named = 0;
  for (const DirectoryEntry& entry : records) named += entry.name != L"." && entry.name != L".." ? 1 : 0;
  EXPECT_EQ(named, 1);

  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  ExpectInstalled(release);
  const int64_t from = ContinuedFrom(release);
  ASSERT_GT(from, 0) << Describe(run);
  // The bytes sent before the kill that were lost with it.
  EXPECT_LE(static_cast<int64_t>(stallAt) - from, static_cast<int64_t>(kLarge / 20));
  EXPECT_EQ(run.summary.at("bayt"), std::to_string(kLarge - static_cast<size_t>(from))) << Describe(run);
  EXPECT_FALSE(Exists(std::string(kLargePath) + ".part"));
}

TEST_F(TransferLimitsTest, AServerThatAnswersTheRangeWith200GivesTheWholeFileOnce) {
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish({{kLargePath, FaultServerPattern(kLarge)}}, options);
  KillInTheMiddle(release, kLarge / 2);

  const LauncherRun run = Run(release.Url("norange"));
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}, {"bayt", std::to_string(kLarge)}});
  ExpectInstalled(release);
  EXPECT_GT(ContinuedFrom(release, "norange"), 0);
  const std::string manifest = release.ManifestPath("norange");
  EXPECT_EQ(FaultServerRequestCount(manifest.substr(0, manifest.rfind('/') + 1) + "files/" + kLargePath), 1);
}

TEST_F(TransferLimitsTest, TheManifestDeadlineAndTheRateFloorEndSlowServersInSeconds) {
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish({{"veri/a.pak", FaultServerPattern(200000)}}, options);
  MakeFolder("");
  // No floor at first: the manifest would end at the floor (it keeps the
  // run's pace too) before its deadline could show.
  Write("Server.ini", "[Patch]\r\nManifestDeadlineSec=3\r\nMinRateKBps=0\r\n");

  // A manifest that trickles in a byte every half second.
  Clock::time_point start = Clock::now();
  const LauncherRun stalled = Run(release.Url("trickle=0.5,after=20"));
  double seconds = SecondsSince(start);
  ASSERT_TRUE(stalled.finished) << Describe(stalled);
  EXPECT_EQ(stalled.exitCode, 2) << Describe(stalled);
  EXPECT_LT(seconds, 20.0) << Describe(stalled);
  bool said = false;
  for (const std::string& line : stalled.log)
    said = said || line.find("sunucu süresinde yanıt vermedi") != std::string::npos;
  EXPECT_TRUE(said) << Describe(stalled);
  // The wait shows on standard output while it lasts.
  EXPECT_NE(stalled.out.find("[manifest] sunucudan manifest alınıyor"), std::string::npos) << stalled.out;

  // Content files that trickle fail every attempt at the floor.
  Write("Server.ini", "[Patch]\r\nManifestDeadlineSec=3\r\nMinRateKBps=4\r\nMinRateSec=2\r\n");
  start = Clock::now();
  const LauncherRun slow = Run(release.Url("trickle=0.3,after=1000,on=.pak"));
  seconds = SecondsSince(start);
  ExpectRun(slow, 1, {{"sonuc", "Hata"}, {"basarisiz", "1"}});
  EXPECT_LT(seconds, 25.0) << Describe(slow);
  int floorLines = 0;
  // The floor's message, or (wine's WinHTTP, whose reads wait for a whole
  // buffer) the time-out of a read that the floor's window shortened.
  for (const std::string& line : slow.log)
    floorLines += line.rfind("  deneme ", 0) == 0 && (line.find("sunucu çok yavaş: 2 sn") != std::string::npos ||
                                                      line.find("indirme yarıda kesildi") != std::string::npos)
                      ? 1
                      : 0;
  EXPECT_EQ(floorLines, 3) << Describe(slow);
}

TEST_F(TransferLimitsTest, TheCapHoldsAllWorkersToItsRate) {
  constexpr size_t kEach = 655360;  // four of them: ten seconds at 256 KiB/s
  std::vector<ContentFile> files;
  for (int i = 0; i < 4; ++i) files.push_back({FormatNarrow("veri/p%d.pak", i), FaultServerPattern(kEach + i)});
  ReleaseOptions options;
  options.launchExe = "";
  const PublishedRelease release = Publish(files, options);
  MakeFolder("");
  Write("Server.ini", "[Patch]\r\nMaxKBps=256\r\nDownloadThreads=4\r\n");
  const LauncherRun run = Run(release.Url());
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"basarisiz", "0"}});
  ExpectInstalled(release);

  // From the line that starts the downloads to the last file's line.
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(InRoot("LauncherData/Launcher.log"), raw));
  int64_t first = -1, last = -1;
  size_t start = 0;
  while (start < raw.size()) {
    size_t end = raw.find("\r\n", start);
    if (end == std::string::npos) end = raw.size();
    const std::string line = raw.substr(start, end - start);
    start = end + 2;
    if (line.find(" İndirme: ") != std::string::npos) first = LogTime(line);
    if (line.find("  indirildi: ") != std::string::npos) last = LogTime(line);
  }
  ASSERT_GE(first, 0);
  ASSERT_GT(last, first);
  const double bytes = 4.0 * kEach + 6;
  const double rate = bytes / ((last - first) / 1000.0);
  EXPECT_GT(rate, 262144 * 0.85) << (last - first) << " ms";
  EXPECT_LT(rate, 262144 * 1.15) << (last - first) << " ms";
}

}  // namespace
}  // namespace dl
