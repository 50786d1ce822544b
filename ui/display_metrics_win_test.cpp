#include "ui/display_metrics.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dl {
namespace {

// Values depend on the machine's screen; only their sanity is checked.
TEST(DisplayMetrics, AnswersAreUsableOrSayUnknown) {
  const float screen = ScreenDpiFactor();
  EXPECT_GE(screen, 0.5f);
  EXPECT_LE(screen, 8.0f);
  EXPECT_EQ(WindowDpiFactor(0), 0.0f);
  EXPECT_FALSE(WorkAreaNearWindow(0).known);
  const WorkArea area = WorkAreaNearRect(0, 0, 10, 10);
  if (area.known) {
    EXPECT_GT(area.width, 0);
    EXPECT_GT(area.height, 0);
  }
  // A point on no monitor falls back to the primary one, the monitor of (0, 0).
  const WorkArea nowhere = WorkAreaAtPoint(-1000000, -1000000);
  EXPECT_EQ(nowhere.known, area.known);
  if (area.known) {
    EXPECT_EQ(nowhere.left, area.left);
    EXPECT_EQ(nowhere.top, area.top);
    EXPECT_EQ(nowhere.width, area.width);
    EXPECT_EQ(nowhere.height, area.height);
  }
}

// The tests run again in a wine prefix whose screen has DL_WINE_DPI.
TEST(DisplayMetrics, TheScreenFactorIsTheScreensDpiOver96) {
  const char* dpi = std::getenv("DL_WINE_DPI");
  if (dpi == nullptr || *dpi == 0) GTEST_SKIP() << "the screen's DPI is not known to the test";
  EXPECT_FLOAT_EQ(ScreenDpiFactor(), static_cast<float>(std::atoi(dpi)) / 96.0f);
}

}  // namespace
}  // namespace dl
