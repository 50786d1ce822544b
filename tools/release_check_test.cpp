#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "tests/support/temp_folder.h"
#include "tools/manifest_signing.h"
#include "tools/private_key_pem.h"
#include "tools/release_builder.h"
#include "tools/release_check.h"
#include "tools/signed_release.h"

namespace dl {
namespace {

// A signed release: manifest.json, manifest.json.sig and files/ in one folder.
class ReleaseCheckTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.path().empty());
    std::string error;
    ASSERT_TRUE(GenerateSigningKey(key_, error)) << error;
    const std::string pem = EncodePrivateKeyPem(key_);
    ASSERT_TRUE(WriteFileAtomic(temp_.Join("k.pem"), pem.data(), pem.size()));
  }

  void Put(const std::string& relative, const std::string& content) {
    const std::wstring path = temp_.Join("yayin/" + relative);
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  void Publish(const std::string& contentFolder, const std::string& baseUrl) {
    Put(contentFolder + "/Duskmere.exe", "oyun");
    Put(contentFolder + "/Veri/a.pak", "aaaa");
    Put(contentFolder + "/Veri/b.pak", "bbbb");
    ReleaseOptions options;
    options.baseUrl = baseUrl;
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

  ReleaseCheck Check() { return CheckRelease(temp_.Join("yayin"), key_.publicKey); }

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
  EXPECT_EQ(check.bytesChecked, 12u);
  EXPECT_EQ(check.keyId, KeyIdHex(key_.publicKey));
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
         bytes += " ";
         ASSERT_TRUE(WriteFileAtomic(temp_.Join("yayin/manifest.json"), bytes.data(), bytes.size()));
       },
       "imza: imza tutmadı (manifest değişmiş ya da başka anahtarla imzalanmış) [imzadaki anahtar " +
           KeyIdHex(key_.publicKey) + "]"},
      {"no signature file", [&] { ASSERT_TRUE(DeleteFileAt(temp_.Join("yayin/manifest.json.sig"))); },
       "manifest.json.sig okunamadı: "},
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(RemovePath(temp_.Join("yayin")));
    Publish("files", "");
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
  const ReleaseCheck check = CheckRelease(temp_.Join("yayin"), other.publicKey);
  EXPECT_FALSE(check.signatureValid);
  ASSERT_EQ(check.problems.size(), 1u);
  EXPECT_EQ(check.problems[0].rfind("imza: imza tutmadı", 0), 0u) << check.problems[0];
  EXPECT_TRUE(check.filesChecked);
}

TEST_F(ReleaseCheckTest, TheFilesAreLookedForWhereBaseUrlPoints) {
  Publish("icerik/v2", "icerik/./v2/");
  ReleaseCheck check = Check();
  EXPECT_TRUE(check.problems.empty()) << check.problems[0];
  EXPECT_TRUE(check.filesChecked);

  // Elsewhere on the server or on another host: said so, and the files are not checked.
  for (const char* baseUrl : {"https://cdn.example/oyun/", "/oyun/files/", "../files/", "files%20x/"}) {
    ASSERT_TRUE(RemovePath(temp_.Join("yayin")));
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
