#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "crypto/sha256.h"
#include "publisher/publisher.h"
#include "publisher/publisher_usage.h"
#include "release/manifest.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

const std::string kSweepWarning =
    "UYARI: --fazlalari-sil: oyuncuların kurulumunda listede olmayan her dosya silinir; yalnız şunlar kalır: "
    "LauncherData/, *.part, *.part.eski, *.old, /Server.ini, /Option.ini, /Hata/ ve launcher'ın kendisi";

class PublisherTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  int Run(const std::vector<std::string>& args) {
    out_.clear();
    err_.clear();
    const PublisherOutput output{[&](const std::string& line) { out_ += line + "\n"; },
                                 [&](const std::string& line) { err_ += line + "\n"; }};
    return RunPublisherCommand(args, output);
  }

  std::string At(const std::string& relative) const { return ToUtf8(temp_.Join(relative)); }

  void Put(const std::string& relative, const std::string& content) {
    const std::wstring path = temp_.Join(relative);
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  TempFolder temp_;
  std::string out_;
  std::string err_;
};

TEST_F(PublisherTest, KeyManifestSignAndVerifyWorkTogether) {
  ASSERT_EQ(Run({"anahtar", At("k.pem")}), kPublisherOk) << err_;
  const std::string publicHex = out_.substr(0, 64);
  EXPECT_EQ(out_.substr(64, 1), "\n");
  EXPECT_NE(out_.find("cmake ... -DDL_RELEASE_PUBLIC_KEY=" + publicHex + "\n"), std::string::npos) << out_;
  std::string pem;
  ASSERT_TRUE(ReadWholeFile(temp_.Join("k.pem"), pem));
  const std::string body = pem.substr(28, 64);
  EXPECT_EQ(out_.find(body), std::string::npos) << "the private key was printed";
  EXPECT_EQ(err_.find(body), std::string::npos) << "the private key was printed";

  ASSERT_EQ(Run({"genel-anahtar", At("k.pem")}), kPublisherOk) << err_;
  EXPECT_EQ(out_.substr(0, 65), publicHex + "\n");

  Put("yayin/files/Duskmere.exe", "oyun");
  Put("yayin/files/Option.ini", "ayar");
  ASSERT_EQ(Run({"manifest", At("yayin/files"), At("yayin/manifest.json"), "--bir-kez", "Option.ini",
                 "--uretim=2026-12-01T10:00:00Z", "--fazlalari-sil"}),
            kPublisherOk)
      << err_;
  EXPECT_EQ(err_, kSweepWarning + "\n");
  EXPECT_EQ(out_, "manifest yazıldı: " + At("yayin/manifest.json") +
                      " (2 dosya, 8 B, 1 bir-kez, 0 kaldırılacak, 1 paket; üretim 2026-12-01T10:00:00Z)\n");

  ASSERT_EQ(Run({"imzala", At("yayin/manifest.json"), At("k.pem")}), kPublisherOk) << err_;
  EXPECT_TRUE(StatFile(temp_.Join("yayin/manifest.json.sig")).exists);

  ASSERT_EQ(Run({"dogrula", At("yayin"), "--anahtar", publicHex}), kPublisherOk) << err_;
  EXPECT_EQ(out_.rfind("YAYIN DOĞRU: imza geçerli", 0), 0u) << out_;

  // One pack holds both files in path order; wrong bytes there are a problem.
  const std::string pack = "yayin/packs/" + Sha256Hex("oyunayar", 8) + ".dlpak";
  Put(pack, "oyunAYAR");
  EXPECT_EQ(Run({"dogrula", At("yayin"), "--anahtar", publicHex}), kPublisherFailed);
  EXPECT_NE(err_.find("paketteki baytlar dosyanın SHA-256'sını vermiyor: Option.ini"), std::string::npos) << err_;
  Put(pack, "oyunayar");

  Put("yayin/files/Option.ini", "AYAR");
  EXPECT_EQ(Run({"dogrula", At("yayin"), "--anahtar", publicHex}), kPublisherFailed);
  EXPECT_EQ(err_, "içerik farklı (SHA-256 tutmuyor): Option.ini\n");
  EXPECT_EQ(out_.rfind("YAYIN HATALI (1 sorun)", 0), 0u) << out_;

  ASSERT_EQ(Run({"manifest", At("yayin/files"), At("yayin/manifest.json"), "--paketsiz"}), kPublisherOk) << err_;
  EXPECT_NE(out_.find(", 0 paket;"), std::string::npos) << out_;
}

