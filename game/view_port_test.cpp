/*
 * Table test of WriteFirstInstallViewPort. Each row sets up a temporary root with or without
 * Option.ini and says whether a write is expected when a display exists. Expectations are combined
 * with what PrimaryScreenSize reports on this machine, so on Linux, where it reports no display,
 * every row expects no write.
 */
#include "game/view_port.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/files.h"
#include "game/profile_file.h"
#include "tests/support/temp_folder.h"

namespace dl {
namespace {

TEST(ViewPortTest, OnlyAFreshFileWithoutASizeGetsTheScreenSize) {
  int32_t screenWidth = 0, screenHeight = 0;
  // The real screen size, to compare with what was written.
  const bool display = PrimaryScreenSize(screenWidth, screenHeight);
  struct Row {
    const char* name;
    const char* content;  // null: no Option.ini
    bool existedBefore;
    bool written;  // with a display
  };
  const std::vector<Row> rows = {
      {"fresh, no size", "[ViewPort]\r\nWidth=0\r\nHeight=0\r\n", false, true},
      {"fresh, half a size", "[ViewPort]\r\nWidth=1024\r\nHeight=0\r\n", false, true},
      {"fresh, sized", "[ViewPort]\r\nWidth=1024\r\nHeight=768\r\n", false, false},
      {"there before", "[ViewPort]\r\nWidth=0\r\nHeight=0\r\n", true, false},
      {"not brought", nullptr, false, false},
  };
  for (const Row& row : rows) {
    TempFolder root;
    if (row.content != nullptr) {
      ASSERT_TRUE(WriteFileAtomic(OptionIniPath(root.path()), row.content, strlen(row.content)));
    }
    int32_t width = 0, height = 0;
    const bool written = WriteFirstInstallViewPort(root.path(), row.existedBefore, width, height);
    // A row writes only when it expects to and a display exists.
    EXPECT_EQ(written, row.written && display) << row.name;
    if (written) {
      EXPECT_EQ(ReadProfileInt(OptionIniPath(root.path()), L"ViewPort", L"Width", 0), screenWidth) << row.name;
      EXPECT_EQ(ReadProfileInt(OptionIniPath(root.path()), L"ViewPort", L"Height", 0), screenHeight) << row.name;
      EXPECT_EQ(width, screenWidth);
    }
    // The file is never created when the run did not bring it.
    if (row.content == nullptr) {
      EXPECT_FALSE(StatFile(OptionIniPath(root.path())).exists) << "never created";
    }
  }
}

}  // namespace
}  // namespace dl
