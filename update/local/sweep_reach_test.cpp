// How far the extraneous-file sweep reaches: all of a root the launcher
// installed into, only the earlier release's files elsewhere, and nothing in a
// drive root or a user's own folder.

#include "update/local/sweep_reach.h"

#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

// The player's files that no sweep may take, two of them in nested folders; SetUp writes each with
// the nine bytes "oyuncunun".
const char* const kPlayersFiles[] = {"ozgecmis.docx", "foto.jpg", "Belgeler/Derin/not.txt", "Oyunlar/kayit.sav"};

// A folder the player already used for other things, made the root.
class ForeignRootTest : public SyncRunTest {
 protected:
  // The root gets its own data folder and is filled before any run, so the first run finds a root
  // that is neither empty nor marked and claims no whole-root sweep.
  void SetUp() override {
    SyncRunTest::SetUp();
    options_.root = foreign_.path();
    options_.dataDir = foreign_.Join("LauncherData");
    for (const char* path : kPlayersFiles) {
      ASSERT_TRUE(EnsureParentDirectory(foreign_.Join(path)));
      ASSERT_TRUE(WriteFileAtomic(foreign_.Join(path), "oyuncunun", 9));
    }
  }
  bool InForeign(const std::string& path) const { return StatFile(foreign_.Join(path)).exists; }
  bool Logs(std::string_view line) {
    for (const std::string& logged : Logged())
      if (logged == line) return true;
    return false;
  }

  TempFolder foreign_;
};

// The first run has no stored manifest and a non-empty root, so it deletes nothing while counting
// the four player files as unlisted. The second run's earlier manifest is the one the first run
// stored.
TEST_F(ForeignRootTest, ASweepingReleaseTakesOnlyFilesAnEarlierReleaseListed) {
  Release("a.txt", "a");
  Release("eski.txt", "eski");
  Publish("\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, ");
  SyncResult first = Run();
  EXPECT_EQ(first.outcome, SyncOutcome::Ok) << ToUtf8(first.message);
  EXPECT_EQ(first.deletedCount, 0);
  for (const char* path : kPlayersFiles) EXPECT_TRUE(InForeign(path)) << path;
  EXPECT_FALSE(StatFile(RootMarkPath(options_.dataDir)).exists) << "the root was not empty: not the launcher's own";
  EXPECT_TRUE(
      Logs("Fazla dosyalar: 4 dosya manifestte yok ama SİLİNMEDİ: launcher bu klasöre boşken kurulmadı; "
           "yalnız önceki sürümün listelediği dosyalar silinir."));

  // The next release drops a file the launcher installed: that one goes.
  files_.erase(files_.begin() + 1);
  // files_[1] is eski.txt, the second Release. The release no longer lists it, but the earlier
  // manifest did, so it is the single deletion. The player's files stay because no manifest ever
  // listed them.
  Publish("\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, ");
  SyncResult second = Run();
  EXPECT_EQ(second.outcome, SyncOutcome::Ok) << ToUtf8(second.message);
  EXPECT_EQ(second.deletedCount, 1);
  EXPECT_FALSE(InForeign("eski.txt"));
  EXPECT_TRUE(InForeign("a.txt"));
  for (const char* path : kPlayersFiles) EXPECT_TRUE(InForeign(path)) << path;
}

// An earlier release's list counts only while its stored signature holds: one
// written into the data folder by someone else lists nothing.
TEST_F(ForeignRootTest, AnEarlierListThatDoesNotVerifyTakesNothing) {
  Release("a.txt", "a");
  Publish("\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, ");
  // Built by hand rather than by ClaimSweepReach, so the stored manifest can list a player's file.
  // Its hash is a placeholder that no content check here uses.
  SweepReach reach;
  reach.earlierManifest = "{\"format\": 1, \"files\": [{\"path\": \"foto.jpg\", \"size\": 9, \"sha256\": \"" +
                          std::string(64, '0') + "\"}]}";
  reach.earlierSignature.outcome = SignatureFetch::NotFound;
  // Under the fixture's default policy, the earlier list is taken as stored even though no
  // signature was found.
  EXPECT_EQ(EarlierListedPaths(options_, reach), std::vector<std::string>{"foto.jpg"}) << "signatures off: as stored";
  options_.signaturePolicy = SignaturePolicy::Required;
  // Once signatures are required, a missing stored signature makes the earlier list count for
  // nothing.
  EXPECT_TRUE(EarlierListedPaths(options_, reach).empty());
  reach.earlierSignature.outcome = SignatureFetch::Found;
  reach.earlierSignature.text = "DM-MANIFEST-IMZA 1 ed25519 0000000000000000 " + std::string(128, '0');
  // A stored signature that is present but does not verify also lists nothing.
  EXPECT_TRUE(EarlierListedPaths(options_, reach).empty());
}

TEST(SweepReachTest, ADriveRootOrAUserFolderIsNeverSwept) {
  TempFolder temp;
  const std::wstring base = FullPath(temp.path());
  // Keeps the full path up to and including its first separator. "/tmp/x" gives "/", and
  // "C:\Users\x" gives "C:\" (index 2, length 3).
  const std::wstring volume = base.substr(0, base.find_first_of(L"\\/") + 1);
  const std::wstring game = JoinPath(base, "Oyun");
  const std::wstring desktop = JoinPath(base, "Masaustu");
  // Each row is a root, the user folders known for the run, and the start of the reason expected.
  struct Row {
    const char* name;
    std::wstring root;
    std::vector<std::wstring> userFolders;
    const char* reason;  // its start, or "" for none
  } const rows[] = {
      {"a game folder", game, {base, desktop}, ""},
      {"no user folders known", game, {}, ""},
      {"the volume's root", volume, {}, "kök bir sürücü kökü ("},
      {"a user folder", desktop, {desktop}, "kök bir kullanıcı klasörü ya da onu içeriyor ("},
      {"a user folder in other letters", ToUpperWide(desktop), {desktop}, "kök bir kullanıcı klasörü"},
      {"a user folder with a trailing separator", desktop + kNativeSeparator, {desktop}, "kök bir kullanıcı klasörü"},
      {"a folder holding one", base, {desktop}, "kök bir kullanıcı klasörü ya da onu içeriyor ("},
      {"a name that only starts like one", desktop + L"2", {desktop}, ""},
  };
  // StartsWith with an empty prefix accepts any reason, so rows that expect none also check for an
  // exactly empty result. The desktop + "2" row shows that a user folder matches only whole path
  // parts.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(StartsWith(ToUtf8(ProtectedRootReason(row.root, row.userFolders)), row.reason))
        << ToUtf8(ProtectedRootReason(row.root, row.userFolders));
    if (row.reason[0] == '\0') {
      EXPECT_EQ(ProtectedRootReason(row.root, row.userFolders), L"");
    }
  }
}

}  // namespace
}  // namespace dl
