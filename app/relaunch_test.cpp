/*
 * Checks the relaunch's command line and argument list against expected tables, that options
 * parsed back from a relaunch stay the same over several restarts, and that a real helper process
 * receives them and passes its exit code back. The DeleteLeftover tests count attempts and pauses
 * through an injected pause, then play out a self-update with two helper processes, where the old
 * executable is deleted once its process has ended.
 */
#include "app/relaunch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "tests/support/child_process.h"
#include "tests/support/program_files.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Brackets around each argument make empty arguments and blanks at either end visible in failure
// messages.
std::string Describe(const std::vector<std::wstring>& arguments) {
  std::string text;
  for (const std::wstring& argument : arguments) text += "[" + ToUtf8(argument) + "]";
  return text;
}

CommandLineOptions Forwarding(std::vector<std::wstring> arguments) {
  CommandLineOptions options;
  options.forwardedArgs = std::move(arguments);
  return options;
}

TEST(RelaunchTest, CommandLineQuotesTheProgramAndEveryForwardedArgument) {
  const std::wstring exe = L"C:\\Program Files\\Oyun\\Launcher.exe";
  struct Row {
    std::vector<std::wstring> forwarded;
    std::wstring extra;
    std::wstring commandLine;
    std::vector<std::wstring> arguments;  // after the program
  };
  // A trailing backslash is written twice before the closing quote, inner quotes are escaped, an
  // empty argument becomes two quotes, and a URL without blanks stays unquoted. `extra` keeps its
  // blanks in the command line but is split into words in the argument list.
  const Row rows[] = {
      {{}, L"", L"\"C:\\Program Files\\Oyun\\Launcher.exe\" --guncellendi", {L"--guncellendi"}},
      {{L"--sessiz", L"--baslat"},
       L"",
       L"\"C:\\Program Files\\Oyun\\Launcher.exe\" --sessiz --baslat --guncellendi",
       {L"--sessiz", L"--baslat", L"--guncellendi"}},
      {{L"--kok", L"C:\\Program Files\\Oyun"},
       L"--konum 10,-20",
       L"\"C:\\Program Files\\Oyun\\Launcher.exe\" --kok \"C:\\Program Files\\Oyun\" "
       L"--guncellendi --konum 10,-20",
       {L"--kok", L"C:\\Program Files\\Oyun", L"--guncellendi", L"--konum", L"10,-20"}},
      {{L"--kok", L"D:\\Oyun Klasörü\\"},
       L"",
       L"\"C:\\Program Files\\Oyun\\Launcher.exe\" --kok \"D:\\Oyun Klasörü\\\\\" --guncellendi",
       {L"--kok", L"D:\\Oyun Klasörü\\", L"--guncellendi"}},
      {{L"--args", L"-x \"a b\"", L""},
       L"",
       L"\"C:\\Program Files\\Oyun\\Launcher.exe\" --args \"-x \\\"a b\\\"\" \"\" --guncellendi",
       {L"--args", L"-x \"a b\"", L"", L"--guncellendi"}},
      {{L"--url", L"https://patch.example/oyun/"},
       L"  --konum   0,0 ",
       L"\"C:\\Program Files\\Oyun\\Launcher.exe\" --url https://patch.example/oyun/ "
       L"--guncellendi   --konum   0,0 ",
       {L"--url", L"https://patch.example/oyun/", L"--guncellendi", L"--konum", L"0,0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Describe(row.forwarded) + " extra [" + ToUtf8(row.extra) + "]");
    const CommandLineOptions options = Forwarding(row.forwarded);
    EXPECT_EQ(ToUtf8(RelaunchCommandLine(exe, options, row.extra)), ToUtf8(row.commandLine));
    std::vector<std::wstring> arguments = {exe};
    arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
    EXPECT_EQ(Describe(RelaunchArguments(exe, options, row.extra)), Describe(arguments));
  }
}

TEST(RelaunchTest, RestartsOfRestartsForwardTheSameOptions) {
  const std::wstring exe = L"/opt/oyun/Launcher";
  const std::vector<std::wstring> original = {exe,
                                              L"--kok",
                                              L"/srv/Oyun Klasörü",
                                              L"--sessiz",
                                              L"--onar",
                                              L"--bilinmeyen",
                                              L"--url",
                                              L"https://patch.example/"};
  // Every argument after the program is forwarded, the unknown "--bilinmeyen" included, so the
  // first relaunch carries them all.
  CommandLineOptions options = ParseArguments(original);
  const std::vector<std::wstring> forwarded = options.forwardedArgs;
  ASSERT_EQ(Describe(forwarded), Describe({original.begin() + 1, original.end()}));

  std::vector<std::wstring> previous;
  for (int restart = 1; restart <= 3; ++restart) {
    SCOPED_TRACE("restart " + std::to_string(restart));
    // Each restart passes a different position, so equal lists before the last word show that
    // neither the updated option nor an earlier position is forwarded again.
    const std::vector<std::wstring> arguments =
        RelaunchArguments(exe, options, L"--konum " + std::to_wstring(restart) + L",7");
    if (!previous.empty()) {
      // Only the position differs: nothing accumulates.
      ASSERT_EQ(arguments.size(), previous.size());
      EXPECT_EQ(Describe({arguments.begin(), arguments.end() - 1}), Describe({previous.begin(), previous.end() - 1}));
    }
    options = ParseArguments(arguments);
    EXPECT_EQ(Describe(options.forwardedArgs), Describe(forwarded));
    EXPECT_TRUE(options.updated);
    EXPECT_TRUE(options.hasPosition);
    EXPECT_EQ(options.positionX, restart);
    EXPECT_EQ(options.positionY, 7);
    EXPECT_TRUE(options.silent);
    EXPECT_EQ(ToUtf8(options.root), "/srv/Oyun Klasörü");
    previous = arguments;
  }
}

TEST(RelaunchTest, TheNewProcessGetsTheArgumentsAndItsExitCodeComesBack) {
  TempFolder folder;
  const std::wstring root = folder.Join("kök klasörü ve boşluk");
  ASSERT_TRUE(CreateDirectories(root));
  ChildProcess launcher;
  // The root with a trailing separator: the backslash before the closing quote
  // is the classic way to lose an argument on Windows.
  const std::vector<std::wstring> arguments = {L"--kok", root + kNativeSeparator, L"--sessiz", L"a\"b c\\", L""};
  uint32_t error = 0;
  // The test expects the helper to relaunch itself with these arguments and to write what the new
  // process received into argumentler.txt under the root.
  ASSERT_TRUE(launcher.Start(HelperProgramPath("launcher_probe"), arguments, &error)) << error;
  int exitCode = -1;
  // The two-minute wait covers the first process and the one it starts and waits for.
  ASSERT_TRUE(launcher.Wait(120000, &exitCode));
  EXPECT_EQ(exitCode, 42) << "the first process passes the new one's exit code on";

  std::string report;
  ASSERT_TRUE(ReadWholeFile(JoinPath(root, "argumentler.txt"), report));
  std::vector<std::string> lines;
  // Splits at newlines; a final newline adds no empty line, since the loop ends once start passes
  // the end.
  for (size_t start = 0, end; start < report.size(); start = end + 1) {
    end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    lines.push_back(report.substr(start, end - start));
  }
  // One line for the program, one for each argument, and three that the relaunch adds: the updated
  // option and the two words of the position.
  ASSERT_EQ(lines.size(), 1 + arguments.size() + 3) << report;
  // Only the file name is compared, with case ignored, since the reported program path may be
  // spelled differently from the one the test started.
  EXPECT_EQ(ToUpperWide(FileNamePart(ToUtf16(lines[0]))),
            ToUpperWide(FileNamePart(HelperProgramPath("launcher_probe"))));
  for (size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(lines[1 + i], ToUtf8(arguments[i]));
  EXPECT_EQ(lines[arguments.size() + 1], "--guncellendi");
  EXPECT_EQ(lines[arguments.size() + 2], "--konum");
  EXPECT_EQ(lines[arguments.size() + 3], "12,-34");
}

// What stands at the leftover path while DeleteLeftoverAt runs.
enum class Leftover { File, Missing, Undeletable };

TEST(DeleteLeftoverTest, AttemptsAndPauses) {
  struct Row {
    const char* name;
    Leftover leftover;
    bool updated;
    int freedAfterPause;  // the undeletable leftover becomes a file after this pause; 0 never
    int attempts;
    int pauses;
    bool gone;
  };
  // Undeletable is a folder that holds a file; the pause numbered freedAfterPause replaces it with
  // a plain file. Freed after the third pause, the fourth attempt deletes it; freed after the
  // tenth, no attempt follows and the file stays. Without `updated` there is one attempt and no
  // pause, so freedAfterPause never fires.
  const Row rows[] = {
      {"file, plain start", Leftover::File, false, 0, 1, 0, true},
      {"file, after update", Leftover::File, true, 0, 1, 0, true},
      {"missing, plain start", Leftover::Missing, false, 0, 1, 0, true},
      {"missing, after update", Leftover::Missing, true, 0, 1, 0, true},
      {"stuck, plain start: once, no pause", Leftover::Undeletable, false, 1, 1, 0, false},
      {"stuck, after update: ten tries", Leftover::Undeletable, true, 0, 10, 10, false},
      {"freed after the third pause", Leftover::Undeletable, true, 3, 4, 3, true},
      {"freed after the last pause", Leftover::Undeletable, true, 10, 10, 10, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    const std::wstring path = folder.Join("Launcher.exe.old");
    // A folder in its place cannot be deleted as a file on either system.
    if (row.leftover == Leftover::File) {
      ASSERT_TRUE(WriteFileAtomic(path, "MZ", 2));
    } else if (row.leftover == Leftover::Undeletable) {
      ASSERT_TRUE(CreateDirectories(JoinPath(path, "x")));
    }
    int pauses = 0;
    const int attempts = DeleteLeftoverAt(path, row.updated, [&] {
      ++pauses;
      if (pauses == row.freedAfterPause) {
        ASSERT_TRUE(RemovePath(path));
        ASSERT_TRUE(WriteFileAtomic(path, "MZ", 2));
      }
    });
    EXPECT_EQ(attempts, row.attempts);
    EXPECT_EQ(pauses, row.pauses);
    EXPECT_EQ(!StatFile(path).exists, row.gone);
  }
}

// The self-update's own order of events: the running launcher is renamed to
// ".old", the new one takes its name and deletes the old file while the old
// process may still be running.
TEST(DeleteLeftoverTest, TheOldLauncherGoesOnceItsProcessHasEnded) {
  // Copies of the helper play both launchers: the old one runs in its "wait" mode and signals
  // through the ready file, then its executable is renamed to ".old" while it runs and a fresh
  // copy takes the name.
  TempFolder folder;
  const std::wstring exe = folder.Join(ToUtf8(ProgramFileName("Launcher")));
  const std::wstring old = exe + L".old";
  const std::wstring probe = HelperProgramPath("launcher_probe");
  ASSERT_TRUE(CopyProgram(probe, exe));
  ChildProcess oldLauncher;
  const std::wstring ready = folder.Join("ready");
  ASSERT_TRUE(oldLauncher.Start(exe, {L"wait", ready}));
  ASSERT_TRUE(WaitForFile(ready, 60000));
  uint32_t error = 0;
  ASSERT_TRUE(MoveFileReplace(exe, old, &error)) << error;
  ASSERT_TRUE(CopyProgram(probe, exe));

  ChildProcess newLauncher;
  // The new copy runs in its "leftover" mode with the updated option. Killing the old process
  // after 300 ms means the first attempts meet a running program, and a later attempt within the
  // retries must remove the file.
  ASSERT_TRUE(newLauncher.Start(exe, {L"leftover", L"--guncellendi"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  oldLauncher.Kill();
  int exitCode = -1;
  ASSERT_TRUE(newLauncher.Wait(60000, &exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_FALSE(StatFile(old).exists);
  EXPECT_TRUE(StatFile(exe).exists);
}

}  // namespace
}  // namespace dl
