#include "app/window/news_fetch_win.h"

#include "app/window/launcher_window_names_win.h"
#include "app/news_list.h"
#include "net/http_client.h"

namespace dl {

WindowNewsFetch::~WindowNewsFetch() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

void WindowNewsFetch::Start(HWND window, const std::string& address, const TransferPace& pace) {
  if (thread_.joinable()) return;
  done_ = false;
  thread_ = std::thread([this, window, address, pace] {
    try {
      HttpClient client(pace);
      std::vector<NewsItem> items;
      if (FetchNewsList(client, address, &cancel_, items)) {
        {
          std::lock_guard<std::mutex> hold(lock_);
          items_ = std::move(items);
        }
        PostMessageW(window, kMsgNewsReady, 0, 0);
      }
    } catch (...) {
      // No news is shown; the launcher goes on.
    }
    done_ = true;
  });
}

std::vector<NewsItem> WindowNewsFetch::Take() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<NewsItem> items = std::move(items_);
  items_.clear();
  return items;
}

}  // namespace dl
