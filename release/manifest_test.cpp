/*
 * Tests ParseManifest as a whole with several kinds of case. Tables pair accepted documents with
 * the model each must give, and rejected documents with their exact message. Further cases cover
 * null data of length zero and a 20000-file list. Two seeded property tests generate manifests
 * from pools of good and bad values, shuffle members and sometimes damage bytes. Accepted models
 * must then pass BrokenPromise, rejections must carry a message UnknownMessage recognizes, and the
 * second test also holds ReadManifestDirect and ParseManifest to ParseManifestTree.
 */
#include "release/manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/path_validation.h"
#include "base/text.h"
#include "release/manifest_direct.h"

namespace dl {
namespace {

// The same digest in two cases; accepted rows expect the upper-case form back as kDigest, so the
// parser folds A-F to lower case.
const char kDigest[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const char kDigestUpper[] = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";

// The reasons the path validator gives, as they appear inside the messages.
const char* const kPathReasons[] = {
    "boş yol",
    "mutlak yol",
    "'..' içeriyor",
    "denetim karakteri içeriyor",
    "geçersiz karakter içeriyor (< > : \" | ? *)",
    "parça nokta ya da boşlukla bitiyor",
    "Windows aygıt adı (CON, NUL, COM1 ...)",
    "parça 255 karakterden uzun",
};

// Every field on its own line, so a failing comparison shows which one differs.
std::string Describe(const Manifest& m) {
  // Scalars come first, then one line per list item. Two descriptions compared with EXPECT_EQ
  // therefore point at the first differing field, and expiresUtc, mirrors, packs and the dropped
  // count are compared too.
  std::string out = "format=" + std::to_string(m.format) + "\ngeneratedAtUtc=" + m.generatedAtUtc +
                    "\nexpiresUtc=" + m.expiresUtc + "\nbaseUrl=" + m.baseUrl + "\nlaunchExe=" + m.launchExe +
                    "\nlaunchArgs=" + m.launchArgs + "\nlaunchDir=" + m.launchDir +
                    "\ndeleteExtraneous=" + (m.deleteExtraneous ? "true" : "false") + "\n";
  for (const std::string& pattern : m.ignore) out += "ignore=" + pattern + "\n";
  // Optional parts appear only when set: " | once", the block index when its size is nonzero, and
  // the pack index with offset when pack is 0 or more.
  for (const ManifestFile& f : m.files)
    out += "file=" + f.path + " | " + std::to_string(f.size) + " | " + f.sha256 + (f.once ? " | once" : "") +
           (f.blockIndexSize != 0 ? " | index " + std::to_string(f.blockIndexSize) + " " + f.blockIndexSha256 : "") +
           (f.pack >= 0 ? " | pack " + std::to_string(f.pack) + " " + std::to_string(f.packOffset) : "") + "\n";
  for (const std::string& path : m.remove) out += "remove=" + path + "\n";
  for (const std::string& mirror : m.mirrors) out += "mirror=" + mirror + "\n";
  for (const ManifestPack& pack : m.packs) out += "pack=" + pack.path + " " + std::to_string(pack.size) + "\n";
  out += "droppedPackReferences=" + std::to_string(m.droppedPackReferences) + "\n";
  return out;
}

// A model no successful parse of the test documents produces, to see that a
// failed parse leaves its target alone.
Manifest Sentinel() {
  // Most fields are set away from their defaults, and format 77 is never accepted, so a failed
  // parse that wrote any of these fields would change Describe's text.
  Manifest m;
  m.format = 77;
  m.generatedAtUtc = "önceki";
  m.baseUrl = "eski/";
  m.launchExe = "Eski.exe";
  m.launchArgs = "-eski";
  m.launchDir = "eski";
  m.deleteExtraneous = true;
  m.ignore = {"*.eski"};
  m.files = {{"eski.dat", 3, kDigest, true, 0, {}}};
  m.remove = {"silinecek.dat"};
  return m;
}

std::string Files(std::string_view entries) { return "{\"files\":[" + std::string(entries) + "]}"; }

// Each value is taken as raw JSON so rows can give wrong types; an empty `shaJson` stands for the
// valid quoted kDigest.
std::string Entry(std::string_view pathJson, std::string_view sizeJson = "1", std::string_view shaJson = "") {
  const std::string sha = shaJson.empty() ? "\"" + std::string(kDigest) + "\"" : std::string(shaJson);
  return "{\"path\":" + std::string(pathJson) + ",\"size\":" + std::string(sizeJson) + ",\"sha256\":" + sha + "}";
}

TEST(ManifestTest, AcceptedDocumentsGiveTheirModel) {
  struct Row {
    std::string document;
    std::function<void(Manifest&)> expect;  // applied to a default Manifest
  };
  const Row rows[] = {
      {R"({"files":[]})", [](Manifest&) {}},
      {"\xEF\xBB\xBF{\"files\":[]}", [](Manifest&) {}},
      {R"json({
          "format": 1, "generatedAtUtc": "2024-05-01T10:00:00Z", "baseUrl": "https://cdn/x/",
          "deleteExtraneous": true,
          "launch": {"exe": "bin\\Oyun.exe", "args": "-pencere \"a b\"", "workingDir": "./bin/"},
          "ignore": ["*.log", "", 5, "ekran/"],
          "remove": ["eski\\a.dat", "./b"],
          "files": [
            {"path": "./Data\\a.pak", "size": 0, "sha256": ")json" +
           std::string(kDigest) + R"json(", "once": true, "extra": [1]},
            {"sha256": ")json" +
           std::string(kDigestUpper) +
           R"json(", "size": 9223372036854775807, "path": "ör/ş.txt", "once": "yes"}
          ],
          "unknown": {"files": 5}
        })json",
       [](Manifest& m) {
         // The expected model shows "./" trimmed, backslashes turned into slashes, empty and
         // non-text ignore items dropped, and "once":"yes" leaving once false because it is not a
         // boolean.
         m.generatedAtUtc = "2024-05-01T10:00:00Z";
         m.baseUrl = "https://cdn/x/";
         m.deleteExtraneous = true;
         m.launchExe = "bin/Oyun.exe";
         m.launchArgs = "-pencere \"a b\"";
         m.launchDir = "bin";
         m.ignore = {"*.log", "ekran/"};
         m.remove = {"eski/a.dat", "b"};
         m.files = {{"Data/a.pak", 0, kDigest, true, 0, {}}, {"ör/ş.txt", INT64_MAX, kDigest, false, 0, {}}};
       }},
      // A fraction is truncated toward zero.
      {R"({"format":1.5,"files":[]})", [](Manifest&) {}},
      {R"({"format":1e0,"files":[]})", [](Manifest&) {}},
      // A present member of the wrong type reads as empty text, not the default.
      {R"({"baseUrl":5,"generatedAtUtc":{},"files":[]})", [](Manifest& m) { m.baseUrl = ""; }},
      {R"({"deleteExtraneous":"true","files":[]})", [](Manifest&) {}},
      {R"({"deleteExtraneous":1,"files":[]})", [](Manifest&) {}},
      {R"({"ignore":"*.log","files":[]})", [](Manifest&) {}},
      // Later duplicates are dropped, whatever their spelling.
      {R"({"remove":["x","X","./x"],"files":[]})", [](Manifest& m) { m.remove = {"x"}; }},
      {R"({"remove":["ör/Ş.txt","ÖR\\ş.TXT"],"files":[]})", [](Manifest& m) { m.remove = {"ör/Ş.txt"}; }},
      {R"({"remove":[],"files":[]})", [](Manifest&) {}},
      // Launch: an empty exe means no game; a non-object leaves the defaults.
      {R"({"launch":{"exe":""},"files":[]})", [](Manifest& m) { m.launchExe = ""; }},
      {R"({"launch":"Oyun.exe","files":[]})", [](Manifest&) {}},
      {R"({"launch":[{"exe":"Oyun.exe"}],"files":[]})", [](Manifest&) {}},
      {R"({"launch":{"exe":5,"args":true},"files":[]})", [](Manifest& m) { m.launchExe = ""; }},
      {R"({"launch":{"workingDir":""},"files":[]})", [](Manifest&) {}},
      {R"({"launch":{"workingDir":"."},"files":[]})", [](Manifest&) {}},
      {R"({"launch":{"workingDir":null},"files":[]})", [](Manifest&) {}},
      {R"({"launch":{"workingDir":"a\\.\\b\\"},"files":[]})", [](Manifest& m) { m.launchDir = "a/b"; }},
      {R"({"launch":{"args":"-tam"},"files":[]})", [](Manifest& m) { m.launchArgs = "-tam"; }},
      // Keys are case-sensitive: these are unknown keys, not the real ones.
      {R"({"Format":9,"BaseUrl":"y","files":[]})", [](Manifest&) {}},
      // Repeated keys: the reader keeps the last value.
      {R"({"baseUrl":"a/","baseUrl":"b/","files":[]})", [](Manifest& m) { m.baseUrl = "b/"; }},
      {Files(Entry(R"("a\\b.txt")", "10", "\"" + std::string(kDigestUpper) + "\"")),
       [](Manifest& m) {
         // The upper-case digest comes back lower-case and the backslash becomes a slash.
         m.files = {{"a/b.txt", 10, kDigest, false, 0, {}}};
       }},
      {Files(Entry("\"x\"") + "," + Entry("\"x.dat\"")),
       [](Manifest& m) {
         m.files = {{"x", 1, kDigest, false, 0, {}}, {"x.dat", 1, kDigest, false, 0, {}}};
       }},
      // Not the same file: a remove entry that only shares a prefix with a file.
      {R"({"remove":["a/b"],"files":[)" + Entry("\"a/b.txt\"") + "]}",
       [](Manifest& m) {
         m.remove = {"a/b"};
         m.files = {{"a/b.txt", 1, kDigest, false, 0, {}}};
       }},
  };
  // Each row starts from the Sentinel, so matching the default-based expectation proves the parse
  // replaced the old values rather than merging into them.
  for (const Row& row : rows) {
    SCOPED_TRACE("document: " + row.document);
    Manifest expected;
    row.expect(expected);
    Manifest actual = Sentinel();
    // A successful parse must not write `error`; the marker text catches any write, even of an
    // empty string.
    std::string error = "untouched";
    EXPECT_TRUE(ParseManifest(row.document.data(), row.document.size(), actual, error)) << error;
    EXPECT_EQ(Describe(actual), Describe(expected));
    EXPECT_EQ(error, "untouched");
  }
}

TEST(ManifestTest, RejectedDocumentsGiveTheirMessage) {
  struct Row {
    std::string document;
    std::string message;
  };
  // `ok` is placed before a bad entry so the message's index counts from zero across the whole
  // array.
  const std::string ok = Entry("\"ok.dat\"");
  const std::string shape0 = "manifest files[0]: path / size / sha256 eksik ya da yanlış türde";
  const std::string newer2 = "manifest biçimi (2) bu launcher'dan yeni; launcher güncellenmeli";
  // JSON errors carry a byte position: the second row's text is 11 bytes long, and it reports
  // position 11, its end, where a closing brace was still expected.
  const Row rows[] = {
      {"", "manifest JSON hatası: beklenmedik son (konum 0)"},
      {R"({"files":[])", "manifest JSON hatası: ',' ya da '}' bekleniyordu (konum 11)"},
      {"\xEF\xBB\xBF{x}", "manifest JSON hatası: anahtar bekleniyordu (konum 1)"},
      {"[]", "manifest bir JSON nesnesi değil"},
      {"\"files\"", "manifest bir JSON nesnesi değil"},
      {"null", "manifest bir JSON nesnesi değil"},
      // Format.
      {R"({"format":2,"files":[]})", newer2},
      {R"({"format":2.9,"files":[]})", newer2},
      {R"({"format":0,"files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":0.9,"files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":-1,"files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":"1","files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":true,"files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":null,"files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":[1],"files":[]})", "manifest 'format' alanı geçersiz"},
      // Beyond 32 bits the version saturates instead of wrapping round to 1.
      {R"({"format":4294967297,"files":[]})",
       "manifest biçimi (2147483647) bu launcher'dan yeni; launcher güncellenmeli"},
      {R"({"format":1e10,"files":[]})", "manifest biçimi (2147483647) bu launcher'dan yeni; launcher güncellenmeli"},
      {R"({"format":-4294967295,"files":[]})", "manifest 'format' alanı geçersiz"},
      {R"({"format":1e300,"files":[]})", "manifest 'format' alanı geçersiz"},
      // Launch.
      {R"({"launch":{"exe":"../Oyun.exe"},"files":[]})", "manifest launch.exe geçersiz ('..' içeriyor): ../Oyun.exe"},
      {R"({"launch":{"exe":"C:\\Oyun\\Oyun.exe"},"files":[]})",
       "manifest launch.exe geçersiz (geçersiz karakter içeriyor (< > : \" | ? *)): "
       "C:\\Oyun\\Oyun.exe"},
      {R"({"launch":{"exe":"CON"},"files":[]})",
       "manifest launch.exe geçersiz (Windows aygıt adı (CON, NUL, COM1 ...)): CON"},
      {R"({"launch":{"exe":"./"},"files":[]})", "manifest launch.exe geçersiz (boş yol): ./"},
      {R"({"launch":{"workingDir":"bin/../.."},"files":[]})", "manifest launch.workingDir geçersiz ('..' içeriyor)"},
      {R"({"launch":{"workingDir":"/oyun"},"files":[]})", "manifest launch.workingDir geçersiz (mutlak yol)"},
      {R"({"launch":{"workingDir":".."},"files":[]})", "manifest launch.workingDir geçersiz ('..' içeriyor)"},
      // Only the exact text "." names the root; other spellings of it are validated.
      {R"({"launch":{"workingDir":"./"},"files":[]})", "manifest launch.workingDir geçersiz (boş yol)"},
      // Remove.
      {R"({"remove":"x","files":[]})", "manifest 'remove' bir dizi değil"},
      {R"({"remove":{},"files":[]})", "manifest 'remove' bir dizi değil"},
      {R"({"remove":null,"files":[]})", "manifest 'remove' bir dizi değil"},
      {R"({"remove":[5],"files":[]})", "manifest 'remove' içinde geçersiz yol (): ?"},
      {R"({"remove":["a",null],"files":[]})", "manifest 'remove' içinde geçersiz yol (): ?"},
      {R"({"remove":["../x"],"files":[]})", "manifest 'remove' içinde geçersiz yol ('..' içeriyor): ../x"},
      {R"({"remove":[""],"files":[]})", "manifest 'remove' içinde geçersiz yol (boş yol): "},
      {R"({"remove":["a\\b\\nul.txt"],"files":[]})",
       "manifest 'remove' içinde geçersiz yol (Windows aygıt adı (CON, NUL, COM1 ...)): "
       "a\\b\\nul.txt"},
      // Files: the array itself.
      {"{}", "manifestte 'files' dizisi yok"},
      {R"({"Files":[]})", "manifestte 'files' dizisi yok"},
      {R"({"files":{}})", "manifestte 'files' dizisi yok"},
      {R"({"files":null})", "manifestte 'files' dizisi yok"},
      // Files: one entry's shape.
      {Files("5"), "manifest files[0] nesne değil"},
      {Files(ok + ",[]"), "manifest files[1] nesne değil"},
      {Files(ok + "," + Entry("\"b\"") + ",\"a\""), "manifest files[2] nesne değil"},
      {Files(R"({"size":1,"sha256":"x"})"), shape0},
      {Files(Entry("5")), shape0},
      {Files(Entry("null")), shape0},
      {Files(R"({"path":"a","sha256":"x"})"), shape0},
      {Files(Entry("\"a\"", "\"5\"")), shape0},
      {Files(Entry("\"a\"", "10.0")), shape0},
      {Files(Entry("\"a\"", "1e3")), shape0},
      {Files(Entry("\"a\"", "1.5")), shape0},
      {Files(Entry("\"a\"", "99999999999999999999")), shape0},
      {Files(Entry("\"a\"", "null")), shape0},
      {Files(R"({"path":"a","size":1})"), shape0},
      {Files(ok + "," + Entry("\"a\"", "1", "5")), "manifest files[1]: path / size / sha256 eksik ya da yanlış türde"},
      // The type check comes before the path check within one entry.
      {Files(Entry("\"../x\"", "\"5\"")), shape0},
      // Files: values.
      {Files(Entry("\"../x\"")), "manifestte geçersiz yol ('..' içeriyor): ../x"},
      {Files(Entry(R"("a\\..\\..\\b")")), "manifestte geçersiz yol ('..' içeriyor): a\\..\\..\\b"},
      {Files(Entry("\"C:/x\"")), "manifestte geçersiz yol (geçersiz karakter içeriyor (< > : \" | ? *)): C:/x"},
      {Files(Entry("\"\"")), "manifestte geçersiz yol (boş yol): "},
      {Files(Entry("\"a\\tb\"")), "manifestte geçersiz yol (denetim karakteri içeriyor): a\tb"},
      {Files(Entry("\"a\\\\b.\"")), "manifestte geçersiz yol (parça nokta ya da boşlukla bitiyor): a\\b."},
      {Files(Entry(R"("a\\b.txt")", "-1")), "manifestte negatif boyut: a/b.txt"},
      {Files(Entry("\"x\"", "-9223372036854775808")), "manifestte negatif boyut: x"},
      {Files(Entry("\"./x\"", "1", "\"" + std::string(kDigest).substr(1) + "\"")), "manifestte geçersiz sha256: x"},
      {Files(Entry("\"x\"", "1", "\"" + std::string(kDigest) + "0\"")), "manifestte geçersiz sha256: x"},
      {Files(Entry("\"x\"", "1", "\"\"")), "manifestte geçersiz sha256: x"},
      {Files(Entry("\"x\"", "1", "\"" + std::string(kDigest).substr(1) + "g\"")), "manifestte geçersiz sha256: x"},
      {Files(Entry("\"x\"", "1", "\" " + std::string(kDigest).substr(1) + "\"")), "manifestte geçersiz sha256: x"},
      // Only A-F are folded; a non-ASCII letter is not a digit.
      {Files(Entry("\"x\"", "1", "\"" + std::string(kDigest).substr(2) + "ı\"")), "manifestte geçersiz sha256: x"},
      // The negative size is reported before the bad digest.
      {Files(Entry("\"x\"", "-1", "\"zz\"")), "manifestte negatif boyut: x"},
      // Duplicates: the message names the later entry, normalized.
      {Files(Entry("\"a/b.txt\"") + "," + Entry(R"("A\\B.TXT")")), "manifestte aynı dosya iki kez var: A/B.TXT"},
      {Files(Entry("\"ör/ş.txt\"") + "," + Entry("\"ÖR/Ş.TXT\"")), "manifestte aynı dosya iki kez var: ÖR/Ş.TXT"},
      {Files(Entry("\"a\"") + "," + Entry("\"b\"") + "," + Entry("\"./a/\"")), "manifestte aynı dosya iki kez var: a"},
      // A path both installed and removed; the message names the remove entry.
      {R"({"remove":["data\\X.PAK"],"files":[)" + Entry("\"Data/x.pak\"") + "]}",
       "manifestte aynı yol hem 'files' hem 'remove' içinde: data/X.PAK"},
      {R"({"remove":["a","b","c"],"files":[)" + Entry("\"C\"") + "," + Entry("\"B\"") + "]}",
       "manifestte aynı yol hem 'files' hem 'remove' içinde: b"},
      // The first failing step wins.
      {R"({"format":2,"launch":{"exe":"../x"}})", newer2},
      {R"({"launch":{"exe":"../x","workingDir":"../y"},"remove":5})",
       "manifest launch.exe geçersiz ('..' içeriyor): ../x"},
      {R"({"launch":{"workingDir":"../y"},"remove":5})", "manifest launch.workingDir geçersiz ('..' içeriyor)"},
      {R"({"remove":[5],"files":5})", "manifest 'remove' içinde geçersiz yol (): ?"},
      {R"({"remove":["a"],"files":[)" + Entry("\"a\"") + "," + Entry("\"A\"") + "]}",
       "manifestte aynı dosya iki kez var: A"},
  };
  // A failed parse must set the exact message and leave the target's description equal to a fresh
  // Sentinel's.
  for (const Row& row : rows) {
    SCOPED_TRACE("document: " + row.document);
    Manifest target = Sentinel();
    std::string error;
    EXPECT_FALSE(ParseManifest(row.document.data(), row.document.size(), target, error));
    EXPECT_EQ(error, row.message);
    EXPECT_EQ(Describe(target), Describe(Sentinel()));
  }
}

TEST(ManifestTest, NullDataWithZeroLengthIsAnEmptyDocument) {
  Manifest target = Sentinel();
  std::string error;
  // Null data of length zero is read as empty text, giving the same end-of-input message at
  // position 0 as the first rejected row.
  EXPECT_FALSE(ParseManifest(nullptr, 0, target, error));
  EXPECT_EQ(error, "manifest JSON hatası: beklenmedik son (konum 0)");
  EXPECT_EQ(Describe(target), Describe(Sentinel()));
}

// A release lists thousands of files; a clash between the first and the last
// must still be found, and a clean list must come through whole and in order.
TEST(ManifestTest, LargeFileListKeepsOrderAndFindsLateDuplicates) {
  // 20000 entries spread over 37 directories with escaped backslash separators and sizes equal to
  // their index, so each sampled entry shows both normalization and position.
  const int count = 20000;
  std::string entries;
  for (int i = 0; i < count; ++i) {
    if (i > 0) entries += ',';
    entries +=
        Entry("\"klasor" + std::to_string(i % 37) + "\\\\dosya" + std::to_string(i) + ".dat\"", std::to_string(i));
  }
  const std::string head = "{\"remove\":[\"eski/0\"],\"files\":[";
  const std::string document = head + entries + "]}";
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(ParseManifest(document.data(), document.size(), manifest, error)) << error;
  ASSERT_EQ(manifest.files.size(), static_cast<size_t>(count));
  // Samples every 997th entry, 21 of the 20000, starting with the first.
  for (int i = 0; i < count; i += 997) {
    EXPECT_EQ(manifest.files[i].path, "klasor" + std::to_string(i % 37) + "/dosya" + std::to_string(i) + ".dat");
    EXPECT_EQ(manifest.files[i].size, i);
  }

  // The appended entry is entry 0's path in upper case with slashes, so it is only found by
  // comparing its case-insensitive key with the first entry; the message names it as written.
  const std::string clash = head + entries + "," + Entry("\"KLASOR0/DOSYA0.DAT\"") + "]}";
  EXPECT_FALSE(ParseManifest(clash.data(), clash.size(), manifest, error));
  EXPECT_EQ(error, "manifestte aynı dosya iki kez var: KLASOR0/DOSYA0.DAT");
  // The model still holds the 20000 files from the earlier successful parse, so the failed parse
  // left `manifest` alone.
  EXPECT_EQ(manifest.files.size(), static_cast<size_t>(count));
}

// ---------------------------------------------------------------------------
// Property test: many pseudo-random variations of a manifest, from retyped
// fields and hostile paths to flipped bytes and truncations. Every one must
// either give a model that keeps every promise of the parser, or fail with
// one of its known messages and leave the target untouched.

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // SplitMix64-style step: a fixed increment to state_ then two xor-shift-multiply rounds, so a
  // fixed seed gives the same sequence every run and a failing round can be rebuilt from its
  // number.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // `n` must be nonzero; Pick, the loops and Damage only call it with positive sizes.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // Below(100) is below p for p of its 100 possible values.
  bool Percent(int p) { return static_cast<int>(Below(100)) < p; }
  // A choice that spoils the document, made less often in gentle rounds so
  // that plenty of documents survive to have their model checked.
  bool Spoil(int p) { return Percent(p * hostility / 100); }
  // Scales every Spoil chance with integer division: at 100 chances apply as written, at 10 a 30
  // percent chance becomes 3 and Spoil(3) becomes 0.
  int hostility = 100;
  template <class T, size_t N>
  const T& Pick(const T (&pool)[N]) {
    return pool[Below(N)];
  }

