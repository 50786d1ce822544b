/*
 * Turns two response header values into HttpHead numbers: Content-Length into a non-negative count
 * or -1, and Content-Range into its first byte and total through ParseContentRangeValue.
 */
#include "net/http_session.h"

#include <limits>

#include "base/content_range.h"

namespace dl {

int64_t ParseContentLength(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  if (i == text.size() || text[i] < L'0' || text[i] > L'9') return -1;
  int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    const int digit = text[i] - L'0';
    // Checked before multiplying so value*10+digit cannot overflow; a 20-digit number returns -1.
    // Text after the digits is ignored, so "12abc" gives 12.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return -1;
    value = value * 10 + digit;
  }
  return value;
}

void ParseContentRange(std::string_view text, HttpHead& head) {
  ContentRangeValue value;
  const bool read = ParseContentRangeValue(text, value);
  // A failed parse sets both fields to -1.
  head.rangeStart = read ? static_cast<int64_t>(value.first) : -1;
  head.rangeTotal = read ? value.total : -1;
}

}  // namespace dl
