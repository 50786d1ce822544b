/*
 * Tests the platform-neutral parts of the preview. It checks which sample view each state name
 * gives and when news samples are added. It also checks how a button is found by its section name.
 * Each check is a plain value comparison, so no drawing or GDI+ is needed.
 */
#include "ui/preview.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace dl {
namespace {

// Empty and "hazir" give the same Ready view. The match is exact, so "HAZIR" falls through to the
// empty Busy view, just like an unknown name. Of the named states, only "hata" has no detail line.
TEST(PreviewView, SampleStatesByExactName) {
  const struct {
    const wchar_t* name;
    WindowState state;
    bool start, repair;
    double progress;
    bool hasStatus, hasDetail;
  } cases[] = {
      {L"", WindowState::Ready, true, true, 1.0, true, true},
      {L"hazir", WindowState::Ready, true, true, 1.0, true, true},
      {L"tariyor", WindowState::Busy, false, false, 0.37, true, true},
      {L"indiriliyor", WindowState::Busy, false, false, 0.62, true, true},
      {L"hata", WindowState::Failed, false, true, 0, true, false},
      {L"cevrimdisi", WindowState::Failed, false, true, 0, true, true},
      {L"HAZIR", WindowState::Busy, false, false, 0, false, false},
      {L"bilinmeyen", WindowState::Busy, false, false, 0, false, false},
  };
  for (const auto& c : cases) {
    const ViewState view = PreviewView(c.name, false);
    // Each wide character is narrowed by truncation, which is enough for these ASCII names; the
    // result only labels failure messages.
    const std::string name(c.name, c.name + std::wcslen(c.name));
    EXPECT_EQ(view.state, c.state) << name;
    EXPECT_EQ(view.startEnabled, c.start) << name;
    EXPECT_EQ(view.repairEnabled, c.repair) << name;
    EXPECT_DOUBLE_EQ(view.progress, c.progress) << name;
    EXPECT_EQ(!view.status.empty(), c.hasStatus) << name;
    EXPECT_EQ(!view.detail.empty(), c.hasDetail) << name;
    EXPECT_TRUE(view.news.empty()) << name;
    EXPECT_EQ(view.hoverButton, -1) << name;
    EXPECT_EQ(view.pressedButton, -1) << name;
    EXPECT_EQ(view.hoverNews, -1) << name;
  }
  EXPECT_EQ(PreviewView(L"hazir", false).status, L"Oyun g\u00fcncel; b\u00fct\u00fcn dosyalar do\u011fru.");
  EXPECT_EQ(PreviewView(L"indiriliyor", false).detail,
            L"212 / 340 dosya \u00b7 514,6 MB / 830,0 MB \u00b7 11,4 MB/sn \u00b7 28 sn kald\u0131");
}

// With `withNews` the view gets two samples: the first has no URL, so it is drawn as plain text,
// and the second is a link.
TEST(PreviewView, NewsSamplesOnlyWhenThePanelIsOn) {
  const ViewState view = PreviewView(L"tariyor", true);
  ASSERT_EQ(view.news.size(), 2u);
  EXPECT_EQ(view.news[0].title, L"Sunucu bak\u0131m\u0131 per\u015fembe 10:00'da.");
  EXPECT_TRUE(view.news[0].url.empty());
  EXPECT_EQ(view.news[1].title, L"Yeni etkinlik takvimi");
  EXPECT_EQ(view.news[1].url.rfind(L"https://", 0), 0u);
}

// "BTNSTART" and "btnStart" both match "btnstart", and the later index 2 wins. An empty name
// matches nothing even though no section is empty.
TEST(FindButtonBySection, LastMatchWithoutRegardToAsciiCase) {
  Theme theme;
  for (const char* name : {"BTNSTART", "BTNRETRY", "btnStart", "BTNEXIT"}) {
    ThemeButton button;
    button.section = name;
    theme.buttons.push_back(button);
  }
  EXPECT_EQ(FindButtonBySection(theme, "btnstart"), 2);
  EXPECT_EQ(FindButtonBySection(theme, "BtnRetry"), 1);
  EXPECT_EQ(FindButtonBySection(theme, "BTNX"), -1);
  EXPECT_EQ(FindButtonBySection(theme, ""), -1);
}

}  // namespace
}  // namespace dl
