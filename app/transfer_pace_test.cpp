// Every route a transfer of the launcher takes keeps the pace the settings ask
// for: a server that trickles a byte now and then ends the transfer at the
// rate floor instead of holding a worker (and a silent run) for as long as it
// likes. The clients are made as the run and the window make theirs (RunPace,
// ManifestPace, SettingsPace); the routes run side by side, and a watchdog
// cancels whatever the floor did not end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/news_list.h"
#include "app/settings.h"
#include "app/sync_options.h"
#include "base/files.h"
#include "base/positioned_file.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "net/http_client.h"
#include "net/rate_limit.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "update/download/block_index_fetch.h"
#include "update/download/fetch_signature.h"
#include "update/download/fetch_verified.h"
#include "update/download/part_record.h"
#include "update/download/range_fetch.h"
#include "update/download/run_pace.h"
#include "update/local/hash_cache.h"
#include "update/sync_types.h"
#include "update/update_launcher.h"

namespace dl {
namespace {

constexpr uint32_t kFloorKBps = 1;
constexpr uint32_t kFloorSec = 1;
// Five bytes a second after the first hundred: far below the floor.
constexpr const char* kTrickle = "trickle=0.2,after=100";
// Long enough for three attempts with their pauses; the trickled bodies would
// take minutes.
constexpr auto kWatchdog = std::chrono::seconds(20);

std::string Trickled(const std::string& id, size_t size) {
  return "id=" + id + ",gen=" + std::to_string(size) + "," + kTrickle;
}

ManifestFile EntryOf(const std::string& path, const std::string& content) {
  ManifestFile file;
  file.path = path;
  file.size = static_cast<int64_t>(content.size());
  file.sha256 = Sha256Hex(content.data(), content.size());
  return file;
}

struct RouteEnd {
  bool ok = false;
  std::wstring reason;  // as the route reports it; empty when it reports none
};

struct Route {
  const char* name;
  std::function<RouteEnd(const std::atomic<bool>& cancel)> run;
};

TEST(TransferPaceTest, EveryRouteIsHeldToTheFloorAgainstATricklingServer) {
  ASSERT_NE(FaultServerPort(), 0) << "no fault server: run through ctest (fixture fault_server)";
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  // A name no other test or test process uses on the shared server.
  const std::string unique = FaultPath("", "x");
  const std::string id = unique.substr(unique.find('=') + 1, unique.rfind('/') - unique.find('=') - 1);

  SyncOptions options;
  options.minRateBytesPerSec = kFloorKBps * 1024;
  options.minRateWindowSec = kFloorSec;
  options.root = temp.path();
  options.launcherPath = temp.Join("Launcher.exe");
  ASSERT_TRUE(WriteFileAtomic(options.launcherPath, "MZ old", 6));
  LauncherSettings settings;
  settings.minRateKBps = kFloorKBps;
  settings.minRateSec = kFloorSec;
  RateLimit cap(options.maxBytesPerSec);
  // One client for the run's files, as the run makes it; the manifest's and
  // the news list's are made where theirs are.
  HttpClient run(RunPace(options, &cap));
  HttpClient manifest(ManifestPace(options, &cap));
  HttpClient news(SettingsPace(settings));
  SyncProgress progress;

  const std::string fileContent = FaultServerPattern(3000);
  const std::string continuedBase = FaultServerUrl("/__fault/" + Trickled(id + "c", 3000) + "/");
  const ManifestFile continued = EntryOf("devam.pak", fileContent);
  const std::wstring continuedPart = temp.Join("devam.pak.part");
  const std::wstring continuedRecord = temp.Join("kayit-devam");
  ASSERT_TRUE(WriteFileAtomic(continuedPart, fileContent.data(), 1000));
  const std::string etag = "\"" + Sha256Hex(fileContent.data(), fileContent.size()).substr(0, 16) + "\"";
  ASSERT_TRUE(SavePartRecord(continuedRecord, {continued.path, continued.sha256, continued.size, etag, continuedBase}));

  const std::vector<Route> routes = {
      {"pool file",
       [&](const std::atomic<bool>& cancel) {
         std::wstring error;
         uint64_t bytes = 0;
         const bool ok = FetchVerified(run, FaultServerUrl("/__fault/" + Trickled(id + "p", 3000) + "/"),
                                       EntryOf("havuz.pak", fileContent), temp.Join("havuz.pak.part"), progress, cancel,
                                       nullptr, error, bytes);
         return RouteEnd{ok, error};
       }},
      {"continued file",
       [&](const std::atomic<bool>& cancel) {
         FetchLimits limits;
         limits.recordPath = continuedRecord;
         std::wstring error;
         uint64_t bytes = 0;
         const bool ok = FetchVerified(run, continuedBase, continued, continuedPart, progress, cancel, nullptr, error,
                                       bytes, nullptr, limits);
         return RouteEnd{ok, error};
       }},
      {"delta ranges",
       [&](const std::atomic<bool>& cancel) {
         PositionedFile target;
         if (!target.Open(temp.Join("fark.pak.part"), PositionedFile::Mode::ReadWrite)) return RouteEnd{};
         const RangeFetchResult got = FetchRanges(run, FaultServerUrl(FaultPath(Trickled(id + "r", 8000), "fark.pak")),
                                                  8000, {{0, 3000}, {5000, 2000}}, target, cancel, {});
         return RouteEnd{got.ok, got.error};
       }},
      {"block index",
       [&](const std::atomic<bool>& cancel) {
         ManifestFile file = EntryOf("dizin.pak", std::string(1 << 20, 'x'));
         file.blockIndexSize = 2000;
         file.blockIndexSha256 = std::string(64, 'a');
         BlockIndex index;
         std::wstring error;
         bool cancelled = false;
         const bool ok = FetchBlockIndex(run, FaultServerUrl(FaultPath(Trickled(id + "b", 2000), "dizin.dlblok")), file,
                                         cancel, index, error, cancelled);
         return RouteEnd{ok, error};
       }},
      {"self-update",
       [&](const std::atomic<bool>& cancel) {
         HashCache cache;
         std::wstring error;
         const ReplaceKind kind =
             UpdateLauncher(run, FaultServerUrl("/__fault/" + Trickled(id + "u", 3000) + "/"),
                            EntryOf("Launcher.exe", fileContent), options, progress, cancel, cache, error);
         return RouteEnd{kind == ReplaceKind::Done, error};
       }},
      {"signature",
       [&](const std::atomic<bool>& cancel) {
         FetchedSignature fetched;
         if (!FetchSignature(manifest, FaultServerUrl(FaultPath(Trickled(id + "s", 2000), "manifest.json")), &cancel,
                             fetched))
           return RouteEnd{};
         return RouteEnd{fetched.outcome == SignatureFetch::Found, fetched.error};
       }},
      {"news",
       [&](const std::atomic<bool>& cancel) {
         std::vector<NewsItem> items;
         const bool ok =
             FetchNewsList(news, FaultServerUrl(FaultPath(Trickled(id + "n", 2000), "haberler.txt")), &cancel, items);
         return RouteEnd{ok, L""};
       }},
  };

  std::atomic<bool> cancel{false};
  std::vector<RouteEnd> ends(routes.size());
  std::vector<bool> beforeWatchdog(routes.size(), false);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < routes.size(); ++i)
    threads.emplace_back([&, i] {
      ends[i] = routes[i].run(cancel);
      beforeWatchdog[i] = !cancel.load();
    });
  const auto giveUp = std::chrono::steady_clock::now() + kWatchdog;
  std::thread watchdog([&] {
    while (std::chrono::steady_clock::now() < giveUp && !cancel.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel = true;
  });
  for (std::thread& thread : threads) thread.join();
  cancel = true;
  watchdog.join();

  for (size_t i = 0; i < routes.size(); ++i) {
    SCOPED_TRACE(routes[i].name);
    EXPECT_FALSE(ends[i].ok);
    EXPECT_TRUE(beforeWatchdog[i]) << "the floor did not end it";
    if (!ends[i].reason.empty()) {
      EXPECT_NE(ends[i].reason.find(L"sunucu çok yavaş"), std::wstring::npos) << ToUtf8(ends[i].reason);
    }
  }
  // The continued file was asked for the rest of its kept bytes.
  std::string head, body, range;
  ASSERT_TRUE(FaultServerRequest("/__fault/" + Trickled(id + "c", 3000) + "/devam.pak", 1, head, body));
  EXPECT_TRUE(FindHeader(head, "Range", range)) << head;
  EXPECT_EQ(range, "bytes=1000-");
}

}  // namespace
}  // namespace dl
