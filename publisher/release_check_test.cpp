/*
 * Tests CheckRelease on release folders built and signed by the publisher's own tools under
 * "yayin", with a key generated for each test. Damage and expiry tests remove the folder, publish
 * again, make one change, and expect exactly one problem starting with a given prefix. Others
 * cover choosing among several keys, a key that does not match, and baseUrls that do or do not
 * resolve inside the folder.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "publisher/manifest_signing.h"
#include "publisher/private_file.h"
#include "publisher/private_key_pem.h"
#include "publisher/release_builder.h"
#include "publisher/release_check.h"
#include "publisher/signed_release.h"
#include "release/release_time.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// A signed release: manifest.json, manifest.json.sig and files/ in one folder.
class ReleaseCheckTest : public testing::Test {
 protected:
  // The key file is written outside "yayin", so it never becomes part of the release.
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    std::string error;
    ASSERT_TRUE(GenerateSigningKey(key_, error)) << error;
    const std::string pem = EncodePrivateKeyPem(key_);
    ASSERT_TRUE(WritePrivateFile(temp_.Join("k.pem"), pem.data(), pem.size()));
  }

  void Put(const std::string& relative, const std::string& content) {
    const std::wstring path = temp_.Join("yayin/" + relative);
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  // Publishes three 4-byte files. When the baseUrl resolves inside "yayin", PublishRelease does
  // the whole job. Otherwise the manifest is built from the local copy and signed separately.
  void Publish(const std::string& contentFolder, const std::string& baseUrl, const std::string& expiresUtc = "") {
    Put(contentFolder + "/Duskmere.exe", "oyun");
    Put(contentFolder + "/Veri/a.pak", "aaaa");
    Put(contentFolder + "/Veri/b.pak", "bbbb");
    ReleaseOptions options;
    options.baseUrl = baseUrl;
    options.expiresUtc = expiresUtc;
    options.blockIndexMinSize = 4;  // every file here gets a block index
    std::string error;
    if (LocalContentFolder(temp_.Join("yayin"), baseUrl, folder_)) {
      ASSERT_TRUE(PublishRelease(temp_.Join("yayin"), options, temp_.Join("k.pem"), error)) << error;
      return;
    }
    // Files served from elsewhere: the manifest is made from the local copy.
    ASSERT_TRUE(BuildRelease(temp_.Join("yayin/" + contentFolder), temp_.Join("yayin/manifest.json"), options).ok);
    SignOutcome outcome;
    ASSERT_TRUE(SignManifestFile(temp_.Join("yayin/manifest.json"), temp_.Join("k.pem"), {}, outcome, error)) << error;
  }

  // Defaults to the current time and trusts a single key named "deneme".
  ReleaseCheck Check(int64_t now = NowReleaseTime()) {
    return CheckRelease(temp_.Join("yayin"), {ReleaseKey{"deneme", key_.publicKey}}, now);
  }

  TempFolder temp_;
  SigningKey key_;
  std::wstring folder_;
};

TEST_F(ReleaseCheckTest, ACorrectReleasePasses) {
  Publish("files", "");
  const ReleaseCheck check = Check();
  EXPECT_TRUE(check.problems.empty()) << check.problems[0];
  EXPECT_TRUE(check.signatureValid);
  EXPECT_TRUE(check.manifestValid);
  EXPECT_TRUE(check.filesChecked);
  EXPECT_EQ(check.fileCount, 3u);
  // Three files of 4 bytes each make 12 bytes hashed.
  EXPECT_EQ(check.bytesChecked, 12u);
  EXPECT_EQ(check.keyId, KeyIdHex(key_.publicKey));
  EXPECT_EQ(check.keyName, "deneme");
  EXPECT_EQ(check.keyHex, PublicKeyHex(key_.publicKey));
}

// During a key rotation the check tries every key it is given and names the
// one the signature file's key id picked.
TEST_F(ReleaseCheckTest, TheKeyThatVerifiedIsNamedAmongSeveral) {
  Publish("files", "");
  SigningKey other;
  std::string error;
  ASSERT_TRUE(GenerateSigningKey(other, error)) << error;
  // The key order is swapped to show that the signature's key id picks the key, not its position.
  for (const bool oldFirst : {true, false}) {
    std::vector<ReleaseKey> keys = {{"eski", other.publicKey}, {"yeni", key_.publicKey}};
    if (!oldFirst) std::swap(keys[0], keys[1]);
    // A time of 0 is harmless here because no expiry is set.
    const ReleaseCheck check = CheckRelease(temp_.Join("yayin"), keys, 0);
    EXPECT_TRUE(check.signatureValid) << oldFirst;
    EXPECT_EQ(check.keyName, "yeni") << oldFirst;
    EXPECT_EQ(check.keyHex, PublicKeyHex(key_.publicKey)) << oldFirst;
  }
}

TEST_F(ReleaseCheckTest, AnEndOfValidityIsCheckedAgainstTheClock) {
  struct Row {
    const char* name;
    const char* expiresUtc;
    const char* now;
    const char* problem;  // "" for none
  } const rows[] = {
      {"none", "", "2030-01-01T00:00:00Z", ""},
      {"ahead", "2027-01-01T00:00:00Z", "2026-12-31T23:59:59Z", ""},
      {"at the very second", "2027-01-01T00:00:00Z", "2027-01-01T00:00:00Z", ""},
      {"passed", "2027-01-01T00:00:00Z", "2027-01-01T00:00:01Z",
       "manifestin geçerliliği 2027-01-01T00:00:00Z tarihinde bitti"},
      {"unreadable", "yarın", "2027-01-01T00:00:00Z", "expiresUtc okunamıyor (yarın)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removes the whole release so each row starts from a fresh build.
    ASSERT_TRUE(RemovePath(temp_.Join("yayin")));
    Publish("files", "", row.expiresUtc);
    int64_t now = 0;
    ASSERT_TRUE(ParseReleaseTime(row.now, now));
    const ReleaseCheck check = Check(now);
    EXPECT_EQ(check.expiresUtc, row.expiresUtc);
    if (row.problem[0] == '\0') {
      EXPECT_TRUE(check.problems.empty()) << check.problems[0];
    } else {
      ASSERT_EQ(check.problems.size(), 1u);
      // A search with rfind at position 0 returns 0 only when the problem starts with the expected
      // text.
      EXPECT_EQ(check.problems[0].rfind(row.problem, 0), 0u) << check.problems[0];
    }
  }
}

TEST_F(ReleaseCheckTest, EachKindOfDamageIsReported) {
  struct Row {
    const char* name;
    std::function<void()> damage;
    std::string problem;
  } rows[] = {
      {"changed file, same size", [&] { Put("files/Veri/a.pak", "AAAA"); },
       "içerik farklı (SHA-256 tutmuyor): Veri/a.pak"},
      {"changed size", [&] { Put("files/Veri/b.pak", "bbbbb"); },
       "boyut farklı: Veri/b.pak (manifest 4, dosya 5 bayt)"},
      {"missing file", [&] { ASSERT_TRUE(DeleteFileAt(temp_.Join("yayin/files/Duskmere.exe"))); },
       "dosya yok: Duskmere.exe"},
      {"manifest changed after signing",
       [&] {
         std::string bytes;
         ASSERT_TRUE(ReadWholeFile(temp_.Join("yayin/manifest.json"), bytes));
         // An added space changes the signed bytes but not the parse, so only the signature fails.
         bytes += " ";
         ASSERT_TRUE(WriteFileAtomic(temp_.Join("yayin/manifest.json"), bytes.data(), bytes.size()));
       },
       "imza: imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış) [imzadaki anahtar " +
           KeyIdHex(key_.publicKey) + "]"},
      {"no signature file", [&] { ASSERT_TRUE(DeleteFileAt(temp_.Join("yayin/manifest.json.sig"))); },
       "manifest.json.sig okunamadı: "},
      {"missing block index", [&] { ASSERT_TRUE(DeleteFileAt(temp_.Join("yayin/blocks/Veri/a.pak.dlblok"))); },
       "blok dizini yok: blocks/Veri/a.pak.dlblok"},
      {"changed block index", [&] { Put("blocks/Veri/b.pak.dlblok", "DLBLOK01"); },
       "blok dizini manifesttekiyle aynı değil (boyut ya da SHA-256): blocks/Veri/b.pak.dlblok"},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(RemovePath(temp_.Join("yayin")));
    Publish("files", "");
    // Each damage touches one thing. The missing-signature row fails only in reading, because the
    // verify step is then skipped.
    row.damage();
    const ReleaseCheck check = Check();
    ASSERT_EQ(check.problems.size(), 1u) << row.name;
    EXPECT_EQ(check.problems[0].substr(0, row.problem.size()), row.problem) << row.name;
  }
}

TEST_F(ReleaseCheckTest, AnotherKeyDoesNotVerify) {
  Publish("files", "");
  SigningKey other;
  std::string error;
  ASSERT_TRUE(GenerateSigningKey(other, error)) << error;
  const ReleaseCheck check = CheckRelease(temp_.Join("yayin"), {ReleaseKey{"baska", other.publicKey}}, 0);
  // The signature fails, yet the files are still checked and no key name is reported.
  EXPECT_FALSE(check.signatureValid);
  EXPECT_EQ(check.keyName, "");
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems[0].rfind("imza: imza tutmadı", 0), 0u) << check.problems[0];
  EXPECT_TRUE(check.filesChecked);
}

TEST_F(ReleaseCheckTest, TheFilesAreLookedForWhereBaseUrlPoints) {
  // "icerik/./v2/" resolves to "icerik/v2", which is where Publish placed the files.
  Publish("icerik/v2", "icerik/./v2/");
  ReleaseCheck check = Check();
  EXPECT_TRUE(check.problems.empty()) << check.problems[0];
  EXPECT_TRUE(check.filesChecked);

  // Elsewhere on the server or on another host: said so, and the files are not checked.
  for (const char* baseUrl : {"https://cdn.example/oyun/", "/oyun/files/", "../files/", "files%20x/"}) {
    ASSERT_TRUE(RemovePath(temp_.Join("yayin")));
    // Each of these takes Publish's build-then-sign branch, since the baseUrl does not resolve
    // locally.
    Publish("files", baseUrl);
    check = Check();
    EXPECT_TRUE(check.problems.empty()) << baseUrl << ": " << check.problems[0];
    EXPECT_FALSE(check.filesChecked) << baseUrl;
    ASSERT_EQ(check.notes.size(), 1u) << baseUrl;
    EXPECT_NE(check.notes[0].find(baseUrl), std::string::npos) << check.notes[0];
  }
}

}  // namespace
}  // namespace dl