 private:
  uint64_t state_;
};

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Values of every JSON type, used to retype a member so the parser's type checks are reached.
const char* const kOtherTypes[] = {"5",    "1.5", "-1", "1e3",       "\"metin\"", "true",
                                   "null", "[]",  "{}", "[1,\"a\"]", "{\"a\":1}", "\"\""};

// The unspoiled path pool. Several entries spell the same key ("b" and "B", "Data/a.pak" and
// "data\\A.PAK"), so duplicate files and files-versus-remove clashes arise by chance.
const char* const kGoodPaths[] = {
    "Duskmere.exe",
    "Data/a.pak",
    "data\\A.PAK",
    "./Launcher/Theme.ini",
    "ör/ş.txt",
    "ÖR/Ş.TXT",
    "a//b/./c.txt",
    "b",
    "B",
    "x.dat",
    "klasör\\alt\\dosya.bin",
    "..a",
    ".gizli/x",
};
// The spoiled path pool, with '..' parts, drive colons, device names, trailing dots and spaces,
// wildcard characters, control bytes and empty or root-only spellings.
const char* const kBadPaths[] = {
    "../x", "a/../../x", "C:/x", "C:\\x", "CON", "nul.txt", "a/COM1.log", "/abs",  "\\\\srv\\x", "",
    ".",    "./",        "a/b.", "a /b",  "a?b", "a*b",     "a\tb",       "a\x01", "..",
};

