// A sweeping release run with the home folder as its root, even one the
// launcher claimed, deletes nothing and says why.

#include <cstdlib>

#include "base/files.h"
#include "base/unicode.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

// Each test's run sees its own root as the home folder, while the variable's earlier state is put
// back afterwards.
class HomeAsRootTest : public SyncRunTest {
 protected:
  // Keeps HOME's earlier value and whether it was set at all, then points HOME at the fixture's
  // root; the ASSERT stops the test if setenv fails, so no run happens with the real home.
  void SetUp() override {
    SyncRunTest::SetUp();
    const char* home = std::getenv("HOME");
    if (home != nullptr) savedHome_ = home;
    hadHome_ = home != nullptr;
    ASSERT_EQ(setenv("HOME", ToUtf8(root_.path()).c_str(), 1), 0);
  }
  // Restores HOME before the base TearDown, unsetting it when it was absent, so later tests in the
  // process see the original environment.
  void TearDown() override {
    if (hadHome_)
      setenv("HOME", savedHome_.c_str(), 1);
    else
      unsetenv("HOME");
    SyncRunTest::TearDown();
  }

  std::string savedHome_;
  // Tells an unset HOME apart from an empty one.
  bool hadHome_ = false;
};

TEST_F(HomeAsRootTest, NothingUnlistedGoesAndTheLogSaysWhy) {
  Release("a.txt", "a");
  Publish("\"launch\": {\"exe\": \"\"}, \"deleteExtraneous\": true, ");
  // The player's files, at the top and in nested folders; the release lists none of them.
  for (const char* path : {"ozgecmis.docx", "Documents/tez.odt", "Downloads/kurulum.bin"}) Put(path, "oyuncunun");
  const SyncResult result = Run();
  EXPECT_EQ(result.outcome, SyncOutcome::Ok) << ToUtf8(result.message);
  EXPECT_EQ(result.deletedCount, 0);
  for (const char* path : {"ozgecmis.docx", "Documents/tez.odt", "Downloads/kurulum.bin"})
    EXPECT_TRUE(Exists(path)) << path;
  const std::string reason = "Fazla dosyalar SİLİNMEDİ: kök bir kullanıcı klasörü ya da onu içeriyor (";
  bool logged = false;
  // rfind(reason, 0) == 0 is a prefix test, because the log line goes on after the parenthesis
  // with the folder it names.
  for (const std::string& line : Logged()) logged = logged || line.rfind(reason, 0) == 0;
  EXPECT_TRUE(logged) << reason;
}

}  // namespace
}  // namespace dl
