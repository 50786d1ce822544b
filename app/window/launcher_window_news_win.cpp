// The controller's news list: fetched once per window by its owner, shown when
// it arrives; failures show nothing.
#include <windows.h>

#include "app/window/launcher_window_names_win.h"
#include "app/window/launcher_window_win.h"
#include "app/news_list.h"
#include "app/sync_options.h"

namespace dl {

void LauncherWindow::StartNews() {
  if (!theme_.newsEnabled) return;
  const std::string address = NewsAddress(theme_.newsUrl, settings_.manifestUrl);
  if (address.empty()) return;
  news_.Start(window_, address, SettingsPace(settings_));
}

void LauncherWindow::OnNewsReady() {
  std::vector<NewsItem> items = news_.Take();
  if (items.empty()) return;
  view_.news = std::move(items);
  view_.hoverNews = -1;
  PresentWindow();
}

}  // namespace dl
