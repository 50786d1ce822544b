// Linux keeps each name as a file; only names that stay inside the lock folder
// are accepted.
#include "base/named_lock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/unicode.h"

namespace dl {
namespace {

TEST(NamedLockPosixTest, NamesOfTheWrongFormAreRefused) {
  // Each row breaks one rule of the accepted form: prefix, empty name, leading dot, separator,
  // space, non-ASCII character, or more than 200 characters.
  const std::wstring rows[] = {
      L"",
      L"DmLauncher_abc",          // no namespace
      L"Global\\DmLauncher_abc",  // another namespace
      L"Local\\",
      L"Local\\..",
      L"Local\\.hidden",
      L"Local\\a/b",
      L"Local\\a\\b",
      L"Local\\a b",
      L"Local\\\x00E7",  // not ASCII
      L"Local\\" + std::wstring(201, L'x'),
  };
  for (const std::wstring& name : rows) {
    SCOPED_TRACE(ToUtf8(name));
    NamedLock lock;
    uint32_t error = 0;
    EXPECT_FALSE(lock.TryTake(name, &error));
    // Both calls check the name before touching any file, so Take fails with 123 at once instead
    // of waiting.
    EXPECT_EQ(error, 123u);
    EXPECT_FALSE(lock.Take(name, 10, &error));
    EXPECT_EQ(error, 123u);
  }
}

TEST(NamedLockPosixTest, LockFilesLiveInAFolderOnlyThisUserMayEnterUntilReleased) {
  NamedLock lock;
  // The process id keeps the name apart from other test runs sharing the folder.
  const std::wstring name = L"Local\\DmLauncherTest_" + std::to_wstring(getpid()) + L"_folder";
  ASSERT_TRUE(lock.TryTake(name));
  const std::string folder = "/tmp/DmLauncher-" + std::to_string(geteuid());
  struct stat info;
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, geteuid());
  // The folder must be closed to group and others, the same check OpenLockFolder makes before
  // using it.
  EXPECT_EQ(info.st_mode & 077, 0u);
  const std::string file = folder + "/DmLauncherTest_" + std::to_string(getpid()) + "_folder.lock";
  ASSERT_EQ(lstat(file.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 077, 0u);
  lock.Release();
  // Release removes the file while it still holds the lock, so nothing is left in the folder.
  EXPECT_NE(lstat(file.c_str(), &info), 0) << "a released lock leaves no file behind";
}

}  // namespace
}  // namespace dl
