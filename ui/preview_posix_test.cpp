/*
 * Checks that a non-Windows build cannot render a preview: RenderPreview returns false and leaves
 * only the GDI+ start-up error text.
 */
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "ui/preview.h"

namespace dl {
namespace {

TEST(RenderPreview, LinuxHasNoDrawingAndSaysSo) {
  TempFolder folder;
  std::wstring error;
  EXPECT_FALSE(RenderPreview(L"", folder.path(), L"hazir", "", folder.Join("p.png"), error));
  EXPECT_EQ(error, L"GDI+ a\u00e7\u0131lamad\u0131");
}

}  // namespace
}  // namespace dl