// The generation time guards every later release against rollback on the
// players' machines, so the publisher refuses one far ahead of its clock; an
// end of validity is written only when asked for.
TEST_F(PublisherTest, ManifestTimesAndTheKeyThatVerified) {
  Put("yayin/files/Duskmere.exe", "oyun");
  ASSERT_EQ(Run({"anahtar", At("k.pem")}), kPublisherOk) << err_;
  const std::string publicHex = out_.substr(0, 64);
  ASSERT_EQ(Run({"anahtar", At("eski.pem")}), kPublisherOk) << err_;
  const std::string oldHex = out_.substr(0, 64);

  ASSERT_EQ(Run({"manifest", At("yayin/files"), At("yayin/manifest.json"), "--uretim", "2026-12-01T10:00:00Z",
                 "--gecerlilik", "30"}),
            kPublisherOk)
      << err_;
  EXPECT_NE(out_.find("üretim 2026-12-01T10:00:00Z, geçerlilik sonu 2026-12-31T10:00:00Z)"), std::string::npos) << out_;
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(temp_.Join("yayin/manifest.json"), bytes));
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(ParseManifest(bytes.data(), bytes.size(), manifest, error)) << error;
  EXPECT_EQ(manifest.expiresUtc, "2026-12-31T10:00:00Z");

  // Without --gecerlilik no "expiresUtc" is written at all.
  ASSERT_EQ(Run({"manifest", At("yayin/files"), At("yayin/manifest.json")}), kPublisherOk) << err_;
  ASSERT_TRUE(ReadWholeFile(temp_.Join("yayin/manifest.json"), bytes));
  EXPECT_EQ(bytes.find("expiresUtc"), std::string::npos) << bytes;

  const std::string before = bytes;
  EXPECT_EQ(Run({"manifest", At("yayin/files"), At("yayin/manifest.json"), "--uretim", "2062-12-01T10:00:00Z"}),
            kPublisherUsageError);
  EXPECT_EQ(err_.rfind("dmyayin: --uretim 2062-12-01T10:00:00Z bu bilgisayarın saatinden (", 0), 0u) << err_;
  EXPECT_EQ(Run({"manifest", At("yayin/files"), At("yayin/manifest.json"), "--gecerlilik", "0"}), kPublisherUsageError);
  ASSERT_TRUE(ReadWholeFile(temp_.Join("yayin/manifest.json"), bytes));
  EXPECT_TRUE(bytes == before) << "a refused stamp writes nothing";

  // Signed with the new key: dogrula, given the old and the new, names the new one.
  ASSERT_EQ(Run({"imzala", At("yayin/manifest.json"), At("k.pem")}), kPublisherOk) << err_;
  const std::size_t idAt = out_.find("anahtar kimliği ") + std::string("anahtar kimliği ").size();
  const std::string keyId = out_.substr(idAt, 16);
  ASSERT_EQ(Run({"dogrula", At("yayin"), "--anahtar", "eski=" + oldHex, "--anahtar", "yeni=" + publicHex}),
            kPublisherOk)
      << err_;
  EXPECT_EQ(
      out_.rfind("YAYIN DOĞRU: imza geçerli (anahtar yeni, kimlik " + keyId + ", genel anahtar " + publicHex + ")", 0),
      0u)
      << out_;
  // Only the old key: refused, naming what was tried.
  EXPECT_EQ(Run({"dogrula", At("yayin"), "--anahtar", oldHex}), kPublisherFailed);
  EXPECT_NE(out_.find("imza GEÇERSİZ (denenen anahtarlar: --anahtar 1 "), std::string::npos) << out_;
}

TEST_F(PublisherTest, UsageErrorsExitWithTwoAndShowTheUsageOnStandardError) {
  struct Row {
    std::vector<std::string> args;
    std::string message;
    std::string usageStart;
  } rows[] = {
      {{}, "dmyayin: komut eksik", "dmyayin: yayın aracı"},
      {{"yayinla"}, "dmyayin: bilinmeyen komut: yayinla", "dmyayin: yayın aracı"},
      {{"--surum"}, "dmyayin: bilinmeyen seçenek: --surum", "dmyayin: yayın aracı"},
      {{"manifest", "a", "b", "--hizli"}, "dmyayin: bilinmeyen seçenek: --hizli", "dmyayin manifest "},
      {{"manifest", "a"}, "dmyayin: eksik argüman", "dmyayin manifest "},
      {{"manifest", "a", "b", "--calistir"}, "dmyayin: --calistir bir değer ister", "dmyayin manifest "},
      {{"manifest", "a", "b", "--fazlalari-sil=evet"}, "dmyayin: --fazlalari-sil değer almaz", "dmyayin manifest "},
      {{"imzala", "m", "k", "s", "fazla"}, "dmyayin: fazla argüman: fazla", "dmyayin imzala "},
      {{"dogrula", "d", "--anahtar", "abc"}, "dmyayin: --anahtar 64 hex karakter olmalı", "dmyayin dogrula "},
      {{"anahtar"}, "dmyayin: eksik argüman", "dmyayin anahtar "},
      {{"yardim", "yok"}, "dmyayin: bilinmeyen komut: yok", "dmyayin: yayın aracı"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Run(row.args), kPublisherUsageError) << row.message;
    EXPECT_EQ(out_, "") << row.message;
    EXPECT_EQ(err_.rfind(row.message + "\n" + row.usageStart, 0), 0u) << err_;
  }
}

