#include "app/news_list.h"

#include "base/text.h"
#include "base/unicode.h"
#include "net/http_client.h"
#include "net/url.h"

namespace dl {

std::vector<NewsItem> ParseNewsList(std::string_view body) {
  std::vector<NewsItem> items;
  for (const std::string& line : Split(body, "\n")) {
    const size_t bar = line.find('|');
    NewsItem item;
    item.title = ToUtf16(Trim(std::string_view(line).substr(0, bar)));
    if (item.title.empty()) continue;
    if (bar != std::string::npos) {
      const std::string address = Trim(std::string_view(line).substr(bar + 1));
      if (IsOpenableUrl(address)) item.url = ToUtf16(address);
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::string NewsAddress(const std::wstring& themeNewsUrl, const std::string& manifestUrl) {
  const std::string address = themeNewsUrl.empty() ? ResolveUrl(manifestUrl, "haberler.txt") : ToUtf8(themeNewsUrl);
  return IsAbsoluteUrl(address) ? address : std::string();
}

bool FetchNewsList(HttpClient& client, const std::string& address, const std::atomic<bool>* cancel,
                   std::vector<NewsItem>& items) {
  std::string body;
  if (!client.GetToMemory(address, body, kNewsSizeCap, cancel).ok) return false;
  items = ParseNewsList(body);
  return true;
}

}  // namespace dl
