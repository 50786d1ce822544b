// The pack route against the fault server: small files come a pack at a time,
// a few needed ones as ranges of their pack, and whatever a pack cannot give
// (wrong bytes, a missing pack, a strange answer) comes loose, so the result
// is always the release.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/text.h"
#include "update/download/pack_fetch.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

class PackFetchTest : public SyncRunTest {
 protected:
  // `count` files of 1 to `largest` bytes, each different, in a few folders.
  void MakeFiles(size_t count, size_t largest) {
    for (size_t i = 0; i < count; ++i) {
      std::string content = "dosya " + std::to_string(i) + ";";
      content.resize(1 + (i * 7919) % largest, static_cast<char>('a' + i % 26));
      Release(FormatNarrow("veri/k%02zu/d%05zu.cfg", i % 16, i), content);
    }
  }

  // Every file in path order into packs of at most `bound` bytes, as the
  // publisher lays them out.
  void PackAll(uint64_t bound) {
    std::vector<size_t> order(files_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return files_[a].path < files_[b].path; });
    packOf_.assign(files_.size(), -1);
    offsetOf_.assign(files_.size(), 0);
    packs_.clear();
    for (size_t i : order) {
      const std::string& content = contents_[files_[i].path];
      if (packs_.empty() || packs_.back().size() + content.size() > bound) packs_.emplace_back();
      packOf_[i] = static_cast<int>(packs_.size() - 1);
      offsetOf_[i] = packs_.back().size();
      packs_.back() += content;
    }
  }

  void Release(const std::string& path, const std::string& content) {
    contents_[path] = content;
    SyncRunTest::Release(path, content);
  }

  std::string PackPath(size_t pack) const { return FormatNarrow("packs/p%zu.dlpak", pack); }

  // The fault items in front of the manifest, and so of its files and packs.
  std::string Prefix(const std::string& items) const {
    return items.empty() ? std::string() : "/__fault/id=" + folder_ + "," + items;
  }

  // The manifest naming the packs (`packsKey` replaces the list when set);
  // the packs are stored unless `storePacks` is false.
  void PublishPacked(const std::string& items, bool storePacks = true, const std::string& packsKey = "") {
    std::string list = "[";
    for (size_t p = 0; p < packs_.size(); ++p)
      list += (p ? "," : "") + std::string("{\"path\":\"") + PackPath(p) +
              "\",\"size\":" + std::to_string(packs_[p].size()) + "}";
    list += "]";
    std::string text =
        "{\"format\": 1, \"launch\": {\"exe\": \"\"}, \"packs\": " + (packsKey.empty() ? list : packsKey) +
        ", \"files\": [";
    for (size_t i = 0; i < files_.size(); ++i) {
      text += i ? ", " : "";
      text += "{\"path\": \"" + files_[i].path + "\", \"size\": " + std::to_string(files_[i].size) +
              ", \"sha256\": \"" + files_[i].sha256 + "\"";
      if (packOf_[i] >= 0)
        text += ", \"pack\": {\"index\": " + std::to_string(packOf_[i]) +
                ", \"offset\": " + std::to_string(offsetOf_[i]) + "}";
      text += "}";
    }
    text += "]}";
    ASSERT_TRUE(FaultServerStore("/" + folder_ + "/manifest.json", text));
    for (size_t p = 0; storePacks && p < packs_.size(); ++p)
      ASSERT_TRUE(FaultServerStore("/" + folder_ + "/" + PackPath(p), packs_[p]));
    options_.manifestUrl = FaultServerUrl(Prefix(items) + "/" + folder_ + "/manifest.json");
  }

  int64_t LooseRequests(const std::string& items) const {
    int64_t total = 0;
    for (const ManifestFile& file : files_)
      total += FaultServerRequestCount(Prefix(items) + "/" + folder_ + "/files/" + EncodeUrlPath(file.path));
    return total;
  }
  int64_t PackRequests(const std::string& items) const {
    int64_t total = 0;
    for (size_t p = 0; p < packs_.size(); ++p)
      total += FaultServerRequestCount(Prefix(items) + "/" + folder_ + "/" + PackPath(p));
    return total;
  }
  // The Range header of the n-th request for pack `p`.
  std::string PackRange(const std::string& items, size_t p, int n) const {
    std::string head, body, value;
    if (!FaultServerRequest(Prefix(items) + "/" + folder_ + "/" + PackPath(p), n, head, body)) return "<none>";
    return FindHeader(head, "Range", value) ? value : "";
  }

  void ExpectInstalled() {
    for (const ManifestFile& file : files_) ASSERT_EQ(Read(file.path), contents_[file.path]) << file.path;
  }

  bool LogHas(const std::string& text) {
    const std::vector<std::string> lines = Logged();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

  std::map<std::string, std::string> contents_;
  std::vector<std::string> packs_;
  std::vector<int> packOf_;
  std::vector<uint64_t> offsetOf_;
};