// About 30 percent of paths are spoiled in hostile rounds and 3 percent in gentle ones. Of those,
// 80 percent come from kBadPaths; the rest are one part of 5000 to 5002 bytes, or 400 parts mixing
// both separators.
std::string RandomPath(Random& rng) {
  if (!rng.Spoil(30)) return rng.Pick(kGoodPaths);
  if (rng.Percent(80)) return rng.Pick(kBadPaths);
  if (rng.Percent(50)) return std::string(5000 + rng.Below(3), 'u');
  std::string deep;
  for (int i = 0; i < 400; ++i) deep += rng.Percent(50) ? "d/" : "D\\";
  return deep + "son.dat";
}

// The digest is built valid first. A spoil then upper-cases it (still accepted), shortens or
// lengthens it by one character, puts one non-hex character or a space in, empties it, or, in the
// default case, leaves it as it is.
std::string RandomDigest(Random& rng) {
  static const char kHex[] = "0123456789abcdef";
  std::string digest;
  for (int i = 0; i < 64; ++i) digest += kHex[rng.Below(16)];
  if (!rng.Spoil(40)) return Quote(digest);
  switch (rng.Below(6)) {
    case 0:
      for (char& c : digest)
        if (c >= 'a') c = static_cast<char>(c - 'a' + 'A');
      break;
    case 1: digest.pop_back(); break;
    case 2: digest += 'a'; break;
    case 3: digest[rng.Below(64)] = "gGz -"[rng.Below(5)]; break;
    case 4: digest.clear(); break;
    default: break;  // still valid
  }
  return Quote(digest);
}

