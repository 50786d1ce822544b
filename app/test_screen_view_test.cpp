#include "app/test_screen_view.h"

#include <gtest/gtest.h>

#include "base/paths.h"
#include "base/unicode.h"

namespace dl {
namespace {

TEST(TestScreenViewTest, EachKindSetsItsStateAndTheButtons) {
  struct Row {
    int32_t percent, kind;
    WindowState state;
    double progress;
    bool start, repair;
    const char* line;
    const char* detail;
  };
  const Row rows[] = {
      {40, 0, WindowState::Busy, 0.40, false, false, "Deneme: ilerleme %40 tür 0 (START pasif)",
       "136 / 340 dosya · 572,2 MB / 1,4 GB · 11,4 MB/sn · 1 dk 16 sn kaldı"},
      {150, 1, WindowState::Busy, 1.0, false, false, "Deneme: ilerleme %150 tür 1 (START pasif)",
       "340 / 340 dosya denetlendi · 1,4 GB / 1,4 GB · 11,4 MB/sn"},
      {100, 2, WindowState::Ready, 1.0, true, true, "Deneme: ilerleme %100 tür 2 (START etkin)", ""},
      {-5, 2, WindowState::Ready, 0.0, true, true, "Deneme: ilerleme %-5 tür 2 (START etkin)", ""},
      {70, 9, WindowState::Failed, 0.0, false, true, "Deneme: ilerleme %70 tür 9 (START pasif)", ""},
  };
  for (const Row& row : rows) {
    ViewState view;
    view.detail = L"eski";
    const std::wstring line = ApplyTestProgress(view, row.percent, row.kind);
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ToUtf8(line), row.line);
    EXPECT_EQ(view.state, row.state);
    EXPECT_DOUBLE_EQ(view.progress, row.progress);
    EXPECT_EQ(view.startEnabled, row.start);
    EXPECT_EQ(view.repairEnabled, row.repair);
    EXPECT_EQ(ToUtf8(view.detail), row.detail);
  }
}

TEST(TestScreenViewTest, DumpNamesHaveAtLeastTwoDigits) {
  EXPECT_EQ(FileNamePart(TestDumpPath(L"dokum", 7)), L"ekran_07.png");
  EXPECT_EQ(FileNamePart(TestDumpPath(L"dokum", 123)), L"ekran_123.png");
}

}  // namespace
}  // namespace dl