TEST_F(PackFetchTest, AFreshInstallOfTwoThousandSmallFilesAsksAFewTimes) {
  MakeFiles(2000, 3000);
  PackAll(1 << 20);
  ASSERT_GE(packs_.size(), 2u);
  PublishPacked("");
  const SyncResult result = Run();
  ASSERT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
  ExpectInstalled();
  EXPECT_EQ(result.downloadedCount, 2000);
  EXPECT_EQ(LooseRequests(""), 0);
  EXPECT_EQ(PackRequests(""), static_cast<int64_t>(packs_.size()));
  const int64_t manifestRequests = FaultServerRequestCount("/" + folder_ + "/manifest.json");
  EXPECT_LE(manifestRequests + PackRequests("") + LooseRequests(""), 50);
  // Each pack in one request for all of it.
  EXPECT_EQ(PackRange("", 0, 1), "bytes=0-" + std::to_string(packs_[0].size() - 1));
  EXPECT_EQ(progress_.downloadBytesDone.load(), progress_.downloadBytesTotal.load());
}

// A repair that needs a few files asks for their ranges in one request, and
// any answer a pack cannot be trusted with sends the files concerned loose.
TEST_F(PackFetchTest, ARepairTakesRangesOfThePackAndFallsBackOnAnyDoubt) {
  const struct {
    const char* items;
    int64_t loose;  // -1: at least one
    int64_t packRequests;
  } rows[] = {
      {"delay=0", 0, 1},     // a plain server
      {"norange", 0, 1},     // the whole pack instead
      {"rangejoin", 0, 1},   // one part from the first asked byte to the last
      {"rangetwice", 0, 1},  // a part sent twice
      {"rangeflip", 3, 1},   // wrong bytes in every member
      {"rangecut=5", 3, 1},  // every range short
      {"badrange", -1, 1},   // the first range off by one: at least its member
  };
  MakeFiles(300, 2000);
  PackAll(1 << 20);
  ASSERT_EQ(packs_.size(), 1u);
  PublishPacked("");
  ASSERT_EQ(Run().outcome, SyncOutcome::Ok);
  const std::string damaged[] = {files_[10].path, files_[150].path, files_[290].path};
  options_.repair = true;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.items);
    for (const std::string& path : damaged) Put(path, "bozuk");
    PublishPacked(row.items);
    const SyncResult result = Run();
    ASSERT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
    ExpectInstalled();
    EXPECT_EQ(result.downloadedCount, 3);
    if (row.loose >= 0) {
      EXPECT_EQ(LooseRequests(row.items), row.loose);
    } else {
      EXPECT_GT(LooseRequests(row.items), 0);
    }
    EXPECT_EQ(PackRequests(row.items), row.packRequests);
    // Three ranges of the pack, not the whole of it.
    const std::string range = PackRange(row.items, 0, 1);
    EXPECT_EQ(std::count(range.begin(), range.end(), ','), 2) << range;
  }
}

