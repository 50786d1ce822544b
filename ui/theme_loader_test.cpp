/*
 * Exercises the theme loader and its value readers against a temporary installation folder. Each
 * fixture test writes skins/Theme.ini, sets the fake embedded files it needs and loads the theme
 * with fake pictures. The checks cover which source wins (a file with [LAUNCHER], the embedded
 * text, the built-in text), how numbers are defaulted and clamped, and how progress bar, button,
 * news and text bar sections are read. They also cover which buttons RefreshButtonAvailability
 * hides. The free tests call ReadThemeFloat, ReadFontSpec and MapButtonAction directly on parsed
 * IniFile objects.
 */
#include "ui/theme_loader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "ui/fake_theme_source_test.h"
#include "ui/theme_values.h"

namespace dl {
namespace {

// A root with the theme file at skins/Theme.ini, loaded with fake pictures.
class ThemeLoaderTest : public ::testing::Test {
 protected:
  // The path Load writes to; tests that call LoadTheme directly pass it even when nothing was
  // written there.
  std::wstring ThemePath() const { return folder_.Join("skins/Theme.ini"); }

  // ASSERT_TRUE in a void helper only returns from the helper, so a failed write is reported but
  // the calling test goes on to load.
  void Write(std::string_view relativePath, std::string_view content) {
    const std::wstring path = folder_.Join(relativePath);
    ASSERT_TRUE(WriteFileAtomic(path, content.data(), content.size()));
  }

  // Each call overwrites the same skins/Theme.ini, so a test looping over cases reuses one folder;
  // pictures written earlier stay in place.
  Theme Load(std::string_view themeText) {
    Write("skins/Theme.ini", themeText);
    return LoadTheme(ThemePath(), folder_.path(), FakeSource());
  }