// Unspoiled sizes run from 0 to 999999999; the odd pool covers a float spelling, an exponent,
// text, both int64 limits, a number past int64, negative zero and null.
std::string RandomSize(Random& rng) {
  static const char* const kOdd[] = {
      "-1", "0",   "10.0", "1e3", "\"5\"", "9223372036854775807", "-9223372036854775808", "99999999999999999999",
      "-0", "null"};
  if (!rng.Spoil(20)) return std::to_string(rng.Below(1000000000));
  return rng.Pick(kOdd);
}

// One value in the role of `good`, sometimes of another type instead.
std::string Maybe(Random& rng, const std::string& good, int retypePercent) {
  // Goes through Spoil, so gentle rounds retype far less often: a 20 percent chance becomes 2.
  return rng.Spoil(retypePercent) ? std::string(rng.Pick(kOtherTypes)) : good;
}

// Any member can be missing or retyped. Optional "once", "blockIndex", "pack" and an unknown
// member appear at times, and the members are shuffled.
std::string RandomFileEntry(Random& rng) {
  if (rng.Spoil(3)) return rng.Pick(kOtherTypes);
  std::vector<std::string> members;
  if (!rng.Spoil(3)) members.push_back("\"path\":" + Maybe(rng, Quote(RandomPath(rng)), 3));
  if (!rng.Spoil(3)) members.push_back("\"size\":" + Maybe(rng, RandomSize(rng), 3));
  if (!rng.Spoil(3)) members.push_back("\"sha256\":" + Maybe(rng, RandomDigest(rng), 3));
  if (rng.Percent(30)) members.push_back("\"once\":" + Maybe(rng, rng.Percent(50) ? "true" : "false", 20));
  if (rng.Percent(20)) {
    const std::string index =
        "{\"size\":" + Maybe(rng, RandomSize(rng), 20) + ",\"sha256\":" + Maybe(rng, RandomDigest(rng), 20) + "}";
    members.push_back("\"blockIndex\":" + Maybe(rng, index, 20));
  }
  if (rng.Percent(20)) {
    // Indexes 0 to 2 against lists of one to three packs, so references both inside and past the
    // pack list occur.
    const std::string reference = "{\"index\":" + Maybe(rng, std::to_string(rng.Below(3)), 10) +
                                  ",\"offset\":" + Maybe(rng, RandomSize(rng), 10) + "}";
    members.push_back("\"pack\":" + Maybe(rng, reference, 10));
  }
  if (rng.Percent(10)) members.push_back("\"yorum\":" + std::string(rng.Pick(kOtherTypes)));
  // Fisher-Yates shuffle, so the parser meets the members in any order.
  for (size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[rng.Below(i)]);
  std::string out = "{";
  for (size_t i = 0; i < members.size(); ++i) out += (i > 0 ? "," : "") + members[i];
  return out + "}";
}

