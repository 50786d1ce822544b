/*
 * Tests LauncherLog against real files in a temporary folder: line layout and UTF-8 output,
 * rotation over three runs, whole lines from four writing threads, and an Open that fails. The
 * last test checks MoveFileReplace and DeleteFileAt and the error codes they report.
 */
#include "base/launcher_log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Returns whatever ReadWholeFile leaves in bytes; its result is not checked.
std::string Read(const std::wstring& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

TEST(LauncherLogTest, LinesCarryTheTimeAndEndInCrLf) {
  TempFolder temp;
  const std::wstring path = temp.Join("LauncherData/Launcher.log");  // folder made by Open
  LauncherLog log;
  ASSERT_TRUE(log.Open(path));
  log.Write(L"Kök: D:\\Oyun");
  // Newlines inside the text stay bare LF; only the end of the line becomes CR LF, as the regex
  // below expects.
  log.Write(L"Tema uyarıları:\n  a\n  b");
  log.Close();
  // Written after Close, so the regex requires it to be absent from the file.
  log.Write(L"kapalıyken yazılmaz");
  const std::string text = Read(path);
  // regex_match has to cover the whole file, so this allows exactly two lines and nothing else;
  // the path's backslash is doubled once for C++ and once more for the regex.
  const std::regex layout(
      "\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d K\xC3\xB6k: D:\\\\Oyun\r\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d Tema uyar\xC4\xB1lar\xC4\xB1:\n  a\n  b\r\n");
  EXPECT_TRUE(std::regex_match(text, layout)) << text;
}

TEST(LauncherLogTest, EachOpenKeepsOnlyThePreviousRun) {
  TempFolder temp;
  const std::wstring path = temp.Join("Launcher.log");
  // Each iteration is one run: a fresh LauncherLog whose destruction closes the file before the
  // next Open rotates it.
  for (const wchar_t* run : {L"first", L"second", L"third"}) {
    LauncherLog log;
    ASSERT_TRUE(log.Open(path));
    log.Write(run);
  }
  EXPECT_NE(Read(path).find("third"), std::string::npos);
  EXPECT_NE(Read(path + L".1").find("second"), std::string::npos);
  // After the third Open, the second run's file has replaced the first's as .1, and no .2 is ever
  // created.
  EXPECT_EQ(Read(path).find("second"), std::string::npos);
  EXPECT_FALSE(StatFile(path + L".2").exists);
  EXPECT_EQ(Read(path + L".1").find("first"), std::string::npos);
}

TEST(LauncherLogTest, LinesFromManyThreadsNeverInterleave) {
  TempFolder temp;
  const std::wstring path = temp.Join("Launcher.log");
  LauncherLog log;
  ASSERT_TRUE(log.Open(path));
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      // Each thread repeats its own letter 200 times, so a line that mixes letters or is cut short
      // by another write fails the regex.
      const std::wstring text(200, static_cast<wchar_t>(L'a' + t));
      for (int i = 0; i < kLines; ++i) log.Write(text);
    });
  }
  for (std::thread& thread : threads) thread.join();
  log.Close();
  const std::string text = Read(path);
  const std::regex line("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (a{200}|b{200}|c{200}|d{200})");
  size_t start = 0, count = 0;
  // Walks the CR LF terminated lines; a last line without CR LF fails the npos check.
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    ASSERT_TRUE(std::regex_match(text.substr(start, end - start), line)) << "line " << count;
    start = end + 2;
    ++count;
  }
  // 4 threads times 300 lines gives 1200 lines, none lost.
  EXPECT_EQ(count, static_cast<size_t>(kThreads * kLines));
}

TEST(LauncherLogTest, AnUncreatableLogLeavesTheRunWithoutAFile) {
  TempFolder temp;
  // A file where the log's folder should be: creation fails, writing is harmless.
  ASSERT_TRUE(WriteFileAtomic(temp.Join("LauncherData"), "x", 1));
  LauncherLog log;
  EXPECT_FALSE(log.Open(temp.Join("LauncherData/Launcher.log")));
  // After the failed Open, Write and Close must still return quietly, since Append does nothing
  // when no file is open.
  log.Write(L"kimse okumaz");
  log.Close();
}

TEST(FileOpsTest, MoveReplaceAndDelete) {
  TempFolder temp;
  const std::wstring a = temp.Join("a.txt"), b = temp.Join("b.txt");
  ASSERT_TRUE(WriteFileAtomic(a, "new", 3));
  ASSERT_TRUE(WriteFileAtomic(b, "old", 3));
  // The move overwrites an existing target with the source's contents and removes the source.
  EXPECT_TRUE(MoveFileReplace(a, b));
  EXPECT_EQ(Read(b), "new");
  EXPECT_FALSE(StatFile(a).exists);

  uint32_t error = 0;
  // a no longer exists, so the move fails and reports 2.
  EXPECT_FALSE(MoveFileReplace(a, b, &error));
  EXPECT_EQ(error, 2u);
  ASSERT_TRUE(CreateDirectories(temp.Join("folder")));
  // A folder as the target refuses the move and leaves the source where it was.
  EXPECT_FALSE(MoveFileReplace(b, temp.Join("folder"), &error));
  EXPECT_TRUE(StatFile(b).exists);

  EXPECT_TRUE(DeleteFileAt(b));
  EXPECT_FALSE(StatFile(b).exists);
  // A second delete fails with the same code as a missing source, and a folder is not deleted as a
  // file.
  EXPECT_FALSE(DeleteFileAt(b, &error));
  EXPECT_EQ(error, 2u);
  EXPECT_FALSE(DeleteFileAt(temp.Join("folder")));
}

}  // namespace
}  // namespace dl
