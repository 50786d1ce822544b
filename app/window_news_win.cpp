// The controller's news list: fetched once per window on its own thread, shown
// when it arrives; failures show nothing.
#include <windows.h>

#include "app/launcher_window_names_win.h"
#include "app/launcher_window_win.h"
#include "app/news_list.h"
#include "net/http_client.h"

namespace dl {
namespace {

constexpr uint64_t kNewsSizeCap = 65536;

}  // namespace

void LauncherWindow::StartNews() {
  if (!theme_.newsEnabled) return;
  const std::string address = NewsAddress(theme_.newsUrl, settings_.manifestUrl);
  if (address.empty()) return;
  newsDone_ = false;
  const HWND window = window_;
  newsThread_ = std::thread([this, address, window] {
    try {
      HttpClient client;
      std::string body;
      if (client.GetToMemory(address, body, kNewsSizeCap, &cancel_).ok) {
        std::vector<NewsItem> items = ParseNewsList(body);
        {
          std::lock_guard<std::mutex> lock(newsLock_);
          pendingNews_ = std::move(items);
        }
        PostMessageW(window, kMsgNewsReady, 0, 0);
      }
    } catch (...) {
      // No news is shown; the launcher goes on.
    }
    newsDone_ = true;
  });
}

void LauncherWindow::OnNewsReady() {
  {
    std::lock_guard<std::mutex> lock(newsLock_);
    if (pendingNews_.empty()) return;
    view_.news = std::move(pendingNews_);
    pendingNews_.clear();
  }
  view_.hoverNews = -1;
  PresentWindow();
}

}  // namespace dl
