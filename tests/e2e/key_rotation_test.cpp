// Key rotation: a release signed with a new key installs on a launcher whose
// key list holds the old and the new key (the key id in the signature file
// picks the key), and fails as any foreign signature does on a launcher that
// trusts only the old one. The list is the build setting's text, read by the
// same function the build uses; the run is the same sync run the launcher
// makes, here in this process with that table.

#include <atomic>
#include <cstring>

#include "base/unicode.h"
#include "publisher/manifest_signing.h"
#include "release/release_key.h"
#include "tests/e2e/silent_launcher_fixture.h"
#include "update/sync_run.h"

namespace dl {
namespace {

constexpr char kSecondKeyPem[] = DL_SOURCE_DIR "/tests/keys/dev_second_key.pem";
constexpr char kDevKey[] = "1b56609b71ea2a81cdfb98a39f3d79e49393f7335a6c36fe14cfdacb97a725df";
constexpr char kSecondKey[] = "d30478df35f214dd7ddc0b7c2fba1384e1ff85592ab4b0574f38ec5cb022a5d0";
constexpr char kSecondKeyId[] = "989c76c5e139952d";

class KeyRotationTest : public SilentLauncherTest {
 protected:
  // Signs the published manifest again with the second development key and
  // serves that signature instead.
  void SignWithSecondKey(PublishedRelease& release) {
    SigningKey key;
    std::string error;
    ASSERT_TRUE(LoadDevelopmentKey(kSecondKeyPem, key, error)) << error;
    ASSERT_TRUE(SignManifestBytes(release.manifestText, key, release.signatureText, error)) << error;
    ASSERT_NE(release.signatureText.find(kSecondKeyId), std::string::npos) << release.signatureText;
    ASSERT_TRUE(FaultServerStore(release.folder + "manifest.json.sig", release.signatureText));
  }

  // One sync run of the root against `release` trusting the keys of `setting`.
  SyncResult SyncTrusting(const std::string& setting, const PublishedRelease& release) {
    std::vector<ReleaseKey> keys;
    std::string error;
    EXPECT_TRUE(ParseReleaseKeyList(setting, keys, error)) << error;
    std::vector<TrustedKey> table;
    for (const ReleaseKey& key : keys) {
      TrustedKey row{key.name.c_str(), {}};
      std::memcpy(row.publicKey, key.publicKey.data(), sizeof row.publicKey);
      table.push_back(row);
    }
    SyncOptions options;
    options.root = root_;
    options.manifestUrl = release.Url() + "manifest.json";
    options.dataDir = JoinPath(root_, "LauncherData");
    options.allowSelfUpdate = false;
    options.trustedKeys = table.data();
    options.trustedKeyCount = static_cast<int32_t>(table.size());
    options.signaturePolicy = SignaturePolicy::Required;
    SyncProgress progress;
    std::atomic<bool> cancel{false};
    return RunSync(options, progress, cancel);
  }
};

TEST_F(KeyRotationTest, ANewKeyVerifiesOnlyWhereTheKeyListHoldsIt) {
  PublishedRelease release = Publish(GameFiles());
  SignWithSecondKey(release);

  // This build trusts the development key alone: the new key's release fails
  // like any foreign signature, naming the key id it carries.
  const LauncherRun refused = Run(release.Url());
  ExpectRun(refused, 2, {{"sonuc", "Cevrimdisi"}, {"indirilen", "0"}});
  EXPECT_EQ(refused.signatureLine,
            std::string("OZET_IMZA imza_hatasi=1 durum=TUTMADI: imza tutmadı (manifest değişmiş ya da başka "
                        "anahtarla imzalanmış) [imzadaki anahtar ") +
                kSecondKeyId + "]");
  EXPECT_FALSE(Exists("Duskmere.exe"));

  // A launcher built with the old and the new key installs it, naming the new key.
  const SyncResult rotated = SyncTrusting(std::string(kDevKey) + ",gelistirme-2=" + kSecondKey, release);
  EXPECT_EQ(rotated.outcome, SyncOutcome::Ok) << ToUtf8(rotated.message);
  EXPECT_EQ(ToUtf8(rotated.signatureStatus), std::string("geçerli (gelistirme-2, ") + kSecondKeyId + ")");
  ExpectInstalled(release);

  // The order of the list does not matter; the old key's releases still verify.
  const PublishedRelease oldKey = Publish(GameFiles());
  const SyncResult old = SyncTrusting(std::string(kSecondKey) + "," + kDevKey, oldKey);
  EXPECT_EQ(old.outcome, SyncOutcome::Ok) << ToUtf8(old.message);
  EXPECT_EQ(ToUtf8(old.signatureStatus), "geçerli (anahtar-2, b2f9195ca9cd2995)");

  // Once the old key is retired from the list, its releases fail.
  const SyncResult retired = SyncTrusting(kSecondKey, oldKey);
  EXPECT_EQ(retired.outcome, SyncOutcome::Offline);
  EXPECT_TRUE(retired.signatureFailed);
  EXPECT_EQ(ToUtf8(retired.signatureStatus),
            "TUTMADI: imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış) [imzadaki anahtar "
            "b2f9195ca9cd2995]");
}

}  // namespace
}  // namespace dl
