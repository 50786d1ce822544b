// What the launcher window shows besides its theme: the state of the run, the
// two text lines, the progress and the pointer's place. Owned by the window
// controller and read (the news hit rectangles also written) by the drawing,
// on the window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/theme.h"

namespace dl {

enum class WindowState : int32_t {
  Busy = 0,    // a synchronisation run is going on
  Ready = 1,   // the game may be started
  Failed = 2,  // the run failed; retry is offered
};

struct NewsItem {
  std::wstring title;
  std::wstring url;  // empty: a plain line
  // Design units (x, y, width, height), written each time the line is drawn.
  float hitRect[4] = {0, 0, 0, 0};
};

struct ViewState {
  WindowState state = WindowState::Busy;
  std::wstring status;
  std::wstring detail;
  double progress = 0;  // drawn clamped to 0..1
  bool startEnabled = false;
  bool repairEnabled = false;
  int32_t hoverButton = -1;    // index into the theme's buttons, -1 for none
  int32_t pressedButton = -1;  // button the left mouse button went down on
  int32_t hoverNews = -1;      // index into `news`
  std::vector<NewsItem> news;
};

// Whether button `index` of `theme` is drawn and can be hit: never when hidden;
// a Retry button only in the Failed state; in the Failed state a Start button
// that overlaps a Retry button gives way to it.
bool IsButtonVisible(const Theme& theme, size_t index, const ViewState& view);

// Whether the button works: never with ENABLED=0; Start when the game may be
// started and the state is Ready; Retry in the Failed state; Repair when
// repair is allowed; every other action always.
bool IsButtonEnabled(const Theme& theme, size_t index, const ViewState& view);

}  // namespace dl
