/*
 * Checks IsButtonVisible and IsButtonEnabled against a seven-button sample theme, one table row
 * per window state and flag set. SampleTheme places a start button exactly over the retry, a
 * second start elsewhere, and a third start that only shares the retry's right edge. The
 * expectations show that in the Failed state only the start button that covers the retry gives way
 * to it. An index past the last button reads as neither visible nor enabled.
 */
#include "ui/view_state.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

// Every button is 100 × 40, so a button at x 110 begins exactly where one at x 10 ends.
ThemeButton Button(ButtonAction action, int32_t x, int32_t y, bool enabled = true, bool hidden = false) {
  ThemeButton button;
  button.action = action;
  button.x = x;
  button.y = y;
  button.cx = 100;
  button.cy = 40;
  button.enabled = enabled;
  button.hidden = hidden;
  return button;
}

// Buttons: 0 start over the retry, 1 retry, 2 start elsewhere, 3 start that
// only touches the retry's edge, 4 repair, 5 disabled link, 6 hidden exit.
Theme SampleTheme() {
  Theme theme;
  theme.buttons = {Button(ButtonAction::Start, 10, 10),
                   Button(ButtonAction::Retry, 10, 10),
                   Button(ButtonAction::Start, 300, 10),
                   Button(ButtonAction::Start, 110, 10),
                   Button(ButtonAction::Repair, 10, 100),
                   Button(ButtonAction::Link, 10, 200, false),
                   Button(ButtonAction::Exit, 10, 300, true, true)};
  return theme;
}

TEST(ButtonState, VisibilityByStateTable) {
  const Theme theme = SampleTheme();
  const struct {
    WindowState state;
    // Buttons 5 and 6 show that `enabled` does not affect visibility but `hidden` does.
    bool visible[8];  // the last index is past the end
  } cases[] = {
      {WindowState::Busy, {true, false, true, true, true, true, false, false}},
      {WindowState::Ready, {true, false, true, true, true, true, false, false}},
      {WindowState::Failed, {false, true, true, true, true, true, false, false}},
  };
  for (const auto& c : cases) {
    ViewState view;
    view.state = c.state;
    for (size_t i = 0; i < 8; ++i)
      EXPECT_EQ(IsButtonVisible(theme, i, view), c.visible[i])
          << "state " << static_cast<int>(c.state) << " button " << i;
  }
}

TEST(ButtonState, EnabledByStateAndFlagsTable) {
  const Theme theme = SampleTheme();
  const struct {
    WindowState state;
    bool startEnabled, repairEnabled;
    bool enabled[6];
  } cases[] = {
      {WindowState::Busy, true, false, {false, false, false, false, false, false}},
      {WindowState::Ready, true, true, {true, false, true, true, true, false}},
      {WindowState::Ready, false, false, {false, false, false, false, false, false}},
      {WindowState::Failed, true, true, {false, true, false, false, true, false}},
  };
  for (const auto& c : cases) {
    ViewState view;
    view.state = c.state;
    view.startEnabled = c.startEnabled;
    view.repairEnabled = c.repairEnabled;
    for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(IsButtonEnabled(theme, i, view), c.enabled[i])
          << "state " << static_cast<int>(c.state) << " start " << c.startEnabled << " button " << i;
  }
  Theme exitOnly;
  exitOnly.buttons = {Button(ButtonAction::Exit, 0, 0)};
  // Exit is enabled with a default ViewState, and index 1 is out of range, so it is not.
  EXPECT_TRUE(IsButtonEnabled(exitOnly, 0, ViewState()));
  EXPECT_FALSE(IsButtonEnabled(exitOnly, 1, ViewState()));
}

}  // namespace
}  // namespace dl
