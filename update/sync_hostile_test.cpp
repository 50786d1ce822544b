#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "update/sync_hostile_test_fixture.h"

namespace dl {
namespace {

constexpr const char* kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string FileEntry(const std::string& path) {
  return "{\"path\": \"" + path + "\", \"size\": 0, \"sha256\": \"" + kEmptyDigest + "\"}";
}

TEST_F(HostileManifestTest, InvalidPathsRejectTheWholeManifest) {
  struct Row {
    const char* name;
    std::string body;
  };
  auto files = [](const std::string& entries) {
    return "{\"deleteExtraneous\": true, \"launch\": {\"exe\": \"\"}, \"files\": [" + entries + "]}";
  };
  auto removes = [](const std::string& entries) {
    return "{\"launch\": {\"exe\": \"\"}, \"files\": [], \"remove\": [" + entries + "]}";
  };
  const std::vector<Row> rows = {
      {"parent", files(FileEntry("../disari/kurban.txt"))},
      {"parent-new", files(FileEntry("../disari/yeni.bin"))},
      {"parent-inside", files(FileEntry("a/../../disari/kurban.txt"))},
      {"absolute-posix", files(FileEntry("/tmp/yeni.bin"))},
      {"absolute-drive", files(FileEntry("C:/Windows/yeni.bin"))},
      {"unc", files(FileEntry("\\\\\\\\sunucu\\\\pay\\\\yeni.bin"))},
      {"device", files(FileEntry("CON"))},
      {"device-ext", files(FileEntry("Veri/aux.txt"))},
      {"duplicate", files(FileEntry("a.txt") + ", " + FileEntry("A.TXT"))},
      {"remove-parent", removes("\"../disari/kurban.txt\"")},
      {"remove-absolute", removes("\"/tmp/x\"")},
      {"remove-is-file", "{\"files\": [" + FileEntry("a.txt") + "], \"remove\": [\"a.txt\"]}"},
  };
  for (const Row& row : rows) {
    const SyncResult result = RunWith(row.body, row.name);
    EXPECT_EQ(result.outcome, SyncOutcome::Offline) << row.name;
    EXPECT_TRUE(StartsWith(ToUtf8(result.message), "Sunucuya ulaşılamadı: sunucudaki manifest geçersiz: "))
        << row.name << ": " << ToUtf8(result.message);
    ExpectOutsideUntouched(row.name, {L"disari", L"oyun"});
    EXPECT_EQ(ListFolder(options_.root), std::vector<std::wstring>{L"LauncherData"}) << row.name;
  }
}

TEST_F(HostileManifestTest, AManifestOverTheSizeCapIsNotRead) {
  options_.manifestUrl = FaultServerUrl(FaultPath("gen=67108865", "manifest.json"));
  const SyncResult result = RunSync(options_, progress_, cancel_);
  EXPECT_EQ(result.outcome, SyncOutcome::Offline);
  EXPECT_FALSE(result.manifestLoaded);
  EXPECT_FALSE(StatFile(options_.dataDir + kNativeSeparator + L"manifest.json").exists);
  ExpectOutsideUntouched("cap", {L"disari", L"oyun"});
}

TEST_F(HostileManifestTest, AHundredThousandEntriesStayInsideTheRoot) {
  std::string body = "{\"launch\": {\"exe\": \"\"}, \"files\": [], \"remove\": [";
  for (int i = 0; i < 100000; ++i)
    body += (i ? ",\"eski/" : "\"eski/") + std::to_string(i % 1000) + "/d" + std::to_string(i) + ".bin\"";
  body += ", \"../disari/kurban.txt\"]}";
  // The last entry makes the manifest invalid; without it the list is applied.
  SyncResult invalid = RunWith(body, "yuzbin-gecersiz");
  EXPECT_EQ(invalid.outcome, SyncOutcome::Offline);
  body.erase(body.rfind(", \"../disari/kurban.txt\""), std::string(", \"../disari/kurban.txt\"").size());
  ASSERT_TRUE(WriteFileAtomic(JoinPath(options_.root, "eski/7/d7.bin"), "x", 1));
  const SyncResult result = RunWith(body, "yuzbin");
  EXPECT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
  EXPECT_EQ(result.removedCount, 1);
  EXPECT_FALSE(StatFile(options_.root + kNativeSeparator + L"eski").exists) << "the emptied folders go too";
  ExpectOutsideUntouched("yuzbin", {L"disari", L"oyun"});
}

}  // namespace
}  // namespace dl
