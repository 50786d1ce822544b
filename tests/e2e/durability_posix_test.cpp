// The order of a whole run's system calls, read with strace: every file the
// rewritten hash cache vouches for was flushed (fsync of its download, or a
// flush of the whole file system) before the cache took its name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/paths.h"
#include "base/unicode.h"
#include "tests/e2e/silent_launcher_fixture.h"

namespace dl {
namespace {

constexpr char kStrace[] = "/usr/bin/strace";

std::vector<std::string> Lines(const std::wstring& path) {
  std::vector<std::string> lines;
  std::ifstream in(ToUtf8(path));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class DurabilityOrderTest : public SilentLauncherTest {
 protected:
  // One silent run under strace; the trace lines ("-y": descriptors with their paths).
  std::vector<std::string> TracedRun(const PublishedRelease& release, LauncherRun& run) {
    const std::wstring trace = temp_.Join(FormatNarrow("trace%d.txt", runs_ + 1));
    std::vector<std::wstring> arguments = {L"-f",
                                           L"-y",
                                           L"-qq",
                                           L"-E",
                                           L"ASAN_OPTIONS=detect_leaks=0",
                                           L"-e",
                                           L"trace=fsync,fdatasync,syncfs,rename,renameat,renameat2",
                                           L"-o",
                                           trace,
                                           BuiltLauncher()};
    for (const std::wstring& argument : SilentArguments(root_, release.Url())) arguments.push_back(argument);
    run = RunLauncher(ToUtf16(kStrace), arguments, root_, temp_.path(), ++runs_);
    return Lines(trace);
  }

  // The position of the last rename onto LauncherData/cache.json.
  static size_t CacheRename(const std::vector<std::string>& trace) {
    size_t found = std::string::npos;
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].find("rename") != std::string::npos &&
          trace[i].find("/LauncherData/cache.json\"") != std::string::npos)
        found = i;
    return found;
  }

  // The first line holding both texts ("" matches any line).
  static size_t FirstLine(const std::vector<std::string>& trace, const std::string& call,
                          const std::string& text = "") {
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].find(call) != std::string::npos && trace[i].find(text) != std::string::npos) return i;
    return std::string::npos;
  }
};

TEST_F(DurabilityOrderTest, TheCacheIsWrittenOnlyAfterTheContentsItVouchesForAreFlushed) {
  if (!StatFile(ToUtf16(kStrace)).exists) GTEST_SKIP() << "strace is not installed";
  struct Row {
    const char* name;
    std::vector<ContentFile> files;
    bool flushEachFile;  // otherwise one flush of the whole file system
  };
  std::vector<ContentFile> spread = {{"Duskmere.exe", "MZ oyun istemcisi"}};
  for (int i = 0; i < 80; ++i)
    spread.push_back({FormatNarrow("data/k%02d/dosya%03d.bin", i % 40, i), FaultServerPattern(64 + i)});
  const Row rows[] = {{"three files", GameFiles(), true}, {"eighty-one files in forty folders", spread, false}};

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(RemovePath(root_));
    const PublishedRelease release = Publish(row.files);
    LauncherRun run;
    const std::vector<std::string> trace = TracedRun(release, run);
    ExpectRun(run, 0, {{"sonuc", "Tamam"}, {"indirilen", std::to_string(row.files.size())}});
    const size_t cacheWritten = CacheRename(trace);
    ASSERT_NE(cacheWritten, std::string::npos) << "no rename onto cache.json in the trace";
    if (row.flushEachFile) {
      for (const auto& [path, bytes] : row.files) {
        const size_t own = FirstLine(trace, "fsync(", ToUtf8(JoinPath(root_, path)) + ".part>");
        EXPECT_NE(own, std::string::npos) << path << " was never flushed";
        EXPECT_LT(own, cacheWritten) << path << " flushed after the cache was written";
      }
    } else {
      const size_t flushed = FirstLine(trace, "syncfs(");
      EXPECT_NE(flushed, std::string::npos) << "no flush of the file system";
      EXPECT_LT(flushed, cacheWritten) << "the file system was flushed after the cache was written";
    }
    // Either way the next start trusts every file without reading it.
    ExpectRun(Run(release.Url()), 0, {{"sonuc", "Tamam"}, {"hashlenen", "0"}});
  }
}

}  // namespace
}  // namespace dl
