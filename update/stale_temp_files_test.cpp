#include "update/stale_temp_files.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(StaleTempFilesTest, OnlyTheRunsOwnLeftoversGo) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  struct Row {
    const char* name;
    bool removed;
  };
  const Row rows[] = {
      {"cache.json.1980.tmp", true},
      {"manifest.json.7.tmp", true},
      {"imza.txt.42.tmp", true},
      {"yana_alinan.txt.31337.tmp", true},
      {"manifest.json.sig.8.tmp", true},
      {"son_uretim.txt.4321.tmp", true},
      {"kurulum.txt.5.tmp", true},
      {"cache.json", false},
      {"cache.json.tmp", false},      // no process number
      {"cache.json.12a.tmp", false},  // not a number
      {"cache.json.12.tmp.eski", false},
      {"hata_durum.txt.55.tmp", false},  // the crash job's, which may be writing it now
      {"oyun.pak.12.tmp", false},
      // The resume records' folder is the run's alone.
      {"parts/0123456789abcdef.77.tmp", true},
      {"parts/0123456789abcdef", false},
      {"parts/0123456789abcdef.tmp", false},
  };
  for (const Row& row : rows) ASSERT_TRUE(WriteFileAtomic(temp.Join(row.name), "x", 1)) << row.name;
  ASSERT_TRUE(CreateDirectories(temp.Join("cache.json.9.tmp")));

  RemoveStaleTempFiles(temp.path());
  for (const Row& row : rows) EXPECT_EQ(StatFile(temp.Join(row.name)).exists, !row.removed) << row.name;
  EXPECT_TRUE(StatFile(temp.Join("cache.json.9.tmp")).isDirectory) << "folders are never touched";
}

}  // namespace
}  // namespace dl
