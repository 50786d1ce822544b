// Runs whose files share names with what the run keeps or writes for itself:
// the player's and the game's own files beside the release, and releases that
// list the download name of another of their files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "update/download/download_test_fixture.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

class SyncNamesTest : public SyncRunTest {
 protected:
  void SetUp() override {
    SyncRunTest::SetUp();
    options_.downloadThreads = 4;
  }

  // These releases name no game to start.
  void Publish(const std::string& extra) { SyncRunTest::Publish("\"launch\": {\"exe\": \"\"}, " + extra); }
};

TEST_F(SyncNamesTest, TheSweepLeavesThePlayersAndTheGamesOwnFilesAlone) {
  Release("a.txt", "a");
  Publish("\"deleteExtraneous\": true, ");
  const char* kept[] = {"Server.ini", "Option.ini", "hata/gonderilecek/rapor_1.txt", "Hata/iz.txt"};
  const char* extraneous[] = {"fazla.txt", "Veri/Server.ini", "Veri/Option.ini", "Veri/Hata/x.txt", "Hatalar/y.txt"};
  for (const char* path : kept) Put(path, "oyuncunun");
  for (const char* path : extraneous) Put(path, "fazla");

  const SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
  EXPECT_EQ(result.deletedCount, static_cast<int32_t>(std::size(extraneous)));
  for (const char* path : kept) EXPECT_EQ(Read(path), "oyuncunun") << path;
  for (const char* path : extraneous) EXPECT_FALSE(Exists(path)) << path;
  EXPECT_EQ(Read("a.txt"), "a");
}

// Listed, the settings file is the release's like any other file: brought to
// the release's content, never deleted by the sweep.
TEST_F(SyncNamesTest, AListedOptionIniFollowsTheRelease) {
  Release("a.txt", "a");
  Release("Option.ini", "[ViewPort]\r\nWidth=0\r\n");
  Publish("\"deleteExtraneous\": true, ");
  Put("Option.ini", "oyuncunun");
  Put("Server.ini", "[Patch]");
  Put("fazla.txt", "fazla");

  const SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
  EXPECT_EQ(result.downloadedCount, 2);
  EXPECT_EQ(result.deletedCount, 1);
  EXPECT_EQ(Read("Option.ini"), "[ViewPort]\r\nWidth=0\r\n");
  EXPECT_EQ(Read("Server.ini"), "[Patch]");
  EXPECT_FALSE(Exists("fazla.txt"));
}

// "a.bin.part" is both a listed file and the usual download name of "a.bin":
// each must end up with its own bytes, on a fresh install, when only one of
// them changes, and when all change at once.
TEST_F(SyncNamesTest, AFileAndOneNamedLikeItsDownloadAreBothInstalled) {
  struct Step {
    const char* name;
    std::string bin, part, dat, datPart;
    int32_t downloaded;
  };
  const Step steps[] = {
      {"fresh install", std::string(70000, 'A'), std::string(50000, 'P'), "veri", "VERI PARCA", 4},
      {"only a.bin changes", std::string(60000, 'B'), std::string(50000, 'P'), "veri", "VERI PARCA", 1},
      {"everything changes", std::string(40000, 'C'), std::string(80000, 'Q'), "veri 2", "VERI PARCA 2", 4},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Release("a.bin", step.bin);
    Release("a.bin.part", step.part);
    Release("Veri/x.dat", step.dat);
    Release("Veri/X.DAT.part", step.datPart);
    Publish("\"deleteExtraneous\": true, ");
    const SyncResult result = Run();
    EXPECT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
    EXPECT_EQ(result.downloadedCount, step.downloaded);
    EXPECT_EQ(Read("a.bin"), step.bin);
    EXPECT_EQ(Read("a.bin.part"), step.part);
    EXPECT_EQ(Read("Veri/x.dat"), step.dat);
    EXPECT_EQ(Read("Veri/X.DAT.part"), step.datPart);
    std::vector<std::wstring> names = ListFolder(root_.path());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"LauncherData", L"Veri", L"a.bin", L"a.bin.part"}))
        << "no download left behind";
  }
  // The cache vouches only for bytes that are really there: a full re-read
  // finds nothing to fix.
  options_.repair = true;
  const SyncResult repair = Run();
  EXPECT_EQ(repair.outcome, SyncOutcome::Ok) << ToUtf8(repair.message);
  EXPECT_EQ(repair.downloadedCount, 0);
  EXPECT_EQ(ToUtf8(repair.message), "Oyun güncel; bütün dosyalar doğru.");
}

}  // namespace
}  // namespace dl