// Every top-level member is optional; "files" is left out only on a spoil. Members are shuffled
// and written one per line after "{", and the duplicate-member step of the direct test searches
// for that ",\n" layout.
std::string RandomDocument(Random& rng) {
  std::vector<std::string> members;
  if (rng.Percent(30)) {
    // The good spellings all truncate to 1 (1.999 gives 1). The bad ones cover 0, a newer version,
    // a negative, text, values that saturate and values out of range.
    static const char* const kGood[] = {"1", "1.5", "1e0", "1.999"};
    static const char* const kBad[] = {"0", "2", "-1", "\"1\"", "1e10", "4294967297", "0.99", "1e300", "-1e300"};
    members.push_back("\"format\":" + std::string(rng.Spoil(40) ? rng.Pick(kBad) : rng.Pick(kGood)));
  }
  if (rng.Percent(30)) members.push_back("\"generatedAtUtc\":" + Maybe(rng, "\"2024-05-01T10:00:00Z\"", 10));
  if (rng.Percent(20)) members.push_back("\"expiresUtc\":" + Maybe(rng, "\"2027-05-01T10:00:00Z\"", 10));
  if (rng.Percent(30)) members.push_back("\"baseUrl\":" + Maybe(rng, "\"https://cdn/dosyalar/\"", 10));
  if (rng.Percent(30)) members.push_back("\"deleteExtraneous\":" + Maybe(rng, "true", 20));
  if (rng.Percent(40)) {
    std::string launch = "{";
    if (rng.Percent(60)) launch += "\"exe\":" + Maybe(rng, Quote(rng.Percent(20) ? "" : RandomPath(rng)), 5) + ",";
    if (rng.Percent(40)) launch += "\"args\":" + Maybe(rng, Quote("-pencere \"x\""), 10) + ",";
    if (rng.Percent(60))
      launch += "\"workingDir\":" + Maybe(rng, Quote(rng.Percent(20) ? "." : RandomPath(rng)), 5) + ",";
    // A closing "z" member keeps each optional part's trailing comma valid, so the object never
    // ends in ",".
    launch += "\"z\":0}";
    members.push_back("\"launch\":" + Maybe(rng, launch, 10));
  }
  if (rng.Percent(30)) {
    std::string ignore = "[";
    for (size_t i = rng.Below(4); i > 0; --i) ignore += Maybe(rng, Quote("*.log"), 30) + ",";
    // Like mirrors, packs and remove, the list ends in a fixed item after the random ones, so the
    // built text never ends in a comma.
    members.push_back("\"ignore\":" + Maybe(rng, ignore + "\"ekran/\"]", 10));
  }
  if (rng.Percent(20)) {
    std::string mirrors = "[";
    for (size_t i = rng.Below(4); i > 0; --i) mirrors += Maybe(rng, Quote("https://yansi.example/yama/"), 30) + ",";
    members.push_back("\"mirrors\":" + Maybe(rng, mirrors + "\"ftp://eski/\"]", 10));
  }
  if (rng.Percent(20)) {
    std::string packs = "[";
    for (size_t i = rng.Below(3); i > 0; --i)
      packs +=
          Maybe(rng, "{\"path\":" + Maybe(rng, "\"packs/a.dlpak\"", 10) + ",\"size\":" + RandomSize(rng) + "}", 10) +
          ",";
    members.push_back("\"packs\":" + Maybe(rng, packs + "{\"path\":\"p/b\",\"size\":2000000000}]", 10));
  }
  if (rng.Percent(40)) {
    std::string remove = "[";
    for (size_t i = rng.Below(5); i > 0; --i) remove += Maybe(rng, Quote(RandomPath(rng)), 5) + ",";
    members.push_back("\"remove\":" + Maybe(rng, remove + "\"eski.dat\"]", 5));
  }
  if (!rng.Spoil(3)) {
    std::string files = "[";
    // Up to six entries, with commas only between them.
    for (size_t i = rng.Below(7); i > 0; --i) files += RandomFileEntry(rng) + (i > 1 ? "," : "");
    members.push_back("\"files\":" + Maybe(rng, files + "]", 3));
  }
  for (size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[rng.Below(i)]);
  // One document in ten starts with a UTF-8 byte order mark.
  std::string out = rng.Percent(10) ? "\xEF\xBB\xBF{" : "{";
  for (size_t i = 0; i < members.size(); ++i) out += (i > 0 ? ",\n" : "\n") + members[i];
  out += "}";
  // Wrapping the object in an array reaches the not-an-object rejection.
  return rng.Spoil(5) ? "[" + out + "]" : out;
}

