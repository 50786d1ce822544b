// The manifest's optional "mirrors" list: its texts are kept as written (the
// sync run judges them), and nothing in it ever refuses a manifest, in either
// reading of the document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/manifest.h"
#include "release/manifest_direct.h"

namespace dl {
namespace {

// Checks that ParseManifest, ParseManifestTree and ReadManifestDirect keep the same mirror texts
// for each shape of the "mirrors" value. It also checks that a manifest whose "mirrors" key
// repeats still parses, although the direct reading gives up on it. Every document carries one
// valid file, so only the mirrors member varies between rows.
constexpr char kDigest[] = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// An empty `mirrors` leaves the key out entirely, which the "absent" row relies on, while "[]"
// still writes the key with an empty list.
std::string Document(const std::string& mirrors) {
  return std::string(R"({"files":[{"path":"a.pak","size":1,"sha256":")") + kDigest + "\"}]" +
         (mirrors.empty() ? "" : ",\"mirrors\":" + mirrors) + "}";
}

// Brackets each item so that item boundaries show: ["a","b"] gives "[a][b]" while ["ab"] gives
// "[ab]".
std::string Joined(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& item : list) out += "[" + item + "]";
  return out;
}

TEST(ManifestMirrorsTest, TextsAreKeptAndAnythingElseCountsAsNone) {
  std::string many = "[";
  std::string manyKept;
  for (int i = 0; i < 20; ++i) {
    many += (i > 0 ? ",\"" : "\"") + std::string("http://y") + std::to_string(i) + "/\"";
    if (i < static_cast<int>(kMaxManifestMirrors)) manyKept += "[http://y" + std::to_string(i) + "/]";
  }
  many += "]";
  const struct {
    const char* name;
    std::string mirrors;
    std::string kept;
    bool direct;  // the reading without a tree takes it too
  } rows[] = {
      {"absent", "", "", true},
      {"two", R"(["https://a.example/yama/","http://127.0.0.1:81/"])",
       "[https://a.example/yama/][http://127.0.0.1:81/]", true},
      {"kept as written", R"(["ftp://x/"," javascript:1","yama/"])", "[ftp://x/][ javascript:1][yama/]", true},
      {"empty and other types skipped", R"(["",5,null,{"u":"http://x/"},["http://y/"],"http://z/"])", "[http://z/]",
       true},
      {"a text, not a list", R"("https://a.example/")", "", true},
      {"an object", R"({"a":"https://a.example/"})", "", true},
      {"null", "null", "", true},
      {"empty list", "[]", "", true},
      {"more than the cap", many, manyKept, true},
  };
  // Each row is read three ways: both full parsers must accept it and agree, and the direct
  // reading must accept exactly when `direct` says so, giving the same list then.
  for (const auto& row : rows) {
    const std::string text = Document(row.mirrors);
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ParseManifest(text.data(), text.size(), manifest, error)) << row.name << ": " << error;
    EXPECT_EQ(Joined(manifest.mirrors), row.kept) << row.name;
    Manifest tree;
    ASSERT_TRUE(ParseManifestTree(text.data(), text.size(), tree, error)) << row.name << ": " << error;
    EXPECT_EQ(Joined(tree.mirrors), row.kept) << row.name;
    Manifest direct;
    EXPECT_EQ(ReadManifestDirect(text.data(), text.size(), direct), row.direct) << row.name;
    if (row.direct) {
      EXPECT_EQ(Joined(direct.mirrors), row.kept) << row.name;
    }
  }
}

// A repeated key makes the fast reading give up; the document still parses.
TEST(ManifestMirrorsTest, ARepeatedListStillParses) {
  // The list appears both before and after "files". Only a count of one is checked, because the
  // direct reading returns false on the repeated member and ParseManifest answers from the tree
  // reading instead.
  const std::string text = std::string(R"({"mirrors":["http://a/"],"files":[{"path":"a.pak","size":1,"sha256":")") +
                           kDigest + R"("}],"mirrors":["http://b/"]})";
  Manifest manifest;
  std::string error;
  ASSERT_TRUE(ParseManifest(text.data(), text.size(), manifest, error)) << error;
  EXPECT_EQ(manifest.mirrors.size(), 1u);
}

}  // namespace
}  // namespace dl
