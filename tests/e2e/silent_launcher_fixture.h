// For the end-to-end tests of the silent launcher: a temporary folder holding
// the root ("oyun", not created before the first run), the releases' content
// folders and the runs' output files; releases on the shared fault server.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/format.h"
#include "base/paths.h"
#include "tests/e2e/launcher_run.h"
#include "tests/e2e/published_release.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"

namespace dl {

// Everything a failed expectation needs to be understood.
inline std::string Describe(const LauncherRun& run) {
  std::string text = FormatNarrow("exit %d%s\n--- log:\n", run.exitCode, run.finished ? "" : " (killed: time limit)");
  for (const std::string& line : run.log) text += line + "\n";
  return text + "--- stderr:\n" + run.err;
}

// The exit code, and the summary fields named in `fields`; the summary line
// and the signature line are also on standard output.
inline void ExpectRun(const LauncherRun& run, int exitCode, const std::map<std::string, std::string>& fields) {
  ASSERT_TRUE(run.finished) << Describe(run);
  EXPECT_EQ(run.exitCode, exitCode) << Describe(run);
  ASSERT_FALSE(run.summaryLine.empty()) << Describe(run);
  ASSERT_FALSE(run.signatureLine.empty()) << Describe(run);
  EXPECT_EQ(run.badLogLine, "") << "every log line is \"HH:MM:SS.mmm text\" CR LF";
  static const std::regex summary(
      "OZET sonuc=(Tamam|Cevrimdisi|Hata|Iptal|YenidenBaslat|OyunAcik) dosya=[0-9]+ indirilen=[0-9]+ bayt=[0-9]+ "
      "basarisiz=[0-9]+ silinen=[0-9]+ korunan=[0-9]+ hashlenen=[0-9]+ cevrimdisi_dogru=[01] sure=[0-9]+\\.[0-9]{3} "
      "arsive_tasinan_silinen=[0-9]+ arsive_tasinan_kalan=[0-9]+");
  static const std::regex signature("OZET_IMZA imza_hatasi=[01] durum=.*");
  EXPECT_TRUE(std::regex_match(run.summaryLine, summary)) << run.summaryLine;
  EXPECT_TRUE(std::regex_match(run.signatureLine, signature)) << run.signatureLine;
  EXPECT_NE(run.out.find(run.summaryLine), std::string::npos) << "standard output:\n" << run.out;
  EXPECT_NE(run.out.find(run.signatureLine), std::string::npos) << "standard output:\n" << run.out;
  for (const auto& [name, value] : fields) {
    const auto found = run.summary.find(name);
    EXPECT_TRUE(found != run.summary.end() && found->second == value)
        << name << "=" << value << " expected in: " << run.summaryLine << "\n"
        << Describe(run);
  }
}

class SilentLauncherTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FaultServerPort(), 0)
        << "no fault server: run through ctest (fixture fault_server) or set DL_FAULT_SERVER_PORT";
    ASSERT_FALSE(temp_.path().empty());
    root_ = temp_.Join("oyun");
  }

  // The usual small release: a game executable and two data files.
  static std::vector<ContentFile> GameFiles() {
    return {{"Duskmere.exe", "MZ oyun istemcisi " + FaultServerPattern(300)},
            {"data/a.bin", FaultServerPattern(5000)},
            {"data/alt/b.txt", "merhaba dünya\r\n"}};
  }

  PublishedRelease Publish(const std::vector<ContentFile>& files, const ReleaseOptions& options = {},
                           bool filesOutsideFaults = false, const std::vector<std::string>& notServed = {}) {
    PublishedRelease release;
    std::string error;
    EXPECT_TRUE(PublishRelease(temp_.Join(FormatNarrow("icerik%d", ++releases_)), files, options, filesOutsideFaults,
                               notServed, release, error))
        << error;
    return release;
  }

  LauncherRun Run(const std::string& url, const std::vector<std::wstring>& extra = {}) {
    return RunProgram(BuiltLauncher(), url, extra);
  }
  LauncherRun RunProgram(const std::wstring& program, const std::string& url,
                         const std::vector<std::wstring>& extra = {}) {
    return RunLauncher(program, SilentArguments(root_, url, extra), root_, temp_.path(), ++runs_);
  }

  std::wstring InRoot(const std::string& relativePath) const { return JoinPath(root_, relativePath); }
  bool Exists(const std::string& relativePath) const { return StatFile(InRoot(relativePath)).exists; }
  std::string Read(const std::string& relativePath) const {
    std::string bytes;
    if (!ReadWholeFile(InRoot(relativePath), bytes)) return "<missing>";
    return bytes;
  }
  void Write(const std::string& relativePath, const std::string& bytes) const {
    ASSERT_TRUE(WriteFileAtomic(InRoot(relativePath), bytes.data(), bytes.size())) << relativePath;
  }
  void MakeFolder(const std::string& relativePath) const {
    ASSERT_TRUE(CreateDirectories(InRoot(relativePath))) << relativePath;
  }

  // Every file of the release lies in the root with the release's bytes.
  void ExpectInstalled(const PublishedRelease& release) const {
    for (const auto& [path, bytes] : release.files) EXPECT_TRUE(Read(path) == bytes) << path;
  }

  TempFolder temp_;
  std::wstring root_;
  int releases_ = 0;
  int runs_ = 0;
};

}  // namespace dl