// One to three edits at random positions: flip a bit, write a JSON-significant or high byte, erase
// a byte, insert a random byte, or truncate there. The loop stops early once the text is empty.
void Damage(Random& rng, std::string& document) {
  for (size_t n = 1 + rng.Below(3); n > 0 && !document.empty(); --n) {
    const size_t at = rng.Below(document.size());
    switch (rng.Below(5)) {
      case 0: document[at] = static_cast<char>(document[at] ^ (1 << rng.Below(8))); break;
      // Index 15 is the literal's terminating zero, so a NUL byte can be written as well.
      case 1: document[at] = "\"{}[],:\\0-.eE\x80\xFF"[rng.Below(16)]; break;
      case 2: document.erase(at, 1); break;
      case 3: document.insert(at, 1, static_cast<char>(rng.Below(256))); break;
      default: document.resize(at); break;
    }
  }
}

// A path counts as normalized when validation succeeds and gives back the same text: "a/b" passes,
// but "a\\b" fails because it normalizes to "a/b".
bool IsNormalizedPath(const std::string& path) {
  std::string normalized;
  return ValidateRelativePath(path, normalized) && normalized == path;
}

// Empty when the model keeps every promise; otherwise the broken one.
std::string BrokenPromise(const Manifest& m) {
  // Each check below is one promise of the parser. An empty string means all hold; otherwise the
  // first broken one is named, with the offending value where there is one.
  if (m.format != 1) return "format";
  if (!m.launchExe.empty() && !IsNormalizedPath(m.launchExe)) return "launchExe";
  // "." is the only directory text allowed without normalizing, matching the accepted rows where
  // "." and empty leave the default.
  if (m.launchDir != "." && !IsNormalizedPath(m.launchDir)) return "launchDir";
  for (const std::string& pattern : m.ignore)
    if (pattern.empty()) return "empty ignore pattern";
  std::set<std::string> fileKeys;
  for (const ManifestFile& f : m.files) {
    if (!IsNormalizedPath(f.path)) return "file path " + f.path;
    if (f.size < 0) return "negative size " + f.path;
    if (!IsSha256Hex(f.sha256)) return "digest " + f.sha256;
    if (!fileKeys.insert(PathKey(f.path)).second) return "duplicate file " + f.path;
  }
  // The set orders members by pack, then offset, then size, so overlap needs only comparing each
  // member with its next neighbour.
  std::set<std::tuple<int32_t, int64_t, int64_t>> members;
  for (const ManifestFile& f : m.files) {
    if (f.pack < 0) continue;
    if (static_cast<size_t>(f.pack) >= m.packs.size() || m.packs[static_cast<size_t>(f.pack)].path.empty())
      return "pack index " + f.path;
    // Zero-size files may not be pack members, and offset plus size must stay within the pack:
    // offset 50 with size 10 fits a 60-byte pack, offset 51 does not.
    if (f.packOffset < 0 || f.size <= 0 || f.packOffset + f.size > m.packs[static_cast<size_t>(f.pack)].size)
      return "outside its pack " + f.path;
    members.insert({f.pack, f.packOffset, f.size});
  }
  for (auto it = members.begin(); it != members.end(); ++it) {
    const auto next = std::next(it);
    // Two neighbours overlap when the earlier one's end passes the next one's start in the same
    // pack: offset 0, size 10 against offset 5 gives 10 > 5.
    if (next != members.end() && std::get<0>(*next) == std::get<0>(*it) &&
        std::get<1>(*it) + std::get<2>(*it) > std::get<1>(*next))
      return "overlapping members";
  }
  std::set<std::string> removeKeys;
  for (const std::string& entry : m.remove) {
    if (!IsNormalizedPath(entry)) return "remove path " + entry;
    if (!removeKeys.insert(PathKey(entry)).second) return "duplicate remove " + entry;
    // Runs after the file set is complete, so a remove entry matching any file's key is caught.
    if (fileKeys.count(PathKey(entry)) != 0) return "remove names a file " + entry;
  }
  return "";
}

