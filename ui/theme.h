// The launcher window's theme as drawing and input handling use it: every value
// already defaulted, clamped and typed, so nothing downstream reads INI text.
// Coordinates and sizes are design units (pixels of the design picture). Plain
// values: a Theme owns its strings, lists and image handles (the images
// themselves are shared, see theme_image.h) and is moved, not shared, between
// the loader and the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/theme_image.h"

namespace dl {

// One text style.
struct FontSpec {
  std::wstring face = L"Segoe UI";
  float size = 9.0f;            // typographic points
  uint32_t color = 0xFFEBE1C8;  // ARGB, alpha in the top byte
  bool bold = false;
  int32_t align = 0;        // 0 left, 1 centre, 2 right
  bool bottomLine = false;  // text sits on the bottom edge instead of the middle
};

struct ThemeRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
};

// A box that shows one text.
struct TextBar {
  bool present = false;  // the section exists
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  FontSpec font;
};

enum class ButtonAction : int32_t {
  None = 0,
  Start = 1,
  Exit = 2,
  Minimize = 3,
  Repair = 4,
  Link = 5,
  Run = 6,
  Retry = 7,
};

struct ThemeButton {
  std::string section;  // as written in the file, for log lines
  ButtonAction action = ButtonAction::None;
  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  ThemeImage images[4];              // normal, hover, pressed, disabled; each may be empty
  std::wstring link;                 // address a Link button opens
  std::wstring run;                  // program under the root a Run button starts
  std::wstring exe;                  // game executable override for a start from this button
  std::wstring args;                 // argument override used together with `exe`
  std::vector<std::wstring> inject;  // validated relative paths
  bool hidden = false;               // set by RefreshButtonAvailability; neither drawn nor hit
  std::wstring caption;
  FontSpec font;
  bool enabled = true;  // false keeps the button disabled for good
};

struct Theme {
  int32_t width = 800;
  int32_t height = 600;
  std::wstring title = L"Tarnhollow";
  ThemeImage background;
  ThemeImage backgroundShadow;  // drawn under the background, same rectangle
  float scale = 1.0f;
  bool escMinimizes = true;
  bool hasProgressBar = false;
  bool progressText = false;  // the status text is drawn inside the bar
  ThemeRect progressTextRect;
  FontSpec progressFont;
  ThemeRect progressRect;      // track
  ThemeRect progressFillRect;  // the rectangle the fill grows in
  ThemeImage progressTrack;
  ThemeImage progressFill;
  bool showPercent = false;
  TextBar statusBar;
  TextBar detailBar;
  std::vector<ThemeButton> buttons;  // in section order
  bool newsEnabled = false;
  ThemeRect newsRect;
  std::wstring newsUrl;
  FontSpec newsFont;
  int32_t newsBackAlpha = 110;  // 0..255
  std::wstring warnings;        // one line per problem, each ending in "\n"
};

}  // namespace dl
