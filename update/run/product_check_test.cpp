/*
 * Covers the product guard at three levels. ProductMismatch is checked against a table of manifest
 * and launcher settings. ParseManifest is checked for reading "product" and "channel" and treating
 * a value of another JSON type as absent. A whole sync run through the SyncRunTest fixture shows
 * that a release for another channel is refused before any file is written or the manifest is
 * stored, and that the matching release is then taken.
 */
#include "update/run/product_check.h"

#include <gtest/gtest.h>

#include "base/unicode.h"
#include "update/run/sync_manifest.h"
#include "update/sync_run_test_fixture.h"

namespace dl {
namespace {

// Only product and channel are set; every other field keeps the Manifest default, which is enough
// for ProductMismatch.
Manifest For(const char* product, const char* channel) {
  Manifest manifest;
  manifest.product = product;
  manifest.channel = channel;
  return manifest;
}

TEST(ProductCheckTest, ALauncherForAProductTakesOnlyItsOwnReleases) {
  struct Row {
    const char* name;
    Manifest manifest;
    const char* launcherProduct;
    const char* launcherChannel;
    const char* status;
  } const rows[] = {
      {"a launcher for no product takes anything", For("baska", "test"), "", "", ""},
      {"the same product", For("tarnhollow", ""), "tarnhollow", "", ""},
      {"the same product and channel", For("tarnhollow", "test"), "tarnhollow", "test", ""},
      {"another product", For("baska", ""), "tarnhollow", "",
       "BAŞKA ÜRÜN: sunucudaki manifest (\"baska\") bu launcher'ın (\"tarnhollow\") değil"},
      {"another channel", For("tarnhollow", "test"), "tarnhollow", "canli",
       "BAŞKA ÜRÜN: sunucudaki manifest (\"tarnhollow\", kanal \"test\") bu launcher'ın (\"tarnhollow\", kanal "
       "\"canli\") değil"},
      {"a channel release for a launcher of none", For("tarnhollow", "test"), "tarnhollow", "",
       "BAŞKA ÜRÜN: sunucudaki manifest (\"tarnhollow\", kanal \"test\") bu launcher'ın (\"tarnhollow\") değil"},
      {"no product named", For("", ""), "tarnhollow", "",
       "BAŞKA ÜRÜN: sunucudaki manifest (ürün adı yok) bu launcher'ın (\"tarnhollow\") değil"},
      {"letter case counts", For("TarnHollow", ""), "tarnhollow", "",
       "BAŞKA ÜRÜN: sunucudaki manifest (\"TarnHollow\") bu launcher'ın (\"tarnhollow\") değil"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ToUtf8(ProductMismatch(row.manifest, row.launcherProduct, row.launcherChannel)), row.status) << row.name;
}

TEST(ProductCheckTest, BothReadersTakeTheKeysAndAnOtherTypeReadsAsNone) {
  struct Row {
    const char* members;
    const char* product;
    const char* channel;
  } const rows[] = {
      {"", "", ""},
      {"\"product\": \"tarnhollow\", \"channel\": \"test\", ", "tarnhollow", "test"},
      {"\"product\": 7, \"channel\": [\"test\"], ", "", ""},
  };
  for (const Row& row : rows) {
    // Each row's members are placed between "format" and an empty "files" list, so only product
    // and channel differ between rows. The number 7 and the array both read back as empty strings.
    const std::string text = std::string("{\"format\": 1, ") + row.members + "\"files\": []}";
    Manifest manifest;
    std::string error;
    ASSERT_TRUE(ParseManifest(text.data(), text.size(), manifest, error)) << error;
    EXPECT_EQ(manifest.product, row.product) << text;
    EXPECT_EQ(manifest.channel, row.channel) << text;
  }
}

TEST_F(SyncRunTest, AReleaseForAnotherProductOrChannelIsRefused) {
  Release("a.txt", "a");
  // The launcher is set to channel "canli" while the first published release names "test", so only
  // the channel differs.
  options_.productName = "tarnhollow";
  options_.productChannel = "canli";
  Publish("\"launch\": {\"exe\": \"\"}, \"product\": \"tarnhollow\", \"channel\": \"test\", ");
  const SyncResult refused = Run();
  // A refusal leaves the run Offline with refusal Product and the fixed user message. Nothing is
  // installed and the manifest file is not stored, so a later run does not see the refused release
  // as accepted.
  EXPECT_EQ(refused.outcome, SyncOutcome::Offline);
  EXPECT_EQ(refused.refusal, ManifestRefusal::Product);
  EXPECT_EQ(ToUtf8(refused.message), "Sunucudaki sürüm bu oyunun ya da kanalın değil; güncelleme uygulanmadı.");
  EXPECT_FALSE(Exists("a.txt"));
  EXPECT_FALSE(StatFile(StoredManifestPath(options_.dataDir)).exists);

  // The same setup with a matching channel then succeeds, which shows the earlier refusal leaves
  // nothing behind that blocks a good release.
  Publish("\"launch\": {\"exe\": \"\"}, \"product\": \"tarnhollow\", \"channel\": \"canli\", ");
  const SyncResult taken = Run();
  EXPECT_EQ(taken.outcome, SyncOutcome::Ok) << ToUtf8(taken.message);
  EXPECT_EQ(Read("a.txt"), "a");
}

}  // namespace
}  // namespace dl
