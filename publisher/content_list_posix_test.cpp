// Names Windows cannot hold, links and pipes, made with the Linux calls directly.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "publisher/release_builder.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Fixture that creates entries under a temporary "files" folder with raw POSIX calls, so names and
// kinds Windows cannot hold can exist. It then runs the release builder on that folder.
class ContentListPosixTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  std::string At(std::string_view relative) const { return ToUtf8(temp_.path()) + "/files/" + std::string(relative); }

  // Raw bytes: ToUtf16 would turn a non-UTF-8 name into something else.
  void Put(const std::string& relative) {
    ASSERT_TRUE(CreateDirectories(temp_.Join("files")));
    const size_t slash = relative.rfind('/');
    if (slash != std::string::npos) {
      ASSERT_TRUE(CreateDirectories(temp_.Join("files/" + relative.substr(0, slash))));
    }
    // O_EXCL makes a repeated name fail the test instead of silently reusing a file.
    const int fd = ::open(At(relative).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0) << relative;
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
  }

  // launchExe is cleared so each test's problem list holds only content lines, which lets the
  // tests compare exact lists and counts.
  ReleaseBuild Build() {
    ReleaseOptions options;
    options.launchExe.clear();
    return BuildRelease(temp_.Join("files"), temp_.Join("manifest.json"), options);
  }

  TempFolder temp_;
};

// Each row gives a created name, how PrintablePath shows it, and the expected reason. Every row
// must produce exactly one line, and the valid file must produce none.
TEST_F(ContentListPosixTest, EveryNameTheLauncherWouldRefuseIsNamedWithItsReason) {
  const std::string device = "Windows aygıt adı (CON, NUL, COM1 ...)";
  const std::string reserved = "geçersiz karakter içeriyor (< > : \" | ? *)";
  const std::string trailing = "parça nokta ya da boşlukla bitiyor";
  const std::string control = "denetim karakteri içeriyor";
  struct Row {
    std::string name;   // as created
    std::string shown;  // as reported
    std::string reason;
  } rows[] = {
      {"CON.txt", "CON.txt", device},
      {"alt/nul", "alt/nul", device},
      {"Com1.dat", "Com1.dat", device},
      {"CONIN$.log", "CONIN$.log", device},
      {"alt/conout$", "alt/conout$", device},
      {"COM¹", "COM¹", device},
      {"lpt³.txt", "lpt³.txt", device},
      {"a:b", "a:b", reserved},
      {"soru?.txt", "soru?.txt", reserved},
      {"yıldız*", "yıldız*", reserved},
      {"tırnak\".txt", "tırnak\".txt", reserved},
      {"nokta.", "nokta.", trailing},
      {"boşluk ", "boşluk ", trailing},
      {"klasör./f.txt", "klasör.", trailing},
      {"sekme\tadı", "sekme\\x09adı", control},
      {"sil\x7f", "sil\\x7F", control},
      {"satır\nsonu", "satır\\x0Asonu", control},
      {"ters\\bölü", "ters\\bölü", "ters eğik çizgi içeriyor"},
      {"bozuk\xff.bin", "bozuk\xEF\xBF\xBD.bin", "geçersiz karakter kodlaması"},
  };
  Put("iyi/dosya.txt");
  // A refused folder is reported under its own name and is not entered, so "klasör./f.txt" yields
  // only the line for "klasör.".
  for (const Row& row : rows) Put(row.name);

  const ReleaseBuild build = Build();
  EXPECT_FALSE(build.ok);
  for (const Row& row : rows) {
    const std::string line = "launcher'ın kabul etmeyeceği ad (" + row.reason + "): " + row.shown;
    EXPECT_EQ(std::count(build.problems.begin(), build.problems.end(), line), 1) << "missing: " << line;
  }
  // Equal counts plus one match per row mean there is no extra line, so iyi/dosya.txt produced
  // nothing.
  EXPECT_EQ(build.problems.size(), std::size(rows));
  // A failed build must leave no manifest behind.
  EXPECT_FALSE(StatFile(temp_.Join("manifest.json")).exists);
}

TEST_F(ContentListPosixTest, LinksAndPipesAreRefusedAndNamed) {
  Put("gercek/a.txt");
  // A link to a file, a link to a folder, a dangling link in a real subfolder and a FIFO: each
  // must be named and none followed.
  ASSERT_EQ(::symlink("gercek/a.txt", At("dosya-bag").c_str()), 0);
  ASSERT_EQ(::symlink("gercek", At("klasor-bag").c_str()), 0);
  // Expected as a file link; its path also shows the walk entered the real folder "gercek".
  ASSERT_EQ(::symlink("yok", At("gercek/kirik").c_str()), 0);
  ASSERT_EQ(::mkfifo(At("boru").c_str(), 0600), 0);

  const ReleaseBuild build = Build();
  EXPECT_FALSE(build.ok);
  std::vector<std::string> problems = build.problems;
  // Sorting removes any dependence on the order the walk visits entries.
  std::sort(problems.begin(), problems.end());
  const std::vector<std::string> expected = {
      "dosya bağlantısı yayınlanamaz (gerçek dosya ya da klasör koyun): dosya-bag",
      "dosya bağlantısı yayınlanamaz (gerçek dosya ya da klasör koyun): gercek/kirik",
      "klasör bağlantısı yayınlanamaz (gerçek dosya ya da klasör koyun): klasor-bag",
      "sıradan dosya değil (boru, soket ya da aygıt): boru",
  };
  EXPECT_EQ(problems, expected);
  EXPECT_FALSE(StatFile(temp_.Join("manifest.json")).exists);
}

// The line pairs both paths in byte order, so the upper-case "Veri/Harita.pak" comes first.
TEST_F(ContentListPosixTest, TwoNamesThatDifferOnlyInCaseAreRefused) {
  Put("Veri/Harita.pak");
  Put("veri/harita.PAK");
  const ReleaseBuild build = Build();
  EXPECT_FALSE(build.ok);
  EXPECT_EQ(build.problems, std::vector<std::string>{"yalnız harf büyüklüğüyle ayrılan iki dosya (Windows'ta aynı "
                                                     "dosya): Veri/Harita.pak ve veri/harita.PAK"});
}

}  // namespace
}  // namespace dl
