// The launcher replacing itself in silent mode: the running copy in the root
// downloads its successor, starts it with the same options and hands over.

#include <chrono>
#include <set>
#include <thread>

#include "base/process_list.h"
#include "base/text.h"
#include "base/unicode.h"
#include "dl_version.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "tests/support/program_files.h"

namespace dl {
namespace {

// File names of the programs running from `root` other than `parent`, seen
// until `parent` has ended.
std::set<std::string> ProgramsStartedFrom(const std::wstring& root, ChildProcess& parent, LauncherRun& run,
                                          const std::wstring& outputFolder) {
  // Compared by the last two folder names: the system may name the root
  // differently (wine answers with its own drive letters).
  const auto place = [](const std::wstring& folder) {
    return PathKey(ToUtf8(FileNamePart(ParentDirectory(folder)) + L"/" + FileNamePart(folder)));
  };
  const std::string rootPlace = place(root);
  std::set<std::string> names;
  const uint32_t parentId = parent.id();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < giveUp) {
    for (const RunningProcess& process : ListRunningProcesses(parentId))
      if (place(ParentDirectory(process.imagePath)) == rootPlace) names.insert(ToUtf8(FileNamePart(process.imagePath)));
    int exitCode = -1;
    if (parent.Wait(50, &exitCode)) {
      run = ReadLauncherRun(root, outputFolder, 1, exitCode);
      return names;
    }
  }
  run = FinishLauncher(parent, root, outputFolder, 1, 0);
  return names;
}

TEST_F(SilentLauncherTest, ReplacesItselfAndTheNewProgramFinishesTheRun) {
  std::string oldBytes;
  ASSERT_TRUE(ReadWholeFile(BuiltLauncher(), oldBytes));
  const std::string name = ToUtf8(ProgramFileName("Launcher"));
  // The same program with bytes after its end still runs.
  const std::string newBytes = oldBytes + "\n-- yeni surum --\n";
  std::vector<ContentFile> files = GameFiles();
  files.push_back({name, newBytes});
  const PublishedRelease release = Publish(files);
  const std::wstring launcher = InRoot(name);
  ASSERT_TRUE(CopyProgram(BuiltLauncher(), launcher));

  // The second fetch of the manifest is the relaunched launcher's: slowed down
  // so that it can be seen running.
  ChildProcess parent;
  ASSERT_TRUE(StartLauncher(parent, launcher, SilentArguments(root_, release.Url("delay=2,from=2")), temp_.path(), 1));
  LauncherRun run;
  const std::set<std::string> relaunched = ProgramsStartedFrom(root_, parent, run, temp_.path());
  // (A sanitizer build's leak checker adds short-lived helpers with the image of
  // the process they check.)
  std::string seen;
  for (const std::string& program : relaunched) seen += " " + program;
  EXPECT_EQ(relaunched.count(name), 1u) << "the relaunched program must be the new one in its place; seen:" << seen;

  // The log is the relaunched launcher's; the first one's was moved to ".1".
  ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"dosya", "4"}, {"indirilen", "3"}, {"basarisiz", "0"}});
  EXPECT_EQ(run.LogLine("DM Launcher " DL_VERSION_TEXT " (sessiz kip)"),
            "DM Launcher " DL_VERSION_TEXT " (sessiz kip) — güncelleme sonrası");
  const std::vector<std::string> first = LogTexts(InRoot("LauncherData/Launcher.log.1"));
  const auto logged = [&first](const std::string& prefix) {
    for (const std::string& text : first)
      if (text.rfind(prefix, 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(logged("OZET sonuc=YenidenBaslat dosya=4 indirilen=1 bayt=" + std::to_string(newBytes.size()) + " "));
  EXPECT_TRUE(logged("Launcher güncellendi: " + name));
  EXPECT_TRUE(logged("Yeni launcher başlatılıyor…"));
  // Both launchers wrote to the standard output this test gave the first.
  EXPECT_NE(run.out.find("OZET sonuc=YenidenBaslat"), std::string::npos) << run.out;
  EXPECT_TRUE(Read(name) == newBytes);
  ExpectInstalled(release);

  // The next start runs the new program; the hash cache already vouches for it,
  // and the old copy is gone by then (while the first launcher waits for the
  // second, Windows keeps its executable from being deleted).
  const LauncherRun again = RunProgram(launcher, release.Url());
  ExpectRun(again, 0, {{"sonuc", "Tamam"}, {"indirilen", "0"}, {"hashlenen", "0"}});
  EXPECT_FALSE(Exists(name + ".old"));
  const std::vector<std::wstring> entries = ListFolder(root_);
  EXPECT_EQ(std::set<std::wstring>(entries.begin(), entries.end()),
            (std::set<std::wstring>{L"Duskmere.exe", L"LauncherData", L"data", ToUtf16(name)}));
}

// Right after a relaunch the launcher must already match: no second
// self-update, and a run with a failed file deletes nothing.
TEST_F(SilentLauncherTest, ALauncherStillDifferentAfterTheRelaunchIsAFailedFile) {
  std::string oldBytes;
  ASSERT_TRUE(ReadWholeFile(BuiltLauncher(), oldBytes));
  const std::string name = ToUtf8(ProgramFileName("Launcher"));
  std::vector<ContentFile> files = GameFiles();
  files.push_back({name, oldBytes + "\n-- yeni surum --\n"});
  ReleaseOptions options;
  options.deleteExtraneous = true;
  const PublishedRelease release = Publish(files, options);
  const std::wstring launcher = InRoot(name);
  ASSERT_TRUE(CopyProgram(BuiltLauncher(), launcher));
  Write("fazla.txt", "fazla");

  const LauncherRun run = RunProgram(launcher, release.Url(), {L"--guncellendi"});
  ExpectRun(run, 1, {{"sonuc", "Hata"}, {"indirilen", "3"}, {"basarisiz", "1"}, {"silinen", "0"}});
  EXPECT_EQ(run.log.front(), "DM Launcher " DL_VERSION_TEXT " (sessiz kip) — güncelleme sonrası");
  EXPECT_TRUE(run.Logged("HATA: yeniden başlatmadan sonra da launcher manifestle tutmuyor.")) << Describe(run);
  EXPECT_EQ(run.Message(), "1 dosya düzeltilemedi (ilki: " + name + "). Ayrıntı: LauncherData\\Launcher.log");
  EXPECT_TRUE(Read(name) == oldBytes);
  EXPECT_FALSE(Exists(name + ".old"));
  EXPECT_EQ(Read("fazla.txt"), "fazla");
}

}  // namespace
}  // namespace dl
