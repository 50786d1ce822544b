/*
 * Tests LoadSettings, MakeManifestUrl and the root helpers against real files. The fixture makes a
 * per-test folder under the temporary directory, and each table row rewrites Server.ini there and
 * loads it again. Expected paths are built with the platform separator, so they match what
 * LoadSettings joins. Rows cover clamping, unparsable numbers, section and key case, the override,
 * mirror splitting, theme path validation and a UTF-16 file.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/paths.h"
#include "base/process.h"
#include "base/unicode.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

// Goes through u8string so the path reaches ToUtf16 as UTF-8 bytes, whatever the platform's native
// path encoding is.
std::wstring Wide(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return ToUtf16(std::string(u8.begin(), u8.end()));
}

// A fresh installation root under the system's temporary folder.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep tests and concurrent test processes from sharing a root; a
    // leftover folder from an earlier run is removed first.
    dir_ = fs::temp_directory_path() /
           (std::string("dl_settings_") + info->name() + "_" + std::to_string(CurrentProcessId()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    root_ = Wide(dir_);
  }
  // The error_code overload keeps a folder that cannot be removed from throwing out of TearDown.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void WriteServerIni(const std::string& text) {
    // Binary mode writes bytes unchanged, including the UTF-16 test's byte-order mark and CR LF
    // pairs; each call truncates the previous file.
    std::ofstream(dir_ / "Server.ini", std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  // Root + separator + the parts joined by the platform's separator.
  std::wstring Below(const std::vector<const wchar_t*>& parts) const {
    std::wstring path = root_;
    // Puts the native separator before every part. For example, {L"Launcher", L"Theme.ini"} gives
    // root, separator, Launcher, separator, Theme.ini.
    for (const wchar_t* part : parts) path += kNativeSeparator + std::wstring(part);
    return path;
  }

  fs::path dir_;
  std::wstring root_;
};

TEST_F(SettingsTest, DefaultsWithoutServerIni) {
  const LauncherSettings s = LoadSettings(root_, "");
  EXPECT_EQ(s.root, root_);
  EXPECT_EQ(s.dataDir, Below({L"LauncherData"}));
  EXPECT_EQ(s.serverUrl, DefaultBaseUrl());
  EXPECT_EQ(s.manifestUrl, DefaultBaseUrl() + "manifest.json");
  EXPECT_FALSE(s.allowOfflineStart);
  EXPECT_EQ(s.downloadThreads, 4);
  EXPECT_EQ(s.hashThreads, 0);
  EXPECT_EQ(s.themePath, Below({L"Launcher", L"Theme.ini"}));
  EXPECT_TRUE(s.closeOnStart);
}

// The built-in URL must be an https folder, since MakeManifestUrl appends manifest.json directly
// to it.
TEST_F(SettingsTest, BuiltInBaseUrlIsAnHttpsFolder) {
  const std::string url = DefaultBaseUrl();
  EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
  EXPECT_EQ(url.back(), '/') << url;
}

TEST_F(SettingsTest, ServerIniValues) {
  struct Row {
    std::string ini;
    std::string override;
    void (*check)(const LauncherSettings&);
  };
  // Traces clamping and parsing. 0 and -3 clamp to 1 and 0, and 99 and 64 clamp to 16 and 32.
  // Unparsable "abc" and "x7" keep the defaults 4 and 0, while "7x" reads its leading 7.
  // Out-of-range magnitudes still end at the clamp bounds.
  const Row rows[] = {
      {"[Patch]\nDownloadThreads=0\nHashThreads=-3\n", "",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.downloadThreads, 1);
         EXPECT_EQ(s.hashThreads, 0);
       }},
      {"[Patch]\nDownloadThreads=99\nHashThreads=64\n", "",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.downloadThreads, 16);
         EXPECT_EQ(s.hashThreads, 32);
       }},
      {"[Patch]\nDownloadThreads=abc\nHashThreads=x7\n", "",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.downloadThreads, 4);
         EXPECT_EQ(s.hashThreads, 0);
       }},
      {"[Patch]\nDownloadThreads=7x\nHashThreads=12\n", "",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.downloadThreads, 7);
         EXPECT_EQ(s.hashThreads, 12);
       }},
      {"[Patch]\nDownloadThreads=99999999999\nHashThreads=-99999999999\n", "",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.downloadThreads, 16);
         EXPECT_EQ(s.hashThreads, 0);
       }},
      {"[patch]\nurl = https://a.example/x \nallowofflinestart=EVET\n"
       "[LAUNCHER]\nCLOSEONSTART=hayır\n",
       "",
       [](const LauncherSettings& s) {
         // Section and key names match in any letter case, the value is trimmed, and "EVET" and
         // "hayır" are read as booleans.
         EXPECT_EQ(s.serverUrl, "https://a.example/x");
         EXPECT_EQ(s.manifestUrl, "https://a.example/x/manifest.json");
         EXPECT_TRUE(s.allowOfflineStart);
         EXPECT_FALSE(s.closeOnStart);
       }},
      {"[PATCH]\nURL=https://a.example/x/\n", "https://override.example/y",
       [](const LauncherSettings& s) {
         // The override wins over the file's URL; a folder URL without a trailing slash still gets
         // "/manifest.json".
         EXPECT_EQ(s.serverUrl, "https://override.example/y");
         EXPECT_EQ(s.manifestUrl, "https://override.example/y/manifest.json");
       }},
      // The override is taken as given; only the manifest URL is trimmed.
      {"", " https://override.example/y/ ",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.serverUrl, " https://override.example/y/ ");
         EXPECT_EQ(s.manifestUrl, "https://override.example/y/manifest.json");
       }},
      {"[Patch]\nUrl=https://a.example/m.json\n", "",
       [](const LauncherSettings& s) { EXPECT_EQ(s.manifestUrl, "https://a.example/m.json"); }},
      {"[Patch]\nUrl=\n", "",
       [](const LauncherSettings& s) {
         // An empty Url in the file is kept as the server URL, yet the manifest falls back to the
         // built-in folder.
         EXPECT_EQ(s.serverUrl, "");
         EXPECT_EQ(s.manifestUrl, DefaultBaseUrl() + "manifest.json");
       }},
      {"[Patch]\nAllowOfflineStart=maybe\n[Launcher]\nCloseOnStart=\n", "",
       [](const LauncherSettings& s) {
         // Both an unrecognised boolean and an empty one keep their defaults.
         EXPECT_FALSE(s.allowOfflineStart);
         EXPECT_TRUE(s.closeOnStart);
       }},
      // A value in the wrong section is not seen.
      {"[Launcher]\nUrl=https://wrong.example/\nDownloadThreads=9\n", "",
       [](const LauncherSettings& s) {
         EXPECT_EQ(s.serverUrl, DefaultBaseUrl());
         EXPECT_EQ(s.downloadThreads, 4);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("Server.ini:\n" + row.ini + "--url: '" + row.override + "'");
    // The same file is rewritten for each row, so each row sees only its own Server.ini.
    WriteServerIni(row.ini);
    row.check(LoadSettings(root_, row.override));
  }
}

TEST_F(SettingsTest, TransferLimitsAreReadClampedAndPassedToTheRun) {
  struct Row {
    const char* ini;
    int32_t deadline, minRate, minRateSec, maxKBps;
  };
  // Each limit is clamped on its own: 99999 seconds becomes 3600, and negative rates become 0.
  // Keys under [Launcher] are ignored.
  const Row rows[] = {
      {"", 120, 4, 30, 0},
      {"[Patch]\nManifestDeadlineSec=3\nMinRateKBps=8\nMinRateSec=2\nMaxKBps=256\n", 3, 8, 2, 256},
      // 0 turns the floor and the cap off; a deadline and a window never fall to nothing.
      {"[Patch]\nManifestDeadlineSec=0\nMinRateKBps=0\nMinRateSec=0\nMaxKBps=0\n", 1, 0, 1, 0},
      {"[Patch]\nManifestDeadlineSec=99999\nMinRateKBps=-5\nMinRateSec=99999\nMaxKBps=-1\n", 3600, 0, 3600, 0},
      {"[Launcher]\nMaxKBps=256\n", 120, 4, 30, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("Server.ini:\n") + row.ini);
    WriteServerIni(row.ini);
    const LauncherSettings s = LoadSettings(root_, "");
    EXPECT_EQ(s.manifestDeadlineSec, row.deadline);
    EXPECT_EQ(s.minRateKBps, row.minRate);
    EXPECT_EQ(s.minRateSec, row.minRateSec);
    EXPECT_EQ(s.maxKBps, row.maxKBps);
  }
}

TEST_F(SettingsTest, MirrorsAreSplitAtBlanksCommasAndSemicolons) {
  struct Row {
    const char* ini;
    std::vector<std::string> mirrors;
  };
  // Blanks, commas, semicolons and tabs mix freely, and runs of them such as ";;" yield no empty
  // entries.
  const Row rows[] = {
      {"", {}},
      {"[Patch]\nMirrors=\n", {}},
      {"[Patch]\nMirrors=http://a.example/yama/\n", {"http://a.example/yama/"}},
      {"[Patch]\nMirrors= http://a/ ,https://b:8443/y;; http://c/m.json\t\n",
       {"http://a/", "https://b:8443/y", "http://c/m.json"}},
      // Kept as written: the run decides which ones it can use.
      {"[Patch]\nmirrors=ftp://x/ yama/\n", {"ftp://x/", "yama/"}},
      {"[Launcher]\nMirrors=http://a/\n", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("Server.ini:\n") + row.ini);
    WriteServerIni(row.ini);
    EXPECT_EQ(LoadSettings(root_, "").mirrors, row.mirrors);
  }
}

TEST_F(SettingsTest, ThemePath) {
  struct Row {
    std::string theme;
    std::vector<const wchar_t*> expected;
  };
  // Relative paths are normalised: the "./" and doubled slash go, and surrounding quotes are
  // dropped. Parent references, UNC and drive paths, a reserved device name and an empty value all
  // fall back to Launcher/Theme.ini.
  const Row rows[] = {
      {"Tema\\Koyu.ini", {L"Tema", L"Koyu.ini"}},
      {"./tema//açık.ini", {L"tema", L"açık.ini"}},
      {"\"Tema/Koyu Gri.ini\"", {L"Tema", L"Koyu Gri.ini"}},
      {"../Theme.ini", {L"Launcher", L"Theme.ini"}},
      {"\\\\srv\\share\\Theme.ini", {L"Launcher", L"Theme.ini"}},
      {"C:\\Theme.ini", {L"Launcher", L"Theme.ini"}},
      {"Tema/CON.ini", {L"Launcher", L"Theme.ini"}},
      {"", {L"Launcher", L"Theme.ini"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("Theme=" + row.theme);
    WriteServerIni("[Launcher]\nTheme=" + row.theme + "\n");
    EXPECT_EQ(LoadSettings(root_, "").themePath, Below(row.expected));
  }
}

TEST_F(SettingsTest, ReadsUtf16ServerIni) {
  // Builds a little-endian UTF-16 file by hand: a byte-order mark, then each UTF-16 unit written
  // low byte first.
  std::string bytes = "\xFF\xFE";
  for (wchar_t unit : ToUtf16("[Patch]\r\nUrl=https://ü.example/\r\nHashThreads=3\r\n")) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  WriteServerIni(bytes);
  const LauncherSettings s = LoadSettings(root_, "");
  // The non-ASCII host comes back as UTF-8 in the narrow serverUrl.
  EXPECT_EQ(s.serverUrl, "https://\xC3\xBC.example/");
  EXPECT_EQ(s.hashThreads, 3);
}

TEST(MakeManifestUrlTest, Table) {
  struct Row {
    std::string in, out;
  };
  // Trimming comes first. A path ending in .json, in any letter case and even a bare ".json", is
  // used as is. A query after .json hides the suffix, so "/manifest.json" is appended. Blank input
  // falls back to the built-in folder.
  const Row rows[] = {
      {"https://patch.example/oyun", "https://patch.example/oyun/manifest.json"},
      {" \t https://patch.example/oyun/ \r\n", "https://patch.example/oyun/manifest.json"},
      {"https://patch.example/test.JSON", "https://patch.example/test.JSON"},
      {"https://patch.example/manifest.json?v=3", "https://patch.example/manifest.json?v=3/manifest.json"},
      {"https://patch.example/.json", "https://patch.example/.json"},
      {"https://patch.example/json", "https://patch.example/json/manifest.json"},
      {"", DefaultBaseUrl() + "manifest.json"},
      {" \r\n\t", DefaultBaseUrl() + "manifest.json"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("server URL: '" + row.in + "'");
    EXPECT_EQ(MakeManifestUrl(row.in), row.out);
  }
}

TEST(RootTest, ExecutableAndDefaultRoot) {
  const std::wstring exe = LauncherExePath();
  ASSERT_FALSE(exe.empty());
  // The test binary's own name starts with app_tests, so this shows the lookup names the running
  // executable.
  EXPECT_EQ(FileNamePart(exe).rfind(L"app_tests", 0), 0u) << ToUtf8(exe);
  EXPECT_EQ(DefaultRoot(), ParentDirectory(exe));
  EXPECT_EQ(ResolveRoot(L""), FullPath(DefaultRoot()));
  EXPECT_EQ(StatFile(ResolveRoot(L"")).isDirectory, true);
}

TEST_F(SettingsTest, ResolveRootMakesAbsoluteAndDropsTrailingSeparators) {
  const std::wstring sep(1, kNativeSeparator);
  EXPECT_EQ(ResolveRoot(root_), root_);
  EXPECT_EQ(ResolveRoot(root_ + sep + sep), root_);
  // The "alt" then ".." form resolves back to the root, because FullPath normalises it before
  // trailing separators are stripped.
  EXPECT_EQ(ResolveRoot(root_ + sep + L"alt" + sep + L".." + sep), root_);

  // A relative value is taken against the current folder.
  const fs::path previous = fs::current_path();
  fs::create_directories(dir_ / "alt");
  fs::current_path(dir_);
  const std::wstring relative = ResolveRoot(L"alt");
  // Restored right after the call, so later tests do not run inside the folder TearDown removes.
  fs::current_path(previous);
  EXPECT_EQ(relative, root_ + sep + L"alt");
}

}  // namespace
}  // namespace dl
