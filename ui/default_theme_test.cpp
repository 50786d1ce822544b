// The default theme of resources/theme as the source tree holds it: the text's
// form, the pictures' sizes, the resource script that embeds them, and the
// theme it loads into.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "base/unicode.h"
#include "tests/support/temp_folder.h"
#include "ui/default_theme_files_test.h"
#include "ui/embedded_theme.h"
#include "ui/theme_loader.h"

namespace dl {
namespace {

std::string ReadSource(const std::string& relative) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(ToUtf16(std::string(DL_SOURCE_DIR) + "/" + relative), bytes)) << relative;
  return bytes;
}

TEST(DefaultTheme, TextIsUtf8WithoutByteOrderMarkAndCrLfLines) {
  const std::string text = ReadSource("resources/theme/Theme.ini");
  ASSERT_GT(text.size(), 100u);
  EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(ToUtf8(ToUtf16(text)), text) << "not valid UTF-8";
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
  }
  const size_t second = text.find("\r\n") + 2;
  EXPECT_EQ(text[0], ';');
  EXPECT_EQ(text[second], ';');
  EXPECT_EQ(text[text.find("\r\n", second) + 2], '[');
}

TEST(DefaultTheme, PicturesAreRgbaPngsOfTheirLaidOutSizes) {
  for (const DefaultThemeFile& file : DefaultThemeFiles()) {
    if (file.width == 0) continue;
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(DefaultThemeSourcePath(file.name), bytes)) << file.name;
    const ThemeImage header = PngHeaderSource().decode(bytes);
    ASSERT_FALSE(header.empty()) << file.name;
    EXPECT_EQ(header.width(), file.width) << file.name;
    EXPECT_EQ(header.height(), file.height) << file.name;
    EXPECT_EQ(bytes[24], 8) << file.name << ": bit depth";
    EXPECT_EQ(bytes[25], 6) << file.name << ": colour type (RGBA)";
  }
}

TEST(DefaultTheme, ResourceScriptEmbedsEveryFileOfTheFolderUnderItsResourceName) {
  std::map<std::string, std::string> script;  // file -> resource name
  const std::string rc = ReadSource("resources/theme.rc");
  for (const std::string& line : Split(rc, "\n")) {
    if (StartsWith(line, "//")) continue;
    ASSERT_NE(line.find(" RCDATA "), std::string::npos) << line;
    // The text is the build's copy with its link addresses; the pictures come as they are.
    const std::string_view folder = StartsWith(line, "TEMA_THEME_INI ") ? "\"default_theme/" : "\"theme/";
    const size_t quote = line.find(folder);
    ASSERT_NE(quote, std::string::npos) << line;
    const size_t start = quote + folder.size();
    const std::string file = line.substr(start, line.rfind('"') - start);
    script[file] = line.substr(0, line.find(' '));
  }
  std::map<std::string, std::string> expected;
  for (const DefaultThemeFile& file : DefaultThemeFiles())
    expected[file.name] = ToUtf8(EmbeddedThemeResourceName(file.name));
  EXPECT_EQ(script, expected);
  std::map<std::string, std::string> onDisk;
  for (const std::wstring& name : ListFolder(DefaultThemeSourcePath("")))
    onDisk[ToUtf8(name)] = ToUtf8(EmbeddedThemeResourceName(ToUtf8(name)));
  EXPECT_EQ(onDisk, expected);
}

