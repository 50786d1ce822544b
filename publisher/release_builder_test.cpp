/*
 * Tests BuildRelease, which turns a content folder into manifest.json with block indexes and packs
 * beside it. Each test writes files under the fixture's "files" folder, builds, and then checks
 * both the returned ReleaseBuild and what was written to disk. The first test also signs the
 * manifest with a freshly made key file and has the launcher's own verifier accept it. Other tests
 * check that each bad option is reported with exactly one message and no manifest, and that no
 * output may land inside the content folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/file_ops.h"
#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "crypto/sha256.h"
#include "delta/block_index.h"
#include "publisher/manifest_signing.h"
#include "publisher/private_file.h"
#include "publisher/private_key_pem.h"
#include "publisher/release_builder.h"
#include "release/manifest.h"
#include "release/signature.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

// Every test gets its own TempFolder. Content goes under "files/" and the manifest sits at the top
// of the folder, so the "blocks/" and "packs/" outputs are read back from the top too.
class ReleaseBuilderTest : public testing::Test {
 protected:
  // Stops the test when no temporary folder could be made, before anything is joined onto its
  // path.
  void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }

  // Creates the parent folders before writing, so nested paths such as "Veri/ayar/yerel.cfg" work
  // without any setup.
  void Put(std::string_view relative, const std::string& content) {
    const std::wstring path = temp_.Join(std::string("files/") + std::string(relative));
    ASSERT_TRUE(EnsureParentDirectory(path)) << relative;
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size())) << relative;
  }

  // Always builds from "files" into the top-level manifest.json. Tests that place outputs inside
  // the content folder call BuildRelease directly instead.
  ReleaseBuild Build(const ReleaseOptions& options) {
    return BuildRelease(temp_.Join("files"), temp_.Join("manifest.json"), options);
  }

  // Used after refused builds. No row of the option table succeeds, so a manifest left over from
  // an earlier row cannot hide a write.
  bool ManifestWritten() const { return StatFile(temp_.Join("manifest.json")).exists; }

  // Turns problem or warning lists into one line each for the failure message.
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  TempFolder temp_;
};

TEST_F(ReleaseBuilderTest, ASignedReleaseIsAcceptedByTheLaunchersOwnChecks) {
  Put("Duskmere.exe", "oyun");
  Put("Option.ini", "[ViewPort]\r\n");
  // A UTF-8 name in a subfolder. Byte order puts "Veri/ayar" before "Veri/Şehir" because the lead
  // byte of 'Ş' is above 'a'.
  Put("Veri/Şehir haritası.pak", std::string(3000, 'x'));
  Put("Veri/ayar/yerel.cfg", "yerel");
  // An empty file still gets an entry: "aaa.txt" is among the expected paths.
  Put("aaa.txt", "");
  Put("BBB.txt", "b");

  ReleaseOptions options;
  options.launchArgs = "-pencere \"1 2\"";
  // Normalised to "Veri": the "./" and the trailing slashes are dropped.
  options.launchDir = "./Veri//";
  // The blanks around " Ekran/ " are trimmed, so the manifest holds "Ekran/".
  options.ignore = {"*.log", " Ekran/ "};
  // Four entries collapse to two. The backslash becomes '/', copies that differ only in case are
  // dropped with the first kept, and "./" is stripped, giving {"eski/a.dll", "b.dat"}.
  options.remove = {"eski\\a.dll", "eski/a.dll", "ESKI/A.DLL", "./b.dat"};
  // The wildcard matches "Veri/ayar/yerel.cfg", so exactly two files carry the once flag.
  options.once = {"Option.ini", "Veri/ayar/*.cfg"};
  options.deleteExtraneous = true;
  options.baseUrl = "icerik/";
  options.mirrors = {"https://yansi.example/yama/", "http://127.0.0.1:8080/y"};
  const ReleaseBuild build = Build(options);
  ASSERT_TRUE(build.ok) << Joined(build.problems);
  // No warnings are expected because the default launch program "Duskmere.exe" is among the files.
  EXPECT_TRUE(build.warnings.empty()) << Joined(build.warnings);

  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(temp_.Join("manifest.json"), bytes));
  // The file on disk is byte for byte the text the build returned, so what gets signed is what was
  // reported.
  EXPECT_EQ(bytes, build.manifestText);
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(ParseManifest(bytes.data(), bytes.size(), manifest, error)) << error;

  // Sorted by the bytes of the paths: upper case before lower case.
  const std::vector<std::string> expectedPaths = {
      "BBB.txt", "Duskmere.exe", "Option.ini", "Veri/ayar/yerel.cfg", "Veri/Şehir haritası.pak", "aaa.txt"};
  std::vector<std::string> paths;
  for (const ManifestFile& file : manifest.files) paths.push_back(file.path);
  EXPECT_EQ(paths, expectedPaths);
  // Each entry's size and digest are recomputed from the loose file, and the once flag is checked
  // against the two matched paths.
  for (const ManifestFile& file : manifest.files) {
    std::string content;
    ASSERT_TRUE(ReadWholeFile(temp_.Join("files/" + file.path), content)) << file.path;
    EXPECT_EQ(file.size, static_cast<int64_t>(content.size())) << file.path;
    EXPECT_EQ(file.sha256, Sha256Hex(content.data(), content.size())) << file.path;
    EXPECT_EQ(file.once, file.path == "Option.ini" || file.path == "Veri/ayar/yerel.cfg") << file.path;
  }
  EXPECT_EQ(manifest.launchExe, "Duskmere.exe");
  EXPECT_EQ(manifest.launchArgs, "-pencere \"1 2\"");
  EXPECT_EQ(manifest.launchDir, "Veri");
  EXPECT_EQ(manifest.baseUrl, "icerik/");
  EXPECT_TRUE(manifest.deleteExtraneous);
  EXPECT_EQ(manifest.ignore, (std::vector<std::string>{"*.log", "Ekran/"}));
  EXPECT_EQ(manifest.remove, (std::vector<std::string>{"eski/a.dll", "b.dat"}));
  EXPECT_EQ(manifest.mirrors, options.mirrors);
  // YYYY-MM-DDTHH:MM:SSZ
  ASSERT_EQ(manifest.generatedAtUtc.size(), 20u) << manifest.generatedAtUtc;
  EXPECT_EQ(manifest.generatedAtUtc[10], 'T');
  EXPECT_EQ(manifest.generatedAtUtc[19], 'Z');

  // Signed with a fresh key file, the launcher's verifier accepts it with that key.
  SigningKey key;
  ASSERT_TRUE(GenerateSigningKey(key, error)) << error;
  const std::string pem = EncodePrivateKeyPem(key);
  ASSERT_TRUE(WritePrivateFile(temp_.Join("k.pem"), pem.data(), pem.size()));
  SignOutcome outcome;
  // An empty set of options signs with the key file alone, and the signature goes beside the
  // manifest with ".sig" added.
  ASSERT_TRUE(SignManifestFile(temp_.Join("manifest.json"), temp_.Join("k.pem"), {}, outcome, error)) << error;
  EXPECT_EQ(outcome.signaturePath, temp_.Join("manifest.json.sig"));
  std::string signature;
  ASSERT_TRUE(ReadWholeFile(outcome.signaturePath, signature));
  TrustedKey row{"test", {}};
  // The verifier takes raw 32-byte public keys in TrustedKey rows, so the generated key's public
  // half is copied in.
  std::memcpy(row.publicKey, key.publicKey.data(), 32);
  std::string keyId;
  // Verified against the unsigned bytes read earlier. The key id it reports must match the id
  // derived from the same public key.
  EXPECT_EQ(VerifyManifestSignature(bytes, signature, &row, 1, &keyId, nullptr, &error), SignatureVerdict::Valid)
      << error;
  EXPECT_EQ(keyId, KeyIdHex(key.publicKey));
}

TEST_F(ReleaseBuilderTest, WrongOptionsAreAllNamedAndNothingIsWritten) {
  Put("Duskmere.exe", "oyun");
  Put("Veri/a.pak", "a");
  // Each row changes one option away from the defaults and expects exactly its own message. In the
  // messages, "veri\\A.PAK" is reported as "veri/A.PAK", which shows the separators are normalised
  // first and the content match ignores case. The channel row sets a valid product first, so only
  // the channel fails.
  struct Row {
    const char* name;
    std::function<void(ReleaseOptions&)> change;
    std::string problem;
  } rows[] = {
      {"launch exe outside", [](ReleaseOptions& o) { o.launchExe = "../Duskmere.exe"; },
       "--calistir geçersiz ('..' içeriyor): ../Duskmere.exe"},
      {"working folder absolute", [](ReleaseOptions& o) { o.launchDir = "/oyun"; },
       "--calisma-klasoru geçersiz (mutlak yol): /oyun"},
      {"remove a device name", [](ReleaseOptions& o) { o.remove = {"eski/nul.txt"}; },
       "--kaldir geçersiz (Windows aygıt adı (CON, NUL, COM1 ...)): eski/nul.txt"},
      {"launch exe a console device", [](ReleaseOptions& o) { o.launchExe = "CONOUT$.exe"; },
       "--calistir geçersiz (Windows aygıt adı (CON, NUL, COM1 ...)): CONOUT$.exe"},
      {"remove a superscript port", [](ReleaseOptions& o) { o.remove = {"eski/LPT²"}; },
       "--kaldir geçersiz (Windows aygıt adı (CON, NUL, COM1 ...)): eski/LPT²"},
      {"remove a name too long for Windows", [](ReleaseOptions& o) { o.remove = {"eski/" + std::string(256, 'u')}; },
       "--kaldir geçersiz (parça 255 karakterden uzun): eski/" + std::string(256, 'u')},
      {"remove a listed file", [](ReleaseOptions& o) { o.remove = {"veri\\A.PAK"}; },
       "--kaldir ile silinecek yol içerikte de var: veri/A.PAK"},
      {"once matching nothing", [](ReleaseOptions& o) { o.once = {"Option.ini"}; },
       "--bir-kez hiçbir dosyaya uymadı: Option.ini"},
      {"empty ignore pattern", [](ReleaseOptions& o) { o.ignore = {"  "}; }, "--yoksay boş olamaz"},
      {"base URL without slash", [](ReleaseOptions& o) { o.baseUrl = "files"; }, "--taban-url '/' ile bitmeli: files"},
      {"mirror not http",
       [](ReleaseOptions& o) {
         // The first mirror is valid, so only the second one is named in the message.
         o.mirrors = {"http://a/", "ftp://b/yama/"};
       },
       "--yansi http ya da https adresi olmalı: ftp://b/yama/"},
      {"too many mirrors", [](ReleaseOptions& o) { o.mirrors = std::vector<std::string>(17, "http://a/"); },
       "en çok 16 --yansi verilebilir"},
      {"product with a blank", [](ReleaseOptions& o) { o.product = "Tarn Hollow"; },
       "--urun en çok 64 karakter olmalı (A-Z a-z 0-9 . _ -): Tarn Hollow"},
      {"channel too long", [](ReleaseOptions& o) { o.product = "tarnhollow", o.channel = std::string(65, 'k'); },
       "--kanal en çok 64 karakter olmalı (A-Z a-z 0-9 . _ -): " + std::string(65, 'k')},
      {"channel without product", [](ReleaseOptions& o) { o.channel = "test"; },
       "--kanal yalnız --urun ile verilebilir"},
  };
  for (const Row& row : rows) {
    ReleaseOptions options;
    row.change(options);
    const ReleaseBuild build = Build(options);
    EXPECT_FALSE(build.ok) << row.name;
    // Comparing the whole list proves the defaults raise no problem of their own.
    EXPECT_EQ(build.problems, std::vector<std::string>{row.problem}) << row.name;
    EXPECT_FALSE(ManifestWritten()) << row.name;
  }
}

TEST_F(ReleaseBuilderTest, AMissingLaunchExecutableIsAWarningAndNoGameIsAllowed) {
  Put("a.pak", "a");
  // The defaults name "Duskmere.exe", which is absent here. This gives a warning, not a failure,
  // so the build still succeeds.
  ReleaseBuild build = Build(ReleaseOptions{});
  ASSERT_TRUE(build.ok) << Joined(build.problems);
  EXPECT_EQ(build.warnings,
            std::vector<std::string>{
                "UYARI: başlatılacak program içerikte yok: Duskmere.exe (oyuncunun kurulumunda olmalı)"});

  ReleaseOptions noGame;
  // With an empty launch program there is nothing to look for, so there is no warning, and the
  // manifest carries an empty launchExe.
  noGame.launchExe.clear();
  build = Build(noGame);
  ASSERT_TRUE(build.ok) << Joined(build.problems);
  EXPECT_TRUE(build.warnings.empty());
  EXPECT_EQ(build.manifest.launchExe, "");
}

TEST_F(ReleaseBuilderTest, AnEmptyContentFolderGivesAnEmptyListAndAMissingOneIsRefused) {
  // Created by hand because no file is written into it.
  ASSERT_TRUE(CreateDirectories(temp_.Join("files")));
  ReleaseOptions options;
  // Cleared so that the missing default program adds no warning.
  options.launchExe.clear();
  ReleaseBuild build = Build(options);
  ASSERT_TRUE(build.ok) << Joined(build.problems);
  EXPECT_TRUE(build.manifest.files.empty());

  // "yok" is never created, so the content folder is missing and the build is refused with a
  // single problem.
  build = BuildRelease(temp_.Join("yok"), temp_.Join("m.json"), options);
  EXPECT_FALSE(build.ok);
  ASSERT_EQ(build.problems.size(), 1u);
  EXPECT_TRUE(StartsWith(build.problems[0], "içerik klasörü yok ya da klasör değil: ")) << build.problems[0];
}

TEST_F(ReleaseBuilderTest, TheManifestMayNotBeWrittenIntoTheContentFolder) {
  Put("a.pak", "a");
  const ReleaseBuild build = BuildRelease(temp_.Join("files"), temp_.Join("files/manifest.json"), ReleaseOptions{});
  EXPECT_FALSE(build.ok);
  ASSERT_EQ(build.problems.size(), 1u);
  EXPECT_TRUE(StartsWith(build.problems[0], "manifest içerik klasörünün içine yazılamaz")) << build.problems[0];
  // The refusal happens before any writing, so nothing appears inside the content folder.
  EXPECT_FALSE(StatFile(temp_.Join("files/manifest.json")).exists);
}

TEST_F(ReleaseBuilderTest, LargeFilesGetABlockIndexBesideTheManifestAndNamedInTheirEntry) {
  std::string large(10000, '\0');
  // Fills the bytes with a fixed, non-uniform pattern so the index describes more than one
  // repeated byte.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);
  Put("Veri/büyük.pak", large);
  // At 4095 bytes this file is one below the 4096 threshold, so it gets no index, while the
  // 10000-byte file does.
  Put("küçük.txt", std::string(4095, 'k'));
  ReleaseOptions options;
  options.blockIndexMinSize = 4096;
  const ReleaseBuild build = Build(options);
  ASSERT_TRUE(build.ok) << Joined(build.problems);

  std::string stored;
  // An index lives under "blocks/" beside the manifest, at the file's own path with ".dlblok"
  // appended.
  ASSERT_TRUE(ReadWholeFile(temp_.Join("blocks/Veri/büyük.pak.dlblok"), stored));
  BlockIndex index;
  std::string error;
  ASSERT_TRUE(ParseBlockIndex(stored, large.size(), index, error)) << error;
  // The stored index must equal one rebuilt from the same bytes with the block size
  // ChooseBlockSize picks for this length.
  EXPECT_EQ(stored, SerializeBlockIndex(IndexBytes(large, ChooseBlockSize(large.size()))));
  EXPECT_FALSE(StatFile(temp_.Join("blocks/küçük.txt.dlblok")).exists) << "below the size";

  // The entry names the index by size and digest; a launcher that knows no
  // such key reads the same manifest as before.
  JsonValue root;
  ASSERT_TRUE(ParseJson(build.manifestText.data(), build.manifestText.size(), root, &error)) << error;
  const JsonValue* files = root.Find("files");
  ASSERT_NE(files, nullptr);
  ASSERT_EQ(files->items.size(), 2u);
  // items[0] is "Veri/büyük.pak", because 'V' sorts before 'k' in byte order.
  const JsonValue* entry = files->items[0].Find("blockIndex");
  ASSERT_NE(entry, nullptr) << build.manifestText;
  EXPECT_EQ(entry->Find("size")->integer, static_cast<int64_t>(stored.size()));
  EXPECT_EQ(entry->Find("sha256")->text, Sha256Hex(stored.data(), stored.size()));
  EXPECT_EQ(files->items[1].Find("blockIndex"), nullptr);
  ASSERT_EQ(build.manifest.files.size(), 2u);
  EXPECT_EQ(build.manifest.files[0].blockIndexSize, static_cast<int64_t>(stored.size()));
  EXPECT_EQ(build.manifest.files[0].blockIndexSha256, Sha256Hex(stored.data(), stored.size()));
  // A size of zero means the entry names no index.
  EXPECT_EQ(build.manifest.files[1].blockIndexSize, 0);
}

TEST_F(ReleaseBuilderTest, BlockIndexesMayNotBeWrittenIntoTheContentFolder) {
  Put("a.pak", "a");
  // The manifest beside "blocks" as the content folder: the indexes would become content.
  const ReleaseBuild build =
      BuildRelease(temp_.Join("files/blocks"), temp_.Join("files/manifest.json"), ReleaseOptions{});
  EXPECT_FALSE(build.ok);
  ASSERT_EQ(build.problems.size(), 1u);
  EXPECT_TRUE(StartsWith(build.problems[0], "blok dizinleri içerik klasörünün içine yazılamaz")) << build.problems[0];
  // The refusal happens before the manifest is written.
  EXPECT_FALSE(StatFile(temp_.Join("files/manifest.json")).exists);
}

// Small files also lie in packs beside the manifest, in path order, each
// named by its bytes' digest; the loose files stay, and the manifest names
// every member's place, which the launcher's reader takes as written.
TEST_F(ReleaseBuilderTest, SmallFilesAlsoGoIntoBoundedPacksInPathOrder) {
  // With a 1000-byte member limit and 800-byte packs, 300+500 fill the first pack and 400+10 the
  // second. Adding 400 to the first would exceed 800.
  const std::vector<std::pair<std::string, std::string>> small = {{"a/bir.cfg", std::string(300, '1')},
                                                                  {"a/iki.png", std::string(500, '2')},
                                                                  {"b/uc.lua", std::string(400, '3')},
                                                                  {"c/dort.txt", std::string(10, '4')}};
  for (const auto& [path, content] : small) Put(path, content);
  Put("b/buyuk.dat", std::string(5000, 'B'));  // over the member size: loose only
  Put("bos.txt", "");                          // nothing to fetch: loose only
  ReleaseOptions options;
  options.packMemberMaxSize = 1000;
  options.packMaxSize = 800;
  const ReleaseBuild build = Build(options);
  ASSERT_TRUE(build.ok) << Joined(build.problems);

  // 300 + 500 fit into one pack of 800; 400 + 10 make the second.
  const Manifest& manifest = build.manifest;
  // No entry may have lost its pack reference while the manifest was read back.
  ASSERT_EQ(manifest.packs.size(), 2u) << build.manifestText;
  EXPECT_EQ(manifest.droppedPackReferences, 0u);
  std::string packs[2];
  for (size_t p = 0; p < 2; ++p) {
    ASSERT_TRUE(ReadWholeFile(temp_.Join(manifest.packs[p].path), packs[p])) << manifest.packs[p].path;
    // Each pack is named by the SHA-256 of its own bytes, under "packs/".
    EXPECT_EQ(manifest.packs[p].path, "packs/" + Sha256Hex(packs[p].data(), packs[p].size()) + ".dlpak");
    EXPECT_EQ(static_cast<int64_t>(packs[p].size()), manifest.packs[p].size);
  }
  // Members are stored back to back with nothing between them, in path order.
  EXPECT_EQ(packs[0], small[0].second + small[1].second);
  EXPECT_EQ(packs[1], small[2].second + small[3].second);
  for (const ManifestFile& file : manifest.files) {
    std::string loose;
    ASSERT_TRUE(ReadWholeFile(temp_.Join("files/" + file.path), loose)) << file.path;
    // Empty files and files over the member limit stay loose only and carry pack -1.
    if (file.size == 0 || file.size > 1000) {
      EXPECT_EQ(file.pack, -1) << file.path;
      continue;
    }
    ASSERT_GE(file.pack, 0) << file.path;
    // Each member's bytes are found at its packOffset and must equal the loose file.
    EXPECT_EQ(packs[file.pack].substr(static_cast<size_t>(file.packOffset), static_cast<size_t>(file.size)), loose)
        << file.path;
  }

  // Turned off, the same release names no pack and writes none.
  ASSERT_TRUE(DeleteFileAt(temp_.Join(manifest.packs[0].path)));
  // A member limit of zero turns packing off.
  options.packMemberMaxSize = 0;
  const ReleaseBuild plain = Build(options);
  ASSERT_TRUE(plain.ok) << Joined(plain.problems);
  EXPECT_TRUE(plain.manifest.packs.empty());
  // No key starting with "pack" may appear anywhere in the text.
  EXPECT_EQ(plain.manifestText.find("\"pack"), std::string::npos) << plain.manifestText;
  // The deleted pack is not written again, which shows the unpacked build writes no packs.
  EXPECT_FALSE(StatFile(temp_.Join(manifest.packs[0].path)).exists);
}

TEST_F(ReleaseBuilderTest, PacksMayNotBeWrittenIntoTheContentFolder) {
  Put("a.pak", "a");
  const ReleaseBuild build =
      BuildRelease(temp_.Join("files/packs"), temp_.Join("files/manifest.json"), ReleaseOptions{});
  EXPECT_FALSE(build.ok);
  ASSERT_EQ(build.problems.size(), 1u);
  EXPECT_TRUE(StartsWith(build.problems[0], "paketler içerik klasörünün içine yazılamaz")) << build.problems[0];
}

}  // namespace
}  // namespace dl
