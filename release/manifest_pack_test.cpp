// The optional "packs" list and the files' "pack" references: a reference is
// kept only when it lies inside a usable pack without overlapping another
// member; anything else sends its files loose and never refuses a manifest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/manifest.h"
#include "release/manifest_direct.h"

namespace dl {
namespace {

// Checks which file-to-pack references survive parsing. Each row builds three files of 10, 20 and
// 30 bytes with chosen "packs" and "pack" values, then compares each file's pack index (-1 when
// loose) and the dropped-reference count from ParseManifest against the row. The tree reading must
// agree on index, offset and count. A bad reference, bad pack entry or overlap only sends files
// loose and is counted; the document is still accepted. A last case has ReadManifestDirect read
// the usual form itself.
constexpr char kDigest[] = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Three files of 10, 20 and 30 bytes; `refs` holds each one's "pack" value
// (empty: none).
std::string Document(const std::string& packs, const std::vector<std::string>& refs) {
  // "packs" goes before "files" when given; an empty `packs` omits it, so any reference then
  // points past an empty list.
  std::string text = "{" + (packs.empty() ? std::string() : "\"packs\":" + packs + ",") + "\"files\":[";
  const char* const paths[] = {"a/bir.cfg", "a/iki.png", "b/uc.lua"};
  const int sizes[] = {10, 20, 30};
  // `refs` must hold three items, one per file; an empty item writes no "pack" member for that
  // file.
  for (size_t i = 0; i < 3; ++i) {
    text += std::string(i > 0 ? "," : "") + "{\"path\":\"" + paths[i] + "\",\"size\":" + std::to_string(sizes[i]) +
            ",\"sha256\":\"" + kDigest + "\"" + (refs[i].empty() ? "" : ",\"pack\":" + refs[i]) + "}";
  }
  return text + "]}";
}

// Only well-formed references come from here; rows needing fractions, texts or numbers beyond long
// long write their JSON by hand.
std::string Ref(int index, long long offset) {
  return "{\"index\":" + std::to_string(index) + ",\"offset\":" + std::to_string(offset) + "}";
}

TEST(ManifestPackTest, ReferencesAreKeptOnlyWhenTheyFitTheirPack) {
  // Pack 0 holds 60 bytes, exactly the three files end to end (offsets 0, 10 and 30, ending at
  // 30+30=60), and pack 1 holds 30, exactly the third file.
  const std::string good = R"([{"path":"packs/0a1b.dlpak","size":60},{"path":"packs/ffee.dlpak","size":30}])";
  const struct {
    const char* name;
    std::string packs;
    std::vector<std::string> refs;
    std::vector<int> expectPack;  // per file, -1 loose
    // In "overlap drops the whole pack" both members of pack 0 go loose and are counted, giving 2,
    // while the file in pack 1 keeps its reference.
    uint32_t dropped;
  } rows[] = {
      {"no packs at all", "", {"", "", ""}, {-1, -1, -1}, 0},
      {"packed end to end", good, {Ref(0, 0), Ref(0, 10), Ref(0, 30)}, {0, 0, 0}, 0},
      {"two packs, one loose", good, {Ref(0, 50), "", Ref(1, 0)}, {0, -1, 1}, 0},
      {"unknown members ignored", good, {R"({"offset":0,"index":0,"x":[1]})", "", ""}, {0, -1, -1}, 0},
      {"past the pack's end", good, {Ref(0, 51), Ref(0, 0), ""}, {-1, 0, -1}, 1},
      {"index past the list", good, {Ref(2, 0), "", ""}, {-1, -1, -1}, 1},
      {"negative index", good, {Ref(-1, 0), "", ""}, {-1, -1, -1}, 1},
      {"huge index", good, {R"({"index":4294967296,"offset":0})", "", ""}, {-1, -1, -1}, 1},
      {"negative offset", good, {Ref(0, -10), "", ""}, {-1, -1, -1}, 1},
      {"offset that wraps", good, {R"({"index":0,"offset":9223372036854775800})", "", ""}, {-1, -1, -1}, 1},
      {"member filling its pack", good, {"", "", Ref(1, 0)}, {-1, -1, 1}, 0},
      {"member larger than its pack", R"([{"path":"packs/a.dlpak","size":20}])", {"", "", Ref(0, 0)}, {-1, -1, -1}, 1},
      {"overlap drops the whole pack", good, {Ref(0, 0), Ref(0, 5), Ref(1, 0)}, {-1, -1, 1}, 2},
      {"fractional offset", good, {R"({"index":0,"offset":1.5})", "", ""}, {-1, -1, -1}, 1},
      {"offset as text", good, {R"({"index":0,"offset":"0"})", "", ""}, {-1, -1, -1}, 1},
      {"reference not an object", good, {"0", "null", ""}, {-1, -1, -1}, 2},
      {"reference without offset", good, {R"({"index":0})", "", ""}, {-1, -1, -1}, 1},
      {"packs not a list", R"({"path":"packs/a.dlpak","size":60})", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"a bad entry keeps the others' indexes",
       R"([5,{"path":"packs/b.dlpak","size":60}])",
       {Ref(0, 0), Ref(1, 0), ""},
       {-1, 1, -1},
       1},
      {"pack path climbing out", R"([{"path":"../x.dlpak","size":60}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"pack path with a query", R"([{"path":"packs/a.dlpak?x=1","size":60}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"pack path with a scheme", R"([{"path":"http://x/a","size":60}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"absolute pack path", R"([{"path":"/packs/a.dlpak","size":60}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"pack path with a space", R"([{"path":"packs/a b.dlpak","size":60}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"pack path not normal", R"([{"path":"packs//a.dlpak","size":60}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"empty pack", R"([{"path":"packs/a.dlpak","size":0}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"pack size as text", R"([{"path":"packs/a.dlpak","size":"60"}])", {Ref(0, 0), "", ""}, {-1, -1, -1}, 1},
      {"a pack past 4 GiB",
       R"([{"path":"packs/a.dlpak","size":6442450944}])",
       {R"({"index":0,"offset":5368709120})", "", ""},
       {0, -1, -1},
       0},
      {"one pack named twice",
       R"([{"path":"packs/a.dlpak","size":60},{"path":"packs/a.dlpak","size":60}])",
       {Ref(0, 0), Ref(1, 10), ""},
       {0, -1, -1},
       1},
  };
  // ParseManifest is checked against the row, then ParseManifestTree must match it on pack and
  // offset for every file, so the two readings are compared even on values the table does not
  // spell out.
  for (const auto& row : rows) {
    const std::string text = Document(row.packs, row.refs);
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ParseManifest(text.data(), text.size(), manifest, error)) << row.name << ": " << error;
    ASSERT_EQ(manifest.files.size(), 3u) << row.name;
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(manifest.files[i].pack, row.expectPack[i]) << row.name << " file " << i;
    EXPECT_EQ(manifest.droppedPackReferences, row.dropped) << row.name;
    Manifest fromTree;
    ASSERT_TRUE(ParseManifestTree(text.data(), text.size(), fromTree, error)) << row.name << ": " << error;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(fromTree.files[i].pack, manifest.files[i].pack) << row.name << " file " << i;
      EXPECT_EQ(fromTree.files[i].packOffset, manifest.files[i].packOffset) << row.name << " file " << i;
    }
    EXPECT_EQ(fromTree.droppedPackReferences, row.dropped) << row.name;
  }
}

// A publisher's document is read without falling back to the tree, with the
// offsets and the pack list as written.
TEST(ManifestPackTest, ThePublishersFormIsReadDirectly) {
  // The same layout as the "packed end to end" row, but here the direct reading alone must accept
  // it and keep the pack's path and size as written.
  const std::string text = Document(R"([{"path":"packs/0a1b.dlpak","size":60}])", {Ref(0, 0), Ref(0, 10), Ref(0, 30)});
  Manifest manifest;
  ASSERT_TRUE(ReadManifestDirect(text.data(), text.size(), manifest));
  ASSERT_EQ(manifest.packs.size(), 1u);
  EXPECT_EQ(manifest.packs[0].path, "packs/0a1b.dlpak");
  EXPECT_EQ(manifest.packs[0].size, 60);
  // The third file follows 10 and 20 bytes, so its offset is 30.
  EXPECT_EQ(manifest.files[2].packOffset, 30);
}

}  // namespace
}  // namespace dl