// What the default theme lays out, checked where it is loaded from (the source
// folder here; the executable's resources in the Windows test). `links` holds
// the address of each link button the theme must have; the others are absent.
void ExpectDefaultThemeLayout(const Theme& theme, const std::map<std::string, std::string>& links) {
  EXPECT_EQ(ToUtf8(theme.warnings), "");
  EXPECT_EQ(theme.width, 1600);
  EXPECT_EQ(theme.height, 945);
  EXPECT_FLOAT_EQ(theme.scale, 0.8f);
  EXPECT_EQ(theme.title, L"Tarnhollow");
  EXPECT_FALSE(theme.escMinimizes);
  EXPECT_EQ(theme.background.width(), 1600);
  EXPECT_TRUE(theme.backgroundShadow.empty());
  ASSERT_TRUE(theme.hasProgressBar);
  EXPECT_EQ(theme.progressRect.x, 491);
  EXPECT_EQ(theme.progressRect.cx, 619);
  EXPECT_EQ(theme.progressTrack.width(), 619);
  EXPECT_EQ(theme.progressFill.height(), 17);
  EXPECT_FALSE(theme.showPercent);
  EXPECT_TRUE(theme.progressText);
  EXPECT_EQ(theme.progressTextRect.y, 726);
  EXPECT_EQ(theme.progressTextRect.cy, 29);
  EXPECT_FLOAT_EQ(theme.progressFont.size, 12.0f);
  EXPECT_EQ(theme.progressFont.color, 0xFFFFF4D6u);
  EXPECT_FALSE(theme.statusBar.present);
  // The detail line sits between the bar and the start button, under the bar's
  // text box.
  ASSERT_TRUE(theme.detailBar.present);
  EXPECT_EQ(theme.detailBar.y, theme.progressTextRect.y + theme.progressTextRect.cy - 4);
  EXPECT_EQ(theme.detailBar.cx, theme.progressTextRect.cx);
  EXPECT_EQ(theme.detailBar.font.align, 1);
  EXPECT_FLOAT_EQ(theme.detailBar.font.size, 10.0f);
  EXPECT_FALSE(theme.newsEnabled);

  struct Expected {
    const char* section;
    ButtonAction action;
    ThemeRect rect;
    int pictures;
  };
  const Expected all[] = {
      {"BTNSTART", ButtonAction::Start, {553, 772, 494, 112}, 4},
      {"BTNPORTAL", ButtonAction::Link, {507, 645, 586, 77}, 3},
      {"BTNTOPLULUK", ButtonAction::Link, {202, 721, 70, 69}, 3},
      {"BTNVIDEO", ButtonAction::Link, {269, 720, 71, 70}, 3},
      {"BTNKRONIK", ButtonAction::Link, {335, 720, 71, 70}, 3},
      {"BTNRETRY", ButtonAction::Retry, {553, 772, 494, 112}, 3},
      {"BTNREPAIR", ButtonAction::Repair, {1262, 728, 146, 52}, 3},
      {"BTNMINIMIZE", ButtonAction::Minimize, {1424, 150, 30, 26}, 2},
      {"BTNEXIT", ButtonAction::Exit, {1458, 150, 30, 26}, 2},
  };
  std::vector<Expected> buttons;
  for (const Expected& e : all)
    if (e.action != ButtonAction::Link || links.count(e.section) != 0) buttons.push_back(e);
  ASSERT_EQ(theme.buttons.size(), buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    const ThemeButton& b = theme.buttons[i];
    const Expected& e = buttons[i];
    EXPECT_EQ(b.section, e.section);
    EXPECT_EQ(b.action, e.action) << e.section;
    EXPECT_EQ(b.x, e.rect.x) << e.section;
    EXPECT_EQ(b.y, e.rect.y) << e.section;
    EXPECT_EQ(b.cx, e.rect.cx) << e.section;
    EXPECT_EQ(b.cy, e.rect.cy) << e.section;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b.images[k].empty(), k >= e.pictures) << e.section << " " << k;
    if (e.action == ButtonAction::Link) {
      EXPECT_EQ(ToUtf8(b.link), links.at(e.section)) << e.section;
    }
  }
  const auto named = [&](std::string_view section) -> const ThemeButton& {
    for (const ThemeButton& b : theme.buttons)
      if (b.section == section) return b;
    ADD_FAILURE() << section;
    return theme.buttons.front();
  };
  const ThemeButton& retry = named("BTNRETRY");
  const ThemeButton& repair = named("BTNREPAIR");
  EXPECT_EQ(retry.caption, L"YEN\u0130DEN DENE");
  EXPECT_EQ(retry.font.face, L"Georgia");
  EXPECT_FLOAT_EQ(retry.font.size, 20.0f);
  EXPECT_EQ(repair.caption, L"ONAR");
  EXPECT_EQ(repair.font.color, 0xFFF6D68Cu);
}

TEST(DefaultTheme, LoadsFromTheSourceFolderWithEveryPicture) {
  // An empty root: every picture is found beside the theme file, by its name.
  TempFolder root;
  // The source text leaves the addresses to the build: every link button, no address.
  ExpectDefaultThemeLayout(LoadTheme(DefaultThemeSourcePath("Theme.ini"), root.path(), PngHeaderSource()),
                           {{"BTNPORTAL", ""}, {"BTNTOPLULUK", ""}, {"BTNVIDEO", ""}, {"BTNKRONIK", ""}});
}

}  // namespace

// Shared with the Windows test of the embedded copy.
void ExpectDefaultThemeLayoutForTest(const Theme& theme, const std::map<std::string, std::string>& links) {
  ExpectDefaultThemeLayout(theme, links);
}

}  // namespace dl
