/*
 * Builds a Theme from Theme.ini text. ChooseSource picks the file, the embedded text or a built-in
 * minimum; LoadTheme then reads the launcher, progress bar, text bars, every BTN section and the
 * news box, defaulting and clamping each value. Pictures go through LoadThemeImage with one shared
 * context, so every missing picture adds to theme.warnings. RefreshButtonAvailability is a
 * separate pass over the loaded buttons that sets their hidden flag from files under the root.
 */
#include "ui/theme_loader.h"

#include <algorithm>

#include "base/files.h"
#include "base/path_validation.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/unicode.h"
#include "ui/theme_values.h"

namespace dl {
namespace {

// Enough for a usable window when the program carries no theme at all.
constexpr std::string_view kBuiltInTheme =
    "[LAUNCHER]\nWindowSizeX=720\nWindowSizeY=420\nTitle=Tarnhollow\n"
    "[PROGRESSBAR]\nX=40\nY=330\nCX=640\nCY=18\nPERCENT=1\n"
    "[STATUSBAR]\nX=40\nY=300\nCX=640\nCY=24\nFontSize=10\nBold=1\n"
    "[DETAILBAR]\nX=40\nY=352\nCX=640\nCY=20\nFontSize=8.5\nFontColorR=190\nFontColorG=190\n"
    "FontColorB=200\nAlign=right\n"
    "[BTNSTART]\nX=520\nY=370\nCX=160\nCY=38\nTEXT=BA\xC5\x9ELAT\nFontSize=11\nBold=1\n"
    "[BTNRETRY]\nX=520\nY=370\nCX=160\nCY=38\nTEXT=YEN\xC4\xB0"
    "DEN DENE\nFontSize=10\nBold=1\n"
    "[BTNREPAIR]\nX=350\nY=370\nCX=160\nCY=38\nTEXT=ONAR\nFontSize=10\n"
    "[BTNMINIMIZE]\nX=640\nY=10\nCX=32\nCY=28\nTEXT=\xE2\x80\x94\n"
    "[BTNEXIT]\nX=676\nY=10\nCX=32\nCY=28\nTEXT=\xE2\x9C\x95\n";

FontSpec MakeFont(float size, uint32_t color, bool bold, int32_t align) {
  FontSpec font;
  font.size = size;
  font.color = color;
  font.bold = bold;
  font.align = align;
  return font;
}

// The file when it is a theme, else the embedded text, else the built-in one.
// A file without [LAUNCHER] is not a theme: none of its sections are kept.
void ChooseSource(const std::wstring& themePath, const ThemeImageSource& source, IniFile& ini) {
  if (!themePath.empty() && StatFile(themePath).exists && ini.Load(themePath) && ini.HasSection("LAUNCHER")) return;
  // Resetting ini before parsing drops whatever a rejected file put into it.
  ini = IniFile();
  std::string text;
  // An embedded Theme.ini that is missing or empty gives way to kBuiltInTheme.
  if (source.embedded("Theme.ini", text) && !text.empty())
    ini.Parse(text);
  else
    ini.Parse(kBuiltInTheme);
}

void ReadLauncher(const ThemeImageContext& context, Theme& theme) {
  const IniFile& ini = context.ini;
  // Window size is clamped: WindowSizeX=100 gives 200 and 5000 gives 4000; height stays within
  // 150..3000.
  theme.width = std::clamp(ini.GetInt("LAUNCHER", "WindowSizeX", 800), 200, 4000);
  theme.height = std::clamp(ini.GetInt("LAUNCHER", "WindowSizeY", 600), 150, 3000);
  // A blank Title keeps the Theme default.
  if (const std::string title = ini.GetString("LAUNCHER", "Title", ""); !title.empty()) theme.title = ToUtf16(title);
  theme.background = LoadThemeImage("LAUNCHER", "BackgroundBMP", context);
  theme.backgroundShadow = LoadThemeImage("LAUNCHER", "BackgroundShadowBMP", context);
  theme.scale = std::clamp(ReadThemeFloat(ini, "LAUNCHER", "Scale", 1.0f), 0.25f, 4.0f);
  theme.escMinimizes = ini.GetBool("LAUNCHER", "EscKucult", true);
}

void ReadProgressBar(const ThemeImageContext& context, Theme& theme) {
  const IniFile& ini = context.ini;
  constexpr std::string_view s = "PROGRESSBAR";
  if (!ini.HasSection(s)) return;
  theme.hasProgressBar = true;
  ThemeRect& bar = theme.progressRect;
  bar.x = ini.GetInt(s, "X", 0);
  bar.y = ini.GetInt(s, "Y", 0);
  theme.progressTrack = LoadThemeImage(s, "BMP1", context);
  theme.progressFill = LoadThemeImage(s, "BMP2", context);
  // Pictures load before the size so that a bar without CX or CY takes the track picture's size,
  // or 300 by 16 without a picture.
  bar.cx = ini.GetInt(s, "CX", theme.progressTrack ? theme.progressTrack.width() : 300);
  bar.cy = ini.GetInt(s, "CY", theme.progressTrack ? theme.progressTrack.height() : 16);
  // The fill and text rectangles copy the bar's rectangle key by key unless FILL... or TEXT...
  // keys override them.
  theme.progressFillRect = {ini.GetInt(s, "FILLX", bar.x), ini.GetInt(s, "FILLY", bar.y),
                            ini.GetInt(s, "FILLCX", bar.cx), ini.GetInt(s, "FILLCY", bar.cy)};
  theme.showPercent = ini.GetBool(s, "PERCENT", false);
  theme.progressText = ini.GetBool(s, "TEXT", false);
  theme.progressTextRect = {ini.GetInt(s, "TEXTX", bar.x), ini.GetInt(s, "TEXTY", bar.y),
                            ini.GetInt(s, "TEXTCX", bar.cx), ini.GetInt(s, "TEXTCY", bar.cy)};
  theme.progressFont = ReadFontSpec(ini, s, MakeFont(9.0f, 0xFFFFFFFF, true, 0));
  // Centre alignment is forced after reading, so an Align key in this section has no effect.
  theme.progressFont.align = 1;
}

std::vector<std::wstring> ReadInjectList(const std::string& value) {
  std::vector<std::wstring> items;
  // Items are split at ';' or ','; an item that fails validation is dropped without a warning, so
  // "a.dll;../b.dll" keeps only a.dll.
  for (const std::string& item : Split(value, ";,")) {
    std::string normalized;
    if (ValidateRelativePath(item, normalized)) items.push_back(ToUtf16(normalized));
  }
  return items;
}

ThemeButton ReadButton(const ThemeImageContext& context, const std::string& s) {
  const IniFile& ini = context.ini;
  ThemeButton button;
  button.section = s;
  button.action = MapButtonAction(s, ini.GetString(s, "ACTION", ""));
  button.x = ini.GetInt(s, "X", 0);
  button.y = ini.GetInt(s, "Y", 0);
  static constexpr std::string_view kImageKeys[] = {"BMP1", "BMP2", "BMP3", "BMP4"};
  // All four pictures load before sizing; the first present of normal, hover and pressed gives the
  // default width and height, else 120 by 32.
  for (int i = 0; i < 4; ++i) button.images[i] = LoadThemeImage(s, kImageKeys[i], context);
  // The disabled picture does not size the button.
  const ThemeImage* sizing = nullptr;
  for (int i = 0; i < 3 && sizing == nullptr; ++i)
    if (button.images[i]) sizing = &button.images[i];
  button.cx = ini.GetInt(s, "CX", sizing != nullptr ? sizing->width() : 120);
  button.cy = ini.GetInt(s, "CY", sizing != nullptr ? sizing->height() : 32);
  button.enabled = ini.GetBool(s, "ENABLED", true);
  button.link = ToUtf16(ini.GetString(s, "LINK", ""));
  button.run = ToUtf16(ini.GetString(s, "RUN", ""));
  button.exe = ToUtf16(ini.GetString(s, "EXE", ""));
  button.args = ToUtf16(ini.GetString(s, "ARGS", ""));
  button.inject = ReadInjectList(ini.GetString(s, "INJECT", ""));
  button.caption = ToUtf16(ini.GetString(s, "TEXT", ""));
  button.font = ReadFontSpec(ini, s, MakeFont(10.0f, 0xFFFAEBC8, true, 1));
  // Without an explicit action, a LINK makes a Link button and otherwise a RUN makes a Run button;
  // LINK wins when both are set.
  if (button.action == ButtonAction::None) {
    if (!button.link.empty())
      button.action = ButtonAction::Link;
    else if (!button.run.empty())
      button.action = ButtonAction::Run;
  }
  return button;
}

// The name must start with "BTN" in any case and have at least one more character, so a section
// named just "BTN" is skipped.
bool IsButtonSection(std::string_view name) { return name.size() >= 4 && EqualsNoCase(name.substr(0, 3), "BTN"); }

void ReadNews(const IniFile& ini, Theme& theme) {
  // NEWS wins over BROWSER when both exist.
  const std::string_view s = ini.HasSection("NEWS") ? "NEWS" : "BROWSER";
  if (!ini.HasSection(s)) return;
  theme.newsEnabled = ini.GetBool(s, "ENABLED", false);
  // A disabled box keeps the Theme defaults for rectangle, URL and font.
  if (!theme.newsEnabled) return;
  theme.newsRect = {ini.GetInt(s, "X", 0), ini.GetInt(s, "Y", 0), ini.GetInt(s, "CX", 300), ini.GetInt(s, "CY", 120)};
  const std::string link = ini.GetString(s, "LINK", "");
  // URL falls back to LINK's value.
  theme.newsUrl = ToUtf16(ini.GetString(s, "URL", link));
  theme.newsFont = ReadFontSpec(ini, s, MakeFont(9.0f, 0xFFEBE1C8, false, 0));
  theme.newsBackAlpha = std::clamp(ini.GetInt(s, "BackAlpha", 110), 0, 255);
}

}  // namespace

Theme LoadTheme(const std::wstring& themePath, const std::wstring& root) {
  return LoadTheme(themePath, root, ThemeImageSource{});
}

Theme LoadTheme(const std::wstring& themePath, const std::wstring& root, const ThemeImageSource& source) {
  Theme theme;
  IniFile ini;
  ChooseSource(themePath, source, ini);
  // Pictures are looked up beside the theme file whichever source won.
  const ThemeImageContext context{ini, root, ParentDirectory(themePath), theme.warnings, source};

  ReadLauncher(context, theme);
  ReadProgressBar(context, theme);
  theme.statusBar = ReadTextBar(ini, "STATUSBAR", MakeFont(9.0f, 0xFFEBE1C8, false, 0));
  theme.detailBar = ReadTextBar(ini, "DETAILBAR", MakeFont(8.0f, 0xFFEBE1C8, false, 2));
  for (const std::string& section : ini.SectionNames())
    if (IsButtonSection(section)) theme.buttons.push_back(ReadButton(context, section));
  ReadNews(ini, theme);
  return theme;
}

// Each call recomputes every button's hidden flag from scratch, so it can be repeated after files
// under root change.
void RefreshButtonAvailability(Theme& theme, const std::wstring& root) {
  for (ThemeButton& button : theme.buttons) {
    // A button with an inject list starts hidden; one with an exe is also hidden unless the exe is
    // a valid relative path to an existing file, not a folder, under root.
    bool hidden = !button.inject.empty();
    if (!button.exe.empty()) {
      std::string normalized;
      if (!ValidateRelativePath(ToUtf8(button.exe), normalized)) {
        hidden = true;
      } else {
        const FileStat stat = StatFile(JoinPath(root, normalized));
        if (!stat.exists || stat.isDirectory) hidden = true;
      }
    }
    button.hidden = hidden;
  }
}

}  // namespace dl
