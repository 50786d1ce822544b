// A file entry's optional "blockIndex": taken when it describes an index,
// otherwise treated as absent; it never refuses a manifest.
#include <gtest/gtest.h>

#include <string>

#include "release/manifest.h"

namespace dl {
namespace {

// Two well-formed digests of 64 lower-case hex characters: the first only lets the file entry pass
// CheckFile, the second is what the rows expect back as the index digest.
constexpr char kDigest[] = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
constexpr char kIndexDigest[] = "5feceb66ffc86f38d952786c6d696c79c2dbc239dd4e91b46729d73a27fb57e9";

// An empty argument leaves "blockIndex" out altogether; any other text is spliced in as the
// member's raw JSON value, so rows can also pass a string or null.
std::string Document(const std::string& blockIndex) {
  return R"({"files":[{"path":"veri/büyük.pak","size":10485760,"sha256":")" + std::string(kDigest) + "\"" +
         (blockIndex.empty() ? "" : ",\"blockIndex\":" + blockIndex) + "}]}";
}

// The size rows bracket AcceptBlockIndex's range of 1 to 256 << 20 = 268435456 bytes: that size is
// taken, zero or one byte more leaves none.
TEST(ManifestBlockIndexTest, TakenWhenItDescribesAnIndexAndIgnoredOtherwise) {
  // The index digest in capitals, given before its size and beside an unknown member, so folding,
  // member order and extra keys are all exercised.
  const std::string upper = "5FECEB66FFC86F38D952786C6D696C79C2DBC239DD4E91B46729D73A27FB57E9";
  const struct {
    const char* name;
    std::string blockIndex;
    int64_t size;
    std::string sha256;
  } rows[] = {
      {"none", "", 0, ""},
      {"an index", R"({"size":4096,"sha256":")" + std::string(kIndexDigest) + "\"}", 4096, kIndexDigest},
      {"upper-case digest", R"({"sha256":")" + upper + R"(","size":24,"z":[1]})", 24, kIndexDigest},
      {"largest size", R"({"size":268435456,"sha256":")" + std::string(kIndexDigest) + "\"}", 268435456, kIndexDigest},
      {"too large", R"({"size":268435457,"sha256":")" + std::string(kIndexDigest) + "\"}", 0, ""},
      {"empty index", R"({"size":0,"sha256":")" + std::string(kIndexDigest) + "\"}", 0, ""},
      {"negative size", R"({"size":-5,"sha256":")" + std::string(kIndexDigest) + "\"}", 0, ""},
      {"size not an integer", R"({"size":1.5,"sha256":")" + std::string(kIndexDigest) + "\"}", 0, ""},
      {"size as text", R"({"size":"4096","sha256":")" + std::string(kIndexDigest) + "\"}", 0, ""},
      {"short digest", R"({"size":4096,"sha256":"5feceb66"})", 0, ""},
      {"no digest", R"({"size":4096})", 0, ""},
      {"not an object", R"("blocks/x.dlblok")", 0, ""},
      {"null", "null", 0, ""},
  };
  for (const auto& row : rows) {
    const std::string text = Document(row.blockIndex);
    Manifest manifest;
    std::string error;
    // Every row must parse: a blockIndex that is not taken only leaves the defaults.
    ASSERT_TRUE(ParseManifest(text.data(), text.size(), manifest, error)) << row.name << ": " << error;
    ASSERT_EQ(manifest.files.size(), 1u) << row.name;
    EXPECT_EQ(manifest.files[0].blockIndexSize, row.size) << row.name;
    EXPECT_EQ(manifest.files[0].blockIndexSha256, row.sha256) << row.name;
  }
}

}  // namespace
}  // namespace dl
