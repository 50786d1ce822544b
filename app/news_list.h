// The optional news list of the window: a small text file beside the manifest,
// one line per item, "title|address".
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "ui/view_state.h"

namespace dl {

class HttpClient;

// The most of a news list that is read.
inline constexpr uint64_t kNewsSizeCap = 65536;

// Lines are cut at line feeds and trimmed; empty lines are dropped. The title
// is the text before the first '|' (trimmed); the text after it, trimmed,
// becomes the address only when it is an http(s) address without quotes,
// blanks or control characters (IsOpenableUrl). Lines without a
// title are skipped. Bytes are read as UTF-8.
std::vector<NewsItem> ParseNewsList(std::string_view body);

// Where the list is fetched: the theme's address, or "haberler.txt" beside the
// manifest. Empty when that is not an http(s) address (nothing is fetched).
std::string NewsAddress(const std::wstring& themeNewsUrl, const std::string& manifestUrl);

// Fetches the list at `address` with `client` (its pace holds the transfer to
// the floor) and parses it into `items`. False, with `items` untouched, when
// it could not be fetched whole (also when `cancel` stopped it).
bool FetchNewsList(HttpClient& client, const std::string& address, const std::atomic<bool>* cancel,
                   std::vector<NewsItem>& items);

}  // namespace dl
