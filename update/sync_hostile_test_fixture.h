// For the hostile-manifest tests: the root lies inside a folder that also holds
// a victim folder next to it, so anything a run writes or deletes outside the
// root shows up there.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "tests/support/fault_server.h"
#include "tests/support/temp_folder.h"
#include "update/download/download_test_fixture.h"
#include "update/sync_run.h"

namespace dl {

class HostileManifestTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    ASSERT_TRUE(CreateDirectories(outer_.Join("oyun")));
    ASSERT_TRUE(CreateDirectories(outer_.Join("disari")));
    ASSERT_TRUE(WriteFileAtomic(outer_.Join("disari/kurban.txt"), "kurban", 6));
    options_.root = outer_.Join("oyun");
    options_.dataDir = outer_.Join("oyun/LauncherData");
    options_.signaturePolicy = SignaturePolicy::Off;  // the worst case: whatever the server says is applied
  }

  // Serves `manifest` under a fresh name and runs one sync against it.
  SyncResult RunWith(const std::string& manifest, const std::string& name) {
    const std::string path = "/" + folder_ + "/" + name + "/manifest.json";
    EXPECT_TRUE(FaultServerStore(path, manifest)) << name;
    options_.manifestUrl = FaultServerUrl(path);
    return RunSync(options_, progress_, cancel_);
  }

  // The victim folder exactly as SetUp left it, and nothing new beside the root.
  void ExpectOutsideUntouched(const std::string& label, const std::vector<std::wstring>& besideRoot) {
    EXPECT_EQ(ListFolder(outer_.path()), besideRoot) << label;
    EXPECT_EQ(ListFolder(outer_.Join("disari")), std::vector<std::wstring>{L"kurban.txt"}) << label;
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(outer_.Join("disari/kurban.txt"), bytes)) << label;
    EXPECT_EQ(bytes, "kurban") << label;
  }

  TempFolder outer_;
};

}  // namespace dl