TEST_F(PublisherTest, HelpGoesToStandardOutput) {
  const char* commands[] = {"anahtar", "genel-anahtar", "manifest", "imzala", "dogrula"};
  for (const char* command : commands) {
    for (const char* ask : {"--help", "-h"}) {
      EXPECT_EQ(Run({command, ask}), kPublisherOk) << command;
      EXPECT_EQ(out_, CommandUsage(command) + "\n") << command;
      EXPECT_EQ(err_, "");
    }
    EXPECT_EQ(Run({"yardim", command}), kPublisherOk) << command;
    EXPECT_EQ(out_, CommandUsage(command) + "\n") << command;
  }
  for (const char* ask : {"yardim", "--help", "-h"}) {
    EXPECT_EQ(Run({ask}), kPublisherOk);
    EXPECT_EQ(out_, PublisherUsage() + "\n");
  }
}

// The manifest is still written; the operator is told what the players' sweep
// keeps, the release's own --yoksay patterns included, and only when asked to sweep.
TEST_F(PublisherTest, SweepingIsWrittenWithAWarningNamingWhatStays) {
  Put("files/Duskmere.exe", "oyun");
  struct Row {
    std::vector<std::string> extra;
    std::string warning;  // empty: none
  } rows[] = {
      {{"--fazlalari-sil"}, kSweepWarning},
      {{"--fazlalari-sil", "--yoksay", " Ekran/ ", "--yoksay", "*.log"},
       "UYARI: --fazlalari-sil: oyuncuların kurulumunda listede olmayan her dosya silinir; yalnız şunlar kalır: "
       "LauncherData/, *.part, *.part.eski, *.old, /Server.ini, /Option.ini, /Hata/, Ekran/, *.log ve launcher'ın "
       "kendisi"},
      {{"--yoksay", "Ekran/"}, ""},
      {{}, ""},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"manifest", At("files"), At("manifest.json")};
    args.insert(args.end(), row.extra.begin(), row.extra.end());
    SCOPED_TRACE(testing::PrintToString(row.extra));
    ASSERT_EQ(Run(args), kPublisherOk) << err_;
    EXPECT_EQ(err_, row.warning.empty() ? "" : row.warning + "\n");
    EXPECT_EQ(out_.rfind("manifest yazıldı: ", 0), 0u) << out_;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(temp_.Join("manifest.json"), text));
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ParseManifest(text.data(), text.size(), manifest, error)) << error;
    EXPECT_EQ(manifest.deleteExtraneous, !row.warning.empty());
  }
}

TEST_F(PublisherTest, ARefusedFolderFailsWithOneAndWritesNothing) {
  Put("files/Duskmere.exe", "oyun");
  EXPECT_EQ(Run({"manifest", At("files"), At("manifest.json"), "--kaldir", "../disari.dll", "--bir-kez", "yok.ini"}),
            kPublisherFailed);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_,
            "--kaldir geçersiz ('..' içeriyor): ../disari.dll\n"
            "--bir-kez hiçbir dosyaya uymadı: yok.ini\n"
            "dmyayin: manifest yazılmadı (2 sorun)\n");
  EXPECT_FALSE(StatFile(temp_.Join("manifest.json")).exists);

  // Signing refuses a manifest the launcher could not read.
  Put("bozuk.json", "{\"files\": 5}");
  ASSERT_EQ(Run({"anahtar", At("k.pem")}), kPublisherOk) << err_;
  EXPECT_EQ(Run({"imzala", At("bozuk.json"), At("k.pem")}), kPublisherFailed);
  EXPECT_EQ(err_, "dmyayin: manifest launcher'ın okuyucusundan geçmiyor, imzalanmadı: manifestte 'files' dizisi yok\n");
  EXPECT_FALSE(StatFile(temp_.Join("bozuk.json.sig")).exists);
}

}  // namespace
}  // namespace dl
