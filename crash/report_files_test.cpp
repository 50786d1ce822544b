// The report queue follows no link and touches only what the launcher wrote:
// someone who can write in a shared game folder must not get another user's
// files sent to the report server or deleted.

#include "crash/report_files.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/links.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

class ReportQueueTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    victim_ = temp_.Join("baska_kullanici/Belgeler");
    queue_ = temp_.Join("oyun/Hata/gonderilecek");
    ASSERT_TRUE(CreateDirectories(victim_));
    ASSERT_TRUE(CreateDirectories(ParentDirectoryOf(queue_)));
    for (const char* name : {"ozgecmis.txt", "cokme_2026.txt"}) Put(victim_, name);
  }
  void TearDown() override {
    if (StatFile(queue_).attributes & kAttributeReparsePoint) RemoveFolderLink(queue_);
  }
  static std::wstring ParentDirectoryOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L"\\/")); }
  static void Put(const std::wstring& folder, const char* name) {
    const std::wstring path = folder + kNativeSeparator + ToUtf16(name);
    ASSERT_TRUE(WriteFileAtomic(path, name, std::string(name).size())) << name;
  }
  bool Has(const std::wstring& folder, const char* name) const {
    return StatFile(folder + kNativeSeparator + ToUtf16(name)).exists;
  }

  TempFolder temp_;
  std::wstring victim_;
  std::wstring queue_;
};

TEST_F(ReportQueueTest, AQueueThatIsALinkIsNeitherReadNorPruned) {
  if (!MakeFolderLink(queue_, victim_)) GTEST_SKIP() << "this system cannot make a folder link here";
  EXPECT_TRUE(ListReportFiles(queue_, kQueuedReportPatterns).empty());
  EXPECT_TRUE(ListReportFiles(queue_, L"*.txt").empty());
  PruneFiles(queue_, kQueuedReportPatterns, 0);
  PruneFiles(queue_, L"*.txt", 0);
  EXPECT_TRUE(Has(victim_, "ozgecmis.txt"));
  EXPECT_TRUE(Has(victim_, "cokme_2026.txt"));
}

TEST_F(ReportQueueTest, OnlyNamesTheLauncherWritesAreListedOrPruned) {
  ASSERT_TRUE(CreateDirectories(queue_));
  for (const char* name : {"ozgecmis.txt", "notlar.txt", "cokme_1.txt", "launcher_cokme_2.txt", "hata_3.txt",
                           "donma_4.txt"})
    Put(queue_, name);
  EXPECT_EQ(ListReportFiles(queue_, kQueuedReportPatterns),
            (std::vector<std::wstring>{L"cokme_1.txt", L"donma_4.txt", L"hata_3.txt", L"launcher_cokme_2.txt"}));
  PruneFiles(queue_, kQueuedReportPatterns, 0);
  EXPECT_TRUE(Has(queue_, "ozgecmis.txt"));
  EXPECT_TRUE(Has(queue_, "notlar.txt"));
  for (const char* name : {"cokme_1.txt", "launcher_cokme_2.txt", "hata_3.txt", "donma_4.txt"})
    EXPECT_FALSE(Has(queue_, name)) << name;
}

TEST_F(ReportQueueTest, AFileWithASecondNameIsLeftAlone) {
  ASSERT_TRUE(CreateDirectories(queue_));
  Put(queue_, "cokme_1.txt");
  if (!MakeHardLink(queue_ + kNativeSeparator + L"cokme_2.txt", victim_ + kNativeSeparator + L"ozgecmis.txt"))
    GTEST_SKIP() << "this system cannot make a hard link here";
  EXPECT_EQ(ListReportFiles(queue_, kQueuedReportPatterns), std::vector<std::wstring>{L"cokme_1.txt"});
  PruneFiles(queue_, kQueuedReportPatterns, 0);
  EXPECT_TRUE(Has(queue_, "cokme_2.txt"));
  EXPECT_FALSE(Has(queue_, "cokme_1.txt"));
  EXPECT_TRUE(Has(victim_, "ozgecmis.txt"));
}

}  // namespace
}  // namespace dl