  TempFolder folder_;
  FakeEmbeddedFiles embedded_;
};

// Button section names in theme order, to check both which sections became buttons and their
// order.
std::vector<std::string> Sections(const Theme& theme) {
  std::vector<std::string> names;
  for (const ThemeButton& button : theme.buttons) names.push_back(button.section);
  return names;
}

// Both sources have a [LAUNCHER] section, so every value and the only button must come from the
// file.
TEST_F(ThemeLoaderTest, FileWithLauncherSectionWinsOverEmbeddedText) {
  FakeEmbedded()["Theme.ini"] = "[LAUNCHER]\nWindowSizeX=1000\n[BTNEMBEDDED]\n";
  const Theme theme = Load("[LAUNCHER]\nWindowSizeX=900\nTitle=Dosya\n[BTNFILE]\n");
  EXPECT_EQ(theme.width, 900);
  EXPECT_EQ(theme.title, L"Dosya");
  EXPECT_EQ(Sections(theme), std::vector<std::string>{"BTNFILE"});
}

// [launcherx] is not a [LAUNCHER] section, so the file is dropped as a whole: neither its width
// nor its BTNFILE button survives.
TEST_F(ThemeLoaderTest, FileWithoutLauncherSectionGivesWayToEmbeddedTextEntirely) {
  FakeEmbedded()["Theme.ini"] = "[LAUNCHER]\nWindowSizeX=1000\n[BTNEMBEDDED]\n";
  const Theme theme = Load("[launcherx]\nWindowSizeX=900\n[BTNFILE]\nX=5\n");
  EXPECT_EQ(theme.width, 1000);
  // Nothing of the rejected file is mixed into the embedded theme.
  EXPECT_EQ(Sections(theme), std::vector<std::string>{"BTNEMBEDDED"});
}

// The folder in this path does not exist; the embedded text has no [PROGRESSBAR] section, so no
// bar is set up.
TEST_F(ThemeLoaderTest, MissingFileUsesEmbeddedText) {
  FakeEmbedded()["Theme.ini"] = "[LAUNCHER]\nWindowSizeX=1000\n";
  const Theme theme = LoadTheme(folder_.Join("yok/Theme.ini"), folder_.path(), FakeSource());
  EXPECT_EQ(theme.width, 1000);
  EXPECT_FALSE(theme.hasProgressBar);
}

// An empty embedded Theme.ini falls through to the built-in text, whose window size, bar fonts and
// five buttons are pinned here; it produces no warnings.
TEST_F(ThemeLoaderTest, WithoutFileAndEmbeddedTextTheBuiltInThemeIsComplete) {
  FakeEmbedded()["Theme.ini"] = "";  // present but empty counts as missing
  const Theme theme = LoadTheme(ThemePath(), folder_.path(), FakeSource());
  EXPECT_EQ(theme.width, 720);
  EXPECT_EQ(theme.height, 420);
  EXPECT_EQ(theme.title, L"Tarnhollow");
  EXPECT_TRUE(theme.hasProgressBar);
  EXPECT_TRUE(theme.showPercent);
  EXPECT_EQ(theme.progressRect.cx, 640);
  EXPECT_EQ(theme.progressRect.cy, 18);
  EXPECT_TRUE(theme.statusBar.present);
  EXPECT_FLOAT_EQ(theme.statusBar.font.size, 10.0f);
  EXPECT_TRUE(theme.statusBar.font.bold);
  EXPECT_FLOAT_EQ(theme.detailBar.font.size, 8.5f);
  EXPECT_EQ(theme.detailBar.font.color, 0xFFBEBEC8u);
  EXPECT_EQ(theme.detailBar.font.align, 2);
  EXPECT_EQ(Sections(theme), (std::vector<std::string>{"BTNSTART", "BTNRETRY", "BTNREPAIR", "BTNMINIMIZE", "BTNEXIT"}));
  // Captions and actions are compared by index, so both arrays must keep the order checked by
  // Sections above.
  const std::vector<std::wstring> captions = {L"BA\u015ELAT", L"YEN\u0130DEN DENE", L"ONAR", L"\u2014", L"\u2715"};
  const ButtonAction actions[] = {ButtonAction::Start, ButtonAction::Retry, ButtonAction::Repair,
                                  ButtonAction::Minimize, ButtonAction::Exit};
  for (size_t i = 0; i < captions.size(); ++i) {
    EXPECT_EQ(theme.buttons[i].caption, captions[i]) << i;
    EXPECT_EQ(theme.buttons[i].action, actions[i]) << i;
  }
  // The minimize button's own width, 32, differs from the 120 a button without pictures gets by
  // default.
  EXPECT_EQ(theme.buttons[3].cx, 32);
  EXPECT_TRUE(theme.warnings.empty());
}

// One number of a loaded theme per row: the text, where to look, the value.
struct NumberCase {
  const char* text;
  // Returns the checked field as double so int, float and colour fields share one table.
  std::function<double(const Theme&)> get;
  double expected;
};

// Rows pin each range: width 200..4000 (default 800), height 150..3000 (default 600), scale
// 0.25..4 (default 1), font size 5..72, colour channels 0..255, news back alpha 0..255 (default
// 110). Text after a number is ignored ("1024px", "0.8x"), and a comma or leading comma works as
// the decimal mark.
TEST_F(ThemeLoaderTest, NumbersAreDefaultedAndClamped) {
  const auto width = [](const Theme& t) { return t.width; };
  const auto height = [](const Theme& t) { return t.height; };
  const auto scale = [](const Theme& t) { return t.scale; };
  const auto statusSize = [](const Theme& t) { return t.statusBar.font.size; };
  const auto statusColor = [](const Theme& t) { return t.statusBar.font.color; };
  const auto newsAlpha = [](const Theme& t) { return t.newsBackAlpha; };
  // Colour rows: R=300 clamps to FF, G=-4 to 00, B=16 is 10, alpha defaults to FF, giving
  // 0xFFFF0010; FontColorA=128 alone puts 0x80 over the default channels. The 0.8f row is written
  // as a float so it equals a float value widened to double.
  const NumberCase cases[] = {
      {"[LAUNCHER]\nWindowSizeX=50\n", width, 200},
      {"[LAUNCHER]\nWindowSizeX=99999\n", width, 4000},
      {"[LAUNCHER]\nWindowSizeX=abc\n", width, 800},
      {"[LAUNCHER]\nWindowSizeX=1024px\n", width, 1024},
      {"[LAUNCHER]\nWindowSizeY=10\n", height, 150},
      {"[LAUNCHER]\nWindowSizeY=5000\n", height, 3000},
      {"[LAUNCHER]\n", height, 600},
      {"[LAUNCHER]\nScale=0,5\n", scale, 0.5},
      {"[LAUNCHER]\nScale=9\n", scale, 4.0},
      {"[LAUNCHER]\nScale=0.1\n", scale, 0.25},
      {"[LAUNCHER]\nScale=0.8x\n", scale, 0.8f},
      {"[LAUNCHER]\nScale=,75\n", scale, 0.75},
      {"[LAUNCHER]\nScale=kocaman\n", scale, 1.0},
      {"[LAUNCHER]\n[STATUSBAR]\nFontSize=100\n", statusSize, 72},
      {"[LAUNCHER]\n[STATUSBAR]\nFontSize=1\n", statusSize, 5},
      {"[LAUNCHER]\n[STATUSBAR]\nFontSize=11,5\n", statusSize, 11.5},
      {"[LAUNCHER]\n[STATUSBAR]\nFontColorR=300\nFontColorG=-4\nFontColorB=16\n", statusColor, 0xFFFF0010u},
      {"[LAUNCHER]\n[STATUSBAR]\nFontColorA=128\n", statusColor, 0x80EBE1C8u},
      {"[LAUNCHER]\n[NEWS]\nENABLED=1\nBackAlpha=999\n", newsAlpha, 255},
      {"[LAUNCHER]\n[NEWS]\nENABLED=1\nBackAlpha=-1\n", newsAlpha, 0},
      {"[LAUNCHER]\n[NEWS]\nENABLED=1\n", newsAlpha, 110},
  };
  // The row's text is streamed on failure to name the row.
  for (const NumberCase& c : cases) {
    const Theme theme = Load(c.text);
    EXPECT_DOUBLE_EQ(c.get(theme), c.expected) << c.text;
  }
}

// A theme with only [LAUNCHER] gets no bars, no percentage and no buttons, while escMinimizes
// stays true.
TEST_F(ThemeLoaderTest, ThemeWithoutProgressBarSectionHasNoBarAndNoPercentage) {
  const Theme theme = Load("[LAUNCHER]\nTitle=x\n");
  EXPECT_FALSE(theme.hasProgressBar);
  EXPECT_FALSE(theme.showPercent);
  EXPECT_FALSE(theme.progressText);
  EXPECT_FALSE(theme.statusBar.present);
  EXPECT_TRUE(theme.buttons.empty());
  EXPECT_TRUE(theme.escMinimizes);
}

// BMP1 (500x20) sizes the bar at X=10, Y=20. The fill rectangle starts at FILLX=14 with the bar's
// Y and size, while the fill picture keeps its own width of 480. The text rectangle uses the bar's
// X and width with TEXTY. Backslash and forward slash both work in picture paths.
TEST_F(ThemeLoaderTest, ProgressBarTakesItsSizeFromTheTrackPicture) {
  Write("Launcher/bos.png", FakePicture(500, 20));
  Write("Launcher/dolu.png", FakePicture(480, 12));
  const Theme theme = Load(
      "[LAUNCHER]\n[PROGRESSBAR]\nX=10\nY=20\nBMP1=Launcher\\bos.png\nBMP2=Launcher/dolu.png\n"
      "FILLX=14\nTEXT=1\nTEXTY=5\nAlign=right\nFontColorR=10\n");
  ASSERT_TRUE(theme.hasProgressBar);
  EXPECT_EQ(theme.progressRect.x, 10);
  EXPECT_EQ(theme.progressRect.cx, 500);
  EXPECT_EQ(theme.progressRect.cy, 20);
  EXPECT_EQ(theme.progressFill.width(), 480);
  EXPECT_EQ(theme.progressFillRect.x, 14);
  EXPECT_EQ(theme.progressFillRect.y, 20);
  EXPECT_EQ(theme.progressFillRect.cx, 500);
  EXPECT_EQ(theme.progressFillRect.cy, 20);
  EXPECT_TRUE(theme.progressText);
  EXPECT_EQ(theme.progressTextRect.x, 10);
  EXPECT_EQ(theme.progressTextRect.y, 5);
  EXPECT_EQ(theme.progressTextRect.cx, 500);
  // Bold white by default, always centred.
  EXPECT_EQ(theme.progressFont.align, 1);
  EXPECT_TRUE(theme.progressFont.bold);
  // FontColorR=10 replaces only red in the white default, and Align=right has no effect on the
  // progress font.
  EXPECT_EQ(theme.progressFont.color, 0xFF0AFFFFu);
  EXPECT_TRUE(theme.warnings.empty()) << ToUtf8(theme.warnings);
}

// The missing BMP1 leaves the 300x16 default and adds one warning line naming it; PERCENT=evet
// still turns the percentage on.
TEST_F(ThemeLoaderTest, ProgressBarWithoutPicturesUsesItsDefaultSizeAndWarnsAboutTheMissingOne) {
  const Theme theme = Load("[LAUNCHER]\n[PROGRESSBAR]\nBMP1=yok.png\nPERCENT=evet\n");
  EXPECT_EQ(theme.progressRect.cx, 300);
  EXPECT_EQ(theme.progressRect.cy, 16);
  EXPECT_TRUE(theme.showPercent);
  EXPECT_EQ(theme.warnings, L"resim yok: yok.png\n");
}

// Sections whose name starts with BTN in any case become buttons, in first-appearance order. [BTN]
// with nothing after the prefix and [xBTN] are skipped, and the reopened [btnPlay] merges into the
// first one.
TEST_F(ThemeLoaderTest, ButtonSectionsAndTheirActions) {
  const Theme theme = Load(
      "[LAUNCHER]\n"
      "[btnPlay]\nACTION=BASLAT\n"
      "[BTN]\nACTION=start\n"
      "[BTNX]\nLINK=https://ornek.example/\n"
      "[BtnY]\nACTION=foo\nRUN=tool\\x.exe\n"
      "[BTNZ]\nACTION=foo\nLINK=https://a.example/\n"
      "[BTNSTART]\nX=1\n"
      "[BTNCLOSE]\n"
      "[xBTN]\n"
      "[btnPlay]\nX=7\n");
  ASSERT_EQ(Sections(theme), (std::vector<std::string>{"btnPlay", "BTNX", "BtnY", "BTNZ", "BTNSTART", "BTNCLOSE"}));
  // An ACTION value decides first. When it maps to nothing (none given, or foo), a LINK gives Link
  // and a RUN gives Run, and section names such as BTNSTART and BTNCLOSE still map.
  EXPECT_EQ(theme.buttons[0].action, ButtonAction::Start);
  EXPECT_EQ(theme.buttons[0].x, 7);  // the reopened section adds to the first
  EXPECT_EQ(theme.buttons[1].action, ButtonAction::Link);
  EXPECT_EQ(theme.buttons[1].link, L"https://ornek.example/");
  EXPECT_EQ(theme.buttons[2].action, ButtonAction::Run);
  EXPECT_EQ(theme.buttons[2].run, L"tool\\x.exe");
  EXPECT_EQ(theme.buttons[3].action, ButtonAction::Link);
  EXPECT_EQ(theme.buttons[4].action, ButtonAction::Start);
  EXPECT_EQ(theme.buttons[5].action, ButtonAction::Exit);
}

// BTNA has no BMP1, so BMP2 (40x30) sets its size. BTNB has only BMP4 and gets the 120x32 default.
// In BTNC, CX=10 overrides the picture width but CY still comes from BMP1.
TEST_F(ThemeLoaderTest, ButtonDefaultsSizeFromTheFirstLoadedOfTheFirstThreePictures) {
  Write("b2.png", FakePicture(40, 30));
  Write("b4.png", FakePicture(90, 90));
  const Theme theme = Load(
      "[LAUNCHER]\n"
      "[BTNA]\nBMP2=b2.png\nBMP3=b4.png\n"
      "[BTNB]\nBMP4=b4.png\n"
      "[BTNC]\nBMP1=b4.png\nCX=10\n");
  ASSERT_EQ(theme.buttons.size(), 3u);
  EXPECT_EQ(theme.buttons[0].cx, 40);
  EXPECT_EQ(theme.buttons[0].cy, 30);
  EXPECT_TRUE(theme.buttons[0].images[0].empty());
  EXPECT_EQ(theme.buttons[0].images[2].width(), 90);
  EXPECT_EQ(theme.buttons[1].cx, 120);  // the disabled picture does not count
  EXPECT_EQ(theme.buttons[1].cy, 32);
  EXPECT_EQ(theme.buttons[1].images[3].width(), 90);
  EXPECT_EQ(theme.buttons[2].cx, 10);
  EXPECT_EQ(theme.buttons[2].cy, 90);
}

// TEXT is read as UTF-8 into the caption. INJECT splits on ';' and ',' and trims spaces. It drops
// empty, '..' and absolute entries, turns backslashes into '/' and collapses doubled slashes. The
// default button font is Segoe UI, 10 point, bold, centred, 0xFFFAEBC8.
TEST_F(ThemeLoaderTest, ButtonTextsFontAndInjectList) {
  const Theme theme = Load(
      "[LAUNCHER]\n"
      "[BTNA]\nTEXT=Yard\xC4\xB1m\nENABLED=0\nEXE=bin\\oyun.exe\nARGS=-x \"y\"\n"
      "INJECT=a/b.dll; ../kotu.dll, c\\d.dll;;C:\\mutlak.dll,e//f.dll\n"
      "[BTNB]\nAlign=left\nFontSize=12\nFontColorA=200\nBold=0\n");
  ASSERT_EQ(theme.buttons.size(), 2u);
  const ThemeButton& a = theme.buttons[0];
  EXPECT_EQ(a.caption, L"Yard\u0131m");
  EXPECT_FALSE(a.enabled);
  EXPECT_EQ(a.exe, L"bin\\oyun.exe");
  EXPECT_EQ(a.args, L"-x \"y\"");
  EXPECT_EQ(a.inject, (std::vector<std::wstring>{L"a/b.dll", L"c/d.dll", L"e/f.dll"}));
  EXPECT_EQ(a.font.face, L"Segoe UI");
  EXPECT_FLOAT_EQ(a.font.size, 10.0f);
  EXPECT_EQ(a.font.color, 0xFFFAEBC8u);
  EXPECT_TRUE(a.font.bold);
  EXPECT_EQ(a.font.align, 1);
  // Neither the section name, an ACTION, a LINK nor a RUN gives an action, and EXE does not turn
  // the button into Run.
  EXPECT_EQ(a.action, ButtonAction::None);
  const ThemeButton& b = theme.buttons[1];
  EXPECT_EQ(b.font.align, 0);
  EXPECT_FLOAT_EQ(b.font.size, 12.0f);
  // FontColorA=200 replaces only the top byte (0xC8) of the default colour.
  EXPECT_EQ(b.font.color, 0xC8FAEBC8u);
  EXPECT_FALSE(b.font.bold);
}

// The news panel comes from [NEWS], else [BROWSER] ([BROWSE] does not count). URL wins over LINK,
// and the rectangle defaults to 300x120 at 0,0. A disabled panel has an empty URL and an all-zero
// rectangle.
TEST_F(ThemeLoaderTest, NewsPanel) {
  struct Case {
    const char* text;
    bool enabled;
    const wchar_t* url;
    ThemeRect rect;
  };
  const Case cases[] = {
      {"[NEWS]\nENABLED=0\nURL=https://h.example/\n", false, L"", {0, 0, 0, 0}},
      {"[NEWS]\nENABLED=1\nLINK=https://l.example/\n", true, L"https://l.example/", {0, 0, 300, 120}},
      {"[NEWS]\nENABLED=1\nLINK=https://l.example/\nURL=https://u.example/\nX=5\nY=6\nCX=7\nCY=8\n",
       true,
       L"https://u.example/",
       {5, 6, 7, 8}},
      {"[BROWSER]\nENABLED=1\nURL=https://b.example/\n", true, L"https://b.example/", {0, 0, 300, 120}},
      // NEWS, even switched off, takes precedence over BROWSER.
      {"[NEWS]\n[BROWSER]\nENABLED=1\nURL=https://b.example/\n", false, L"", {0, 0, 0, 0}},
      {"[BROWSE]\nENABLED=1\n", false, L"", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case is prefixed with [LAUNCHER] so the file is accepted instead of being replaced by
    // the embedded text.
    const Theme theme = Load(std::string("[LAUNCHER]\n") + c.text);
    EXPECT_EQ(theme.newsEnabled, c.enabled) << c.text;
    EXPECT_EQ(theme.newsUrl, c.url) << c.text;
    EXPECT_EQ(theme.newsRect.x, c.rect.x) << c.text;
    EXPECT_EQ(theme.newsRect.y, c.rect.y) << c.text;
    EXPECT_EQ(theme.newsRect.cx, c.rect.cx) << c.text;
    EXPECT_EQ(theme.newsRect.cy, c.rect.cy) << c.text;
  }
}

// The missing [STATUSBAR] gives a bar with every initial value. [DETAILBAR] with only Y gets X 0,
// 300x20 and the loader's detail font: 8 point, right-aligned. That size differs from the 8.5 of
// the built-in text.
TEST_F(ThemeLoaderTest, TextBarsKeepTheirInitialValueWhenAbsent) {
  const Theme theme = Load("[LAUNCHER]\n[DETAILBAR]\nY=9\n");
  EXPECT_FALSE(theme.statusBar.present);
  EXPECT_EQ(theme.statusBar.cx, 0);
  EXPECT_TRUE(theme.detailBar.present);
  EXPECT_EQ(theme.detailBar.y, 9);
  EXPECT_EQ(theme.detailBar.cx, 300);
  EXPECT_EQ(theme.detailBar.cy, 20);
  EXPECT_FLOAT_EQ(theme.detailBar.font.size, 8.0f);
  EXPECT_EQ(theme.detailBar.font.align, 2);
}

// Without a theme path, pictures resolve under the root alone: arka.png is found there, and
// golge.png, present only in skins/, is reported missing.
TEST_F(ThemeLoaderTest, EmptyThemePathUsesEmbeddedThemeAndLooksPicturesUpUnderTheRootOnly) {
  FakeEmbedded()["Theme.ini"] = "[LAUNCHER]\nBackgroundBMP=arka.png\nBackgroundShadowBMP=golge.png\n";
  Write("arka.png", FakePicture(64, 48));
  Write("skins/golge.png", FakePicture(64, 48));
  const Theme theme = LoadTheme(L"", folder_.path(), FakeSource());
  EXPECT_EQ(theme.background.width(), 64);
  EXPECT_TRUE(theme.backgroundShadow.empty());
  EXPECT_EQ(theme.warnings, L"resim yok: golge.png\n");
}

// Commas become points before parsing, so "1,2,3" reads 1.2 and "-1,5e1" reads -15 with its
// exponent. Blank, non-numeric and missing keys give the fallback 7.
TEST(ReadThemeFloat, DecimalCommaOrPointWhateverTheLocale) {
  IniFile ini;
  ini.Parse("[S]\na=0,80\nb=0.80\nc=0.8x\nd=\ne=x\nf=-1,5e1\ng=.5\nh=1,2,3\n");
  const struct {
    const char* key;
    float expected;
  } cases[] = {{"a", 0.8f},   {"b", 0.8f}, {"c", 0.8f}, {"d", 7.0f},     {"e", 7.0f},
               {"f", -15.0f}, {"g", 0.5f}, {"h", 1.2f}, {"absent", 7.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ReadThemeFloat(ini, "S", c.key, 7.0f), c.expected) << c.key;
}

// The comparison ignores ASCII case only, so the upper-case Turkish spelling falls to 0 like any
// unknown word. An empty Align keeps the base value 2.
TEST(ReadFontSpec, AlignmentWords) {
  const struct {
    const char* value;
    int32_t expected;
  } cases[] = {{"center", 1},     {"CENTER", 1},     {"Orta", 1}, {"right", 2}, {"SAG", 2},
               {"sa\xC4\x9F", 2}, {"SA\xC4\x9E", 0}, {"left", 0}, {"bogus", 0}, {"", 2}};
  FontSpec base;
  base.align = 2;
  for (const auto& c : cases) {
    IniFile ini;
    ini.Parse(std::string("[S]\nAlign=") + c.value + "\n");
    EXPECT_EQ(ReadFontSpec(ini, "S", base).align, c.expected) << c.value;
  }
}

// The base alpha 0x40 is dropped: alpha comes from FontColorA, default 255. Only green is
// replaced, giving 0xFF10FF30, and the empty Font keeps the base face.
TEST(ReadFontSpec, KeepsBaseValuesButMakesTheColourOpaque) {
  FontSpec base;
  base.face = L"Georgia";
  base.size = 14.0f;
  base.color = 0x40102030;
  base.bold = true;
  base.bottomLine = true;
  IniFile ini;
  ini.Parse("[S]\nFontColorG=255\nFont=\n");
  const FontSpec font = ReadFontSpec(ini, "S", base);
  EXPECT_EQ(font.face, L"Georgia");
  EXPECT_FLOAT_EQ(font.size, 14.0f);
  EXPECT_EQ(font.color, 0xFF10FF30u);
  EXPECT_TRUE(font.bold);
  EXPECT_TRUE(font.bottomLine);
  // The word given for Bold reads as false, and BottomLine=0 clears the base's true.
  ini.Parse("[S]\nFont=DejaVu Serif\nBold=hay\xC4\xB1r\nBottomLine=0\n");
  const FontSpec changed = ReadFontSpec(ini, "S", base);
  EXPECT_EQ(changed.face, L"DejaVu Serif");
  EXPECT_FALSE(changed.bold);
  EXPECT_FALSE(changed.bottomLine);
}

// A non-empty value is matched only against the word list. An unknown value gives None even in a
// BTNSTART section, and a value overrides the section's meaning, as BTNEXIT with a minimize word
// shows. Section names must match whole, case ignored.
TEST(MapButtonAction, ValuesFirstThenSectionNames) {
  const struct {
    const char* section;
    const char* value;
    ButtonAction expected;
  } cases[] = {
      {"BTNX", "start", ButtonAction::Start},       {"BTNX", "BASLAT", ButtonAction::Start},
      {"BTNX", "exit", ButtonAction::Exit},         {"BTNX", "Kapat", ButtonAction::Exit},
      {"BTNX", "minimize", ButtonAction::Minimize}, {"BTNX", "kucult", ButtonAction::Minimize},
      {"BTNX", "repair", ButtonAction::Repair},     {"BTNX", "ONAR", ButtonAction::Repair},
      {"BTNX", "link", ButtonAction::Link},         {"BTNX", "run", ButtonAction::Run},
      {"BTNX", "calistir", ButtonAction::Run},      {"BTNX", "retry", ButtonAction::Retry},
      {"BTNX", "yeniden", ButtonAction::Retry},     {"BTNX", "starting", ButtonAction::None},
      {"BTNSTART", "foo", ButtonAction::None},      {"BTNSTART", "", ButtonAction::Start},
      {"btnstart", "", ButtonAction::Start},        {"BTNEXIT", "", ButtonAction::Exit},
      {"BTNCLOSE", "", ButtonAction::Exit},         {"BTNMINIMIZE", "", ButtonAction::Minimize},
      {"BTNREPAIR", "", ButtonAction::Repair},      {"BTNRETRY", "", ButtonAction::Retry},
      {"BTNSTARTX", "", ButtonAction::None},        {"BTNEXIT", "kucult", ButtonAction::Minimize},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MapButtonAction(c.section, c.value), c.expected) << c.section << " / " << c.value;
}

// A file and a folder named like an EXE are written first. Each button starts with the opposite of
// its expected hidden value. Missing files, a folder, a path leaving the root and any INJECT entry
// must hide the button; both slash kinds must work.
TEST_F(ThemeLoaderTest, RefreshButtonAvailabilityHidesButtonsThatCannotWork) {
  Write("bin/oyun.exe", "MZ");
  Write("klasor.exe/x", "");
  const struct {
    const wchar_t* exe;
    std::vector<std::wstring> inject;
    bool hidden;
  } cases[] = {
      {L"", {}, false},           {L"bin/oyun.exe", {}, false},        {L"bin\\oyun.exe", {}, false},
      {L"bin/yok.exe", {}, true}, {L"../oyun.exe", {}, true},          {L"klasor.exe", {}, true},
      {L"", {L"a.dll"}, true},    {L"bin/oyun.exe", {L"a.dll"}, true},
  };
  Theme theme;
  for (const auto& c : cases) {
    ThemeButton button;
    button.exe = c.exe;
    button.inject = c.inject;
    button.hidden = !c.hidden;  // the refresh must overwrite stale values both ways
    theme.buttons.push_back(button);
  }
  RefreshButtonAvailability(theme, folder_.path());
  for (size_t i = 0; i < theme.buttons.size(); ++i)
    EXPECT_EQ(theme.buttons[i].hidden, cases[i].hidden) << ToUtf8(cases[i].exe) << " row " << i;
}

}  // namespace
}  // namespace dl