// On a match the prefix is removed from `text`; on a miss `text` is left unchanged.
bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Reads "<digits><suffix>" that make up the whole of `text`.
bool IsNumberThen(std::string_view text, std::string_view suffix, uint64_t& number) {
  // The size check keeps at least one digit. The 12-digit limit lets stoull neither overflow nor
  // throw.
  if (text.size() <= suffix.size() || text.substr(text.size() - suffix.size()) != suffix) return false;
  const std::string_view digits = text.substr(0, text.size() - suffix.size());
  if (digits.size() > 12 || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  number = std::stoull(std::string(digits));
  return true;
}

// "(<reason>): <path as written>", where the path really fails for that reason.
bool IsReasonAndRawPath(std::string_view text) {
  // Accepts only when validating the quoted path really fails with that same reason, so a message
  // giving the wrong reason for its path is caught.
  for (const char* reason : kPathReasons) {
    std::string_view rest = text;
    if (!TakePrefix(rest, "(") || !TakePrefix(rest, reason) || !TakePrefix(rest, "): ")) continue;
    std::string normalized;
    std::string actual;
    if (!ValidateRelativePath(rest, normalized, &actual) && actual == reason) return true;
  }
  return false;
}

// Empty when `error` is one of the parser's messages, filled in sensibly.
std::string UnknownMessage(const std::string& error) {
  // Messages with nothing variable, matched whole; the last is the one for a non-text remove item,
  // which names no path.
  static const char* const kFixed[] = {
      "manifest bir JSON nesnesi değil",
      "manifest 'format' alanı geçersiz",
      "manifest 'remove' bir dizi değil",
      "manifestte 'files' dizisi yok",
      "manifest 'remove' içinde geçersiz yol (): ?",
  };
  for (const char* fixed : kFixed)
    if (error == fixed) return "";
  std::string_view rest = error;
  uint64_t number = 0;
  // JSON errors must end in a parenthesized position, as in the rejected rows.
  if (TakePrefix(rest, "manifest JSON hatası: "))
    return rest.find(" (konum ") != std::string_view::npos && rest.back() == ')' ? "" : "JSON tail";
  // Saturation caps the reported version at INT32_MAX, so any number from 2 up to it is accepted.
  if (TakePrefix(rest, "manifest biçimi ("))
    return IsNumberThen(rest, ") bu launcher'dan yeni; launcher güncellenmeli", number) && number >= 2 &&
                   number <= INT32_MAX
               ? ""
               : "format number";
  if (TakePrefix(rest, "manifest launch.exe geçersiz ")) return IsReasonAndRawPath(rest) ? "" : "exe tail";
  // The workingDir message gives only the reason, not the path, so it is matched against each
  // reason exactly.
  if (TakePrefix(rest, "manifest launch.workingDir geçersiz (")) {
    for (const char* reason : kPathReasons)
      if (rest == std::string(reason) + ")") return "";
    return "workingDir reason";
  }
  if (TakePrefix(rest, "manifest 'remove' içinde geçersiz yol ")) return IsReasonAndRawPath(rest) ? "" : "remove tail";
  if (TakePrefix(rest, "manifest files[")) {
    if (IsNumberThen(rest, "] nesne değil", number)) return "";
    if (IsNumberThen(rest, "]: path / size / sha256 eksik ya da yanlış türde", number)) return "";
    return "files index message";
  }
  if (TakePrefix(rest, "manifestte geçersiz yol ")) return IsReasonAndRawPath(rest) ? "" : "path tail";
  // These four messages end in a normalized path that must pass IsNormalizedPath; `rest` is reset
  // to the whole message before each prefix is tried.
  for (const char* prefix :
       {"manifestte negatif boyut: ", "manifestte geçersiz sha256: ", "manifestte aynı dosya iki kez var: ",
        "manifestte aynı yol hem 'files' hem 'remove' içinde: "}) {
    rest = error;
    if (TakePrefix(rest, prefix)) return IsNormalizedPath(std::string(rest)) ? "" : "normalized tail";
  }
  return "unknown message";
}

TEST(ManifestTest, RandomVariationsEitherKeepEveryPromiseOrFailWithAKnownMessage) {
  // A fixed seed, so a failing round reproduces from its number.
  Random rng(20240501);
  int accepted = 0;
  int rejected = 0;
  std::set<std::string> messageKinds;
  for (int round = 0; round < 4000; ++round) {
    // Half the rounds are gentle (hostility 10), so enough documents survive to have their models
    // checked.
    rng.hostility = rng.Percent(50) ? 100 : 10;
    std::string document = RandomDocument(rng);
    if (rng.Spoil(30)) Damage(rng, document);

    Manifest target = Sentinel();
    std::string error;
    // The copy has exactly the document's size, so ASan sees any read past its end.
    const std::vector<char> bytes(document.begin(), document.end());
    if (ParseManifest(bytes.data(), bytes.size(), target, error)) {
      ++accepted;
      const std::string broken = BrokenPromise(target);
      EXPECT_EQ(broken, "") << "round " << round << ", document:\n" << document;
    } else {
      ++rejected;
      // The first 20 bytes stand for the message's kind; the count of distinct kinds shows how
      // many different rejections were reached.
      messageKinds.insert(error.substr(0, 20));
      EXPECT_EQ(UnknownMessage(error), "") << "round " << round << ", message: " << error << "\ndocument:\n"
                                           << document;
      // A rejected document must leave the target exactly as the Sentinel.
      EXPECT_EQ(Describe(target), Describe(Sentinel())) << "round " << round;
    }
  }
  // The generator is only useful while it reaches both outcomes and many messages.
  EXPECT_GT(accepted, 400);
  EXPECT_GT(rejected, 400);
  EXPECT_GT(messageKinds.size(), 10u);
}

// The direct reader against the tree reading over the same random documents,
// with members sometimes given twice: where it reads a document at all it
// must give the tree's model, and ParseManifest must always give exactly what
// the tree reading gives (the model, or the message).
TEST(ManifestTest, DirectReadingGivesTheTreeReadingsResultOrGivesUp) {
  Random rng(20261214);
  int direct = 0;
  int gaveUp = 0;
  for (int round = 0; round < 4000; ++round) {
    rng.hostility = rng.Percent(50) ? 100 : 10;
    std::string document = RandomDocument(rng);
    if (rng.Percent(10)) {
      // A member twice: the tree reading keeps the last value in the first place.
      const size_t open = document.find('{');
      const size_t comma = document.find(",\n", open);
      if (open != std::string::npos && comma != std::string::npos) document += document.substr(open, comma - open);
    }
    if (rng.Spoil(30)) Damage(rng, document);
    const std::vector<char> bytes(document.begin(), document.end());

    Manifest fromTree = Sentinel();
    std::string treeError;
    // The tree reading is the reference: the direct reading, when it accepts, and ParseManifest
    // are both compared with it.
    const bool treeOk = ParseManifestTree(bytes.data(), bytes.size(), fromTree, treeError);
    Manifest fromDirect;
    // A direct reading that accepts must match an accepting tree reading. A give-up counts only
    // when the tree still accepts, which is the case where ParseManifest falls back.
    if (ReadManifestDirect(bytes.data(), bytes.size(), fromDirect)) {
      ++direct;
      EXPECT_TRUE(treeOk) << "round " << round << ": " << treeError << "\ndocument:\n" << document;
      EXPECT_EQ(Describe(fromDirect), Describe(fromTree)) << "round " << round << "\ndocument:\n" << document;
    } else if (treeOk) {
      ++gaveUp;
    }
    Manifest parsed = Sentinel();
    std::string error;
    // ParseManifest must equal the tree reading in result, message and model, including leaving
    // the Sentinel untouched on failure.
    EXPECT_EQ(ParseManifest(bytes.data(), bytes.size(), parsed, error), treeOk) << "round " << round;
    EXPECT_EQ(error, treeError) << "round " << round;
    EXPECT_EQ(Describe(parsed), Describe(fromTree)) << "round " << round;
  }
  // Both paths of ParseManifest must be exercised for the test to mean anything.
  EXPECT_GT(direct, 300);
  EXPECT_GT(gaveUp, 50);
}

// A publisher's manifest, escapes and all, is read without the tree.
TEST(ManifestTest, DirectReadingTakesTheUsualDocument) {
  const std::string document =
      "\xEF\xBB\xBF{\n  \"format\": 1,\n  \"generatedAtUtc\": \"2026-12-14T04:54:33Z\",\n"
      "  \"launch\": {\"exe\": \"Oyun\\\\Duskmere.exe\", \"args\": \"-q \\\"x\\\"\", \"workingDir\": \".\"},\n"
      "  \"deleteExtraneous\": true,\n  \"ignore\": [\"*.log\", \"\", 5],\n  \"remove\": [\"eski/a.dat\", "
      "\"ESKI\\\\A.DAT\"],\n"
      "  \"files\": [\n"
      "    {\"path\": \"data/\\u00f6r/\\u015f.txt\", \"size\": 2601, \"sha256\": \"" +
      std::string(kDigestUpper) +
      "\"},\n"
      "    {\"path\": \"Option.ini\", \"size\": 0, \"sha256\": \"" +
      std::string(kDigest) +
      "\", \"once\": true, \"x\": [1.5, {}]}\n"
      "  ]\n}\n";
  Manifest fromDirect;
  ASSERT_TRUE(ReadManifestDirect(document.data(), document.size(), fromDirect));
  Manifest fromTree;
  std::string error;
  ASSERT_TRUE(ParseManifestTree(document.data(), document.size(), fromTree, error)) << error;
  EXPECT_EQ(Describe(fromDirect), Describe(fromTree));
  EXPECT_EQ(fromDirect.launchExe, "Oyun/Duskmere.exe");
  EXPECT_EQ(fromDirect.launchArgs, "-q \"x\"");
  // The two remove spellings share one key, so only the first is kept.
  ASSERT_EQ(fromDirect.remove.size(), 1u);
  ASSERT_EQ(fromDirect.files.size(), 2u);
  EXPECT_EQ(fromDirect.files[0].path, "data/\xC3\xB6r/\xC5\x9F.txt");
  EXPECT_EQ(fromDirect.files[0].sha256, kDigest);
  EXPECT_TRUE(fromDirect.files[1].once);
}

}  // namespace
}  // namespace dl
