/*
 * Writes manifests into a temporary root's LauncherData folder and checks which executable name
 * comes back. The cases are no manifest, a valid one, a broken one, and an explicit choice.
 */
#include "update/default_game_exe.h"

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(DefaultGameExeNameTest, NamesTheStoredManifestsGameOrTheReleaseDefault) {
  TempFolder root;
  const std::wstring data = root.Join("LauncherData");
  EXPECT_EQ(DefaultGameExeName(root.path(), data), L"Duskmere.exe") << "no stored manifest yet";
  const std::string manifest = "{\"launch\": {\"exe\": \"bin/Kale.exe\"}, \"files\": []}";
  // The file is written to the path StoredManifestPath(data) is expected to read.
  ASSERT_TRUE(WriteFileAtomic(root.Join("LauncherData/manifest.json"), manifest.data(), manifest.size()));
  EXPECT_EQ(DefaultGameExeName(root.path(), data), L"Kale.exe");
  const std::string broken = "{\"files\": ";
  ASSERT_TRUE(WriteFileAtomic(root.Join("LauncherData/manifest.json"), broken.data(), broken.size()));
  // A manifest that fails to parse falls back to the default name, the same as a missing one.
  EXPECT_EQ(DefaultGameExeName(root.path(), data), L"Duskmere.exe");
}

TEST(DefaultGameExeNameTest, AChosenNameWinsOverTheStoredManifest) {
  TempFolder root;
  const std::wstring data = root.Join("LauncherData");
  const std::string manifest = "{\"launch\": {\"exe\": \"bin/Kale.exe\"}, \"files\": []}";
  ASSERT_TRUE(WriteFileAtomic(root.Join("LauncherData/manifest.json"), manifest.data(), manifest.size()));
  // A non-empty choice is returned unchanged, even with a valid stored manifest present.
  EXPECT_EQ(ChosenOrDefaultGameExeName(L"Game.exe", root.path(), data), L"Game.exe");
  // An empty choice counts as no choice.
  EXPECT_EQ(ChosenOrDefaultGameExeName(L"", root.path(), data), L"Kale.exe");
}

}  // namespace
}  // namespace dl
