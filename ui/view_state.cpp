/*
 * Decides for each button whether it is drawn and whether it reacts, from its own flags, its
 * action and the window state. Both functions return false for an index past the button list.
 */
#include "ui/view_state.h"

namespace dl {
namespace {

// Strict comparisons: rectangles that only touch at an edge do not overlap.
bool Overlaps(const ThemeButton& a, const ThemeButton& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

}  // namespace

bool IsButtonVisible(const Theme& theme, size_t index, const ViewState& view) {
  if (index >= theme.buttons.size()) return false;
  const ThemeButton& button = theme.buttons[index];
  if (button.hidden) return false;
  if (button.action == ButtonAction::Retry) return view.state == WindowState::Failed;
  // In the Failed state every Retry button is checked for overlap, whether or not it is itself
  // hidden.
  if (button.action == ButtonAction::Start && view.state == WindowState::Failed) {
    for (const ThemeButton& other : theme.buttons)
      if (other.action == ButtonAction::Retry && Overlaps(button, other)) return false;
  }
  return true;
}

bool IsButtonEnabled(const Theme& theme, size_t index, const ViewState& view) {
  if (index >= theme.buttons.size()) return false;
  const ThemeButton& button = theme.buttons[index];
  if (!button.enabled) return false;
  // Start needs both startEnabled and the Ready state, so it stays off while Busy even when
  // startEnabled is set.
  switch (button.action) {
    case ButtonAction::Start: return view.startEnabled && view.state == WindowState::Ready;
    case ButtonAction::Retry: return view.state == WindowState::Failed;
    case ButtonAction::Repair: return view.repairEnabled;
    default: return true;
  }
}

}  // namespace dl
