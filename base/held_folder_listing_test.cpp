#include "base/held_folder_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl {
namespace {

// A held folder whose answers follow a script: what each look through the
// handle says, and whether the listing works. It stands for a junction, which
// the test platform cannot make.
class ScriptedFolder : public HeldFolder {
 public:
  struct Look {
    uint32_t code = 0;
    bool isLink = false;
  };
  ScriptedFolder(std::vector<Look> looks, uint32_t listCode) : looks_(std::move(looks)), listCode_(listCode) {}

  uint32_t IsLink(bool& isLink) override {
    const Look look = looks_.at(looksTaken_++);
    if (look.code == 0) isLink = look.isLink;
    return look.code;
  }
  uint32_t List(std::vector<DirectoryEntry>& entries) override {
    ++listings_;
    if (listCode_ != 0) return listCode_;
    entries.push_back({L"oyun.pak", 0x20, 7, 0});
    entries.push_back({L"alt", 0x10, 0, 0});
    return 0;
  }

  int looksTaken() const { return looksTaken_; }
  int listings() const { return listings_; }

 private:
  std::vector<Look> looks_;
  uint32_t listCode_;
  int looksTaken_ = 0;
  int listings_ = 0;
};

TEST(HeldFolderListingTest, AFolderThatIsOrBecomesALinkIsNeverRead) {
  using Look = ScriptedFolder::Look;
  const Look folder{0, false};
  const Look link{0, true};
  struct Case {
    const char* what;
    std::vector<Look> looks;
    uint32_t listCode;
    uint32_t expected;
    int listings;
  };
  const Case cases[] = {
      {"a folder all along", {folder, folder}, 0, 0, 1},
      {"a junction from the start", {link}, 0, 1921, 0},
      {"made a junction while listed", {folder, link}, 0, 1921, 1},
      {"the first look fails", {{5, false}}, 0, 5, 0},
      {"the listing fails", {folder}, 3, 3, 1},
      {"the second look fails", {folder, {6, false}}, 0, 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFolder held(c.looks, c.listCode);
    std::vector<DirectoryEntry> entries{{L"önceki", 0x20, 1, 0}};
    EXPECT_EQ(ListHeldFolder(held, entries), c.expected);
    EXPECT_EQ(held.listings(), c.listings);
    EXPECT_EQ(held.looksTaken(), static_cast<int>(c.looks.size()));
    // What was there stays; what was read appears only from a folder that stayed one.
    ASSERT_EQ(entries.size(), c.expected == 0 ? 3u : 1u);
    EXPECT_EQ(entries[0].name, L"önceki");
  }
}

}  // namespace
}  // namespace dl
