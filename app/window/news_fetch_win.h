// The window's news download: the list is fetched once on its own thread,
// parsed, and announced to the window with kMsgNewsReady; a failure announces
// nothing. Cancel stops the download between reads; the destructor cancels
// and joins. Start, Take and the destructor belong to the window thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/http_client.h"
#include "ui/view_state.h"

namespace dl {

class WindowNewsFetch {
 public:
  WindowNewsFetch() = default;
  ~WindowNewsFetch();  // cancels and joins
  WindowNewsFetch(const WindowNewsFetch&) = delete;
  WindowNewsFetch& operator=(const WindowNewsFetch&) = delete;

  // Fetches `address` (at most kNewsSizeCap bytes) for `window` at `pace`;
  // once per window.
  void Start(HWND window, const std::string& address, const TransferPace& pace);
  // On kMsgNewsReady: the parsed items, handed over once.
  std::vector<NewsItem> Take();

  void Cancel() { cancel_ = true; }
  bool Done() const { return done_; }

 private:
  std::thread thread_;
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{true};
  std::mutex lock_;
  std::vector<NewsItem> items_;  // under lock_
};

}  // namespace dl