TEST_F(PackFetchTest, AMemberWithWrongBytesInThePackComesLoose) {
  MakeFiles(50, 500);
  PackAll(1 << 20);
  const size_t bad = 7;
  packs_[static_cast<size_t>(packOf_[bad])][offsetOf_[bad]] ^= 0x20;
  PublishPacked("");
  const SyncResult result = Run();
  ASSERT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
  ExpectInstalled();
  EXPECT_EQ(Requests(files_[bad]), 1);
  EXPECT_EQ(LooseRequests(""), 1);
  EXPECT_EQ(progress_.downloadBytesDone.load(), progress_.downloadBytesTotal.load());
  EXPECT_TRUE(LogHas("paketteki 1 dosya doğrulanamadı"));
}

// A pack the server lacks, or a pack list nobody could use, costs requests
// but never the install.
TEST_F(PackFetchTest, WithoutAUsablePackEveryFileComesLoose) {
  const struct {
    const char* name;
    bool storePacks;
    std::string packsKey;
    const char* logged;
  } rows[] = {
      {"pack missing on the server (404)", false, "", "paket kullanılamadı"},
      {"pack shorter than named", true, R"([{"path":"packs/p0.dlpak","size":100000000}])", "paket kullanılamadı"},
      {"pack path leaving the release", true, R"([{"path":"../p0.dlpak","size":100}])", "paket bilgisi 40 dosya"},
      {"packs of another type", true, R"({"p":1})", "paket bilgisi 40 dosya"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder root;
    options_.root = root.path();
    options_.dataDir = root.Join("LauncherData");
    ASSERT_TRUE(log_.Open(LogPath()));  // the last row's log becomes Launcher.log.1
    folder_ = UniqueServerFolder();
    files_.clear();
    contents_.clear();
    MakeFiles(40, 500);
    PackAll(1 << 20);
    PublishPacked("", row.storePacks, row.packsKey);
    const SyncResult result = Run();
    ASSERT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
    for (const ManifestFile& file : files_) {
      std::string bytes;
      ASSERT_TRUE(ReadWholeFile(root.Join(file.path), bytes)) << file.path;
      EXPECT_EQ(bytes, contents_[file.path]) << file.path;
    }
    EXPECT_EQ(LooseRequests(""), 40);
    EXPECT_TRUE(LogHas(row.logged));
  }
}

TEST(PackPlanTest, MembersGoToTheirPackWholeWhenMostOfItIsNeeded) {
  Manifest manifest;
  manifest.packs = {{"packs/a.dlpak", 1000}, {"packs/b.dlpak", 100000}};
  const auto file = [&](int32_t pack, int64_t offset, int64_t size) {
    ManifestFile entry;
    entry.path = "f" + std::to_string(manifest.files.size());
    entry.size = size;
    entry.pack = pack;
    entry.packOffset = offset;
    manifest.files.push_back(entry);
  };
  file(0, 600, 400);     // 0
  file(-1, 0, 5);        // 1 loose
  file(0, 0, 300);       // 2
  file(1, 0, 100);       // 3
  file(1, 2100, 100);    // 4: a gap of 2000 from 3 is bridged
  file(1, 50000, 1000);  // 5: far away
  file(1, 51000, 10);    // 6: right after 5
  std::vector<size_t> workList = {0, 1, 2, 3, 4, 5, 6};
  const std::vector<PackRequest> requests = PlanPackRequests(manifest, workList);
  EXPECT_EQ(workList, std::vector<size_t>({1}));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].members, std::vector<size_t>({2, 0}));
  EXPECT_TRUE(requests[0].whole);
  EXPECT_EQ(PackRanges(manifest, requests[0]), std::vector<ByteRange>({{0, 1000}}));
  EXPECT_EQ(requests[1].members, std::vector<size_t>({3, 4, 5, 6}));
  EXPECT_FALSE(requests[1].whole);
  EXPECT_EQ(PackRanges(manifest, requests[1]), std::vector<ByteRange>({{0, 2200}, {50000, 1010}}));
}

}  // namespace
}  // namespace dl
