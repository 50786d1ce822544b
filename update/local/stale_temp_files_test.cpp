/*
 * Tests RemoveStaleTempFiles against hand-picked names and against every entry of kDataFiles. A
 * leftover counts only as a data file name, a dot, decimal digits and ".tmp". Leftovers of the
 * run's atomic files and anything in the resume records' folder are removed. The crash job's
 * state, unrelated files, malformed names, the real files and folders all stay.
 */
#include "update/local/stale_temp_files.h"

#include <gtest/gtest.h>

#include "base/data_files.h"
#include "base/files.h"
#include "base/unicode.h"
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
  // Each row is a relative path written with the content "x", plus whether the sweep must delete
  // it; rows under "parts/" exercise the resume records' folder, where any file name qualifies.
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
  // A folder with a well-formed leftover name checks that only files are ever deleted.
  ASSERT_TRUE(CreateDirectories(temp.Join("cache.json.9.tmp")));

  RemoveStaleTempFiles(temp.path());
  for (const Row& row : rows) EXPECT_EQ(StatFile(temp.Join(row.name)).exists, !row.removed) << row.name;
  EXPECT_TRUE(StatFile(temp.Join("cache.json.9.tmp")).isDirectory) << "folders are never touched";
}

// Walked from the one list of the data folder's names: a file added there is
// cleaned up (or spared) without being named here.
TEST(StaleTempFilesTest, EveryFileOfTheDataFolderIsJudgedByWhoWritesIt) {
  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  for (const DataFile& file : kDataFiles) {
    // A RunFolder entry names a folder, so its leftover is made inside it, beside a record named
    // with sixteen hex digits, as in the parts/ rows.
    const std::wstring name = file.kind == DataFileKind::RunFolder
                                  ? std::wstring(file.name) + kNativeSeparator + L"0011223344556677"
                                  : std::wstring(file.name);
    const std::wstring leftover = temp.path() + kNativeSeparator + name + L".4242.tmp";
    const std::wstring itself = temp.path() + kNativeSeparator + name;
    ASSERT_TRUE(WriteFileAtomic(leftover, "x", 1)) << ToUtf8(name);
    ASSERT_TRUE(WriteFileAtomic(itself, "x", 1)) << ToUtf8(name);
  }
  RemoveStaleTempFiles(temp.path());
  for (const DataFile& file : kDataFiles) {
    const std::wstring name = file.kind == DataFileKind::RunFolder
                                  ? std::wstring(file.name) + kNativeSeparator + L"0011223344556677"
                                  : std::wstring(file.name);
    // Leftovers of RunAtomic files and of records in the run's folder must go; those of every
    // other kind must stay, and every real file must survive.
    const bool runs = file.kind == DataFileKind::RunAtomic || file.kind == DataFileKind::RunFolder;
    EXPECT_EQ(StatFile(temp.path() + kNativeSeparator + name + L".4242.tmp").exists, !runs) << ToUtf8(name);
    EXPECT_TRUE(StatFile(temp.path() + kNativeSeparator + name).exists) << ToUtf8(name);
  }
}

}  // namespace
}  // namespace dl
