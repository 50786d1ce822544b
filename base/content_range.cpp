#include "base/content_range.h"

#include <limits>

#include "base/text.h"

namespace dl {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// All of `text` as a decimal number that fits a signed 64-bit value.
bool Number(std::string_view text, int64_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const int digit = c - '0';
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace

bool ParseContentRangeValue(std::string_view text, ContentRangeValue& value) {
  text = TrimBlanks(text);
  if (!StartsWithNoCase(text, "bytes ")) return false;
  text.remove_prefix(6);
  const size_t dash = text.find('-');
  const size_t slash = text.find('/');
  if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
  int64_t first = 0, last = 0, total = -1;
  if (!Number(text.substr(0, dash), first) || !Number(text.substr(dash + 1, slash - dash - 1), last) || first > last)
    return false;
  const std::string_view totalText = text.substr(slash + 1);
  if (totalText != "*" && (!Number(totalText, total) || last >= total)) return false;
  value = {static_cast<uint64_t>(first), static_cast<uint64_t>(last), total};
  return true;
}

}  // namespace dl
