#include "net/http_session.h"

#include <limits>

namespace dl {

int64_t ParseContentLength(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  if (i == text.size() || text[i] < L'0' || text[i] > L'9') return -1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    const int digit = text[i] - L'0';
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return -1;
    value = value * 10 + digit;
  }
  return value;
}

void ParseContentRange(std::string_view text, HttpHead& head) {
  head.rangeStart = -1;
  head.rangeTotal = -1;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.substr(0, 6) != "bytes ") return;
  text.remove_prefix(6);
  const auto number = [&text](int64_t& out) {
    size_t i = 0;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) return false;
      value = value * 10 + (text[i] - '0');
    }
    if (i == 0) return false;
    text.remove_prefix(i);
    out = value;
    return true;
  };
  int64_t first = 0, last = 0, total = -1;
  if (!number(first) || text.empty() || text.front() != '-') return;
  text.remove_prefix(1);
  if (!number(last) || last < first || text.empty() || text.front() != '/') return;
  text.remove_prefix(1);
  if (!(text.substr(0, 1) == "*")) {
    if (!number(total) || total <= last) return;
  }
  head.rangeStart = first;
  head.rangeTotal = total;
}

}  // namespace dl
