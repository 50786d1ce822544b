#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace dl {
namespace {

bool IsCBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the blanks and the sign; returns true for a minus sign.
bool SkipBlanksAndSign(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsCBlank(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) return text[pos++] == '-';
  return false;
}

}  // namespace

bool ParseLeadingInt32(std::string_view text, int32_t& value) {
  value = 0;
  size_t pos = 0;
  const bool negative = SkipBlanksAndSign(text, pos);
  if (pos >= text.size() || !IsDigit(text[pos])) return false;

  // Accumulate the magnitude in 64 bits and stop growing once past the limit,
  // so any number of digits saturates instead of overflowing.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  if (negative)
    value = static_cast<int32_t>(-magnitude);
  else
    value = static_cast<int32_t>(magnitude >= kLimit ? kLimit - 1 : magnitude);
  return true;
}

bool ParseLeadingFloat(std::string_view text, float& value) {
  value = 0.0f;
  size_t pos = 0;
  const bool negative = SkipBlanksAndSign(text, pos);

  // Find the longest prefix shaped like digits[.digits][e[sign]digits]; the
  // parser below then never sees words such as "inf" or "nan".
  const size_t start = pos;
  size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    while (pos < text.size() && IsDigit(text[pos])) ++pos, ++digits;
  }
  if (digits == 0) return false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    size_t exponent = pos + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < text.size() && IsDigit(text[exponent])) {
      pos = exponent;
      while (pos < text.size() && IsDigit(text[pos])) ++pos;
    }
  }

  const std::string number(text.substr(start, pos - start));
  float parsed = 0.0f;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed, std::chars_format::general);
  if (result.ec != std::errc() || !std::isfinite(parsed)) return false;
  value = negative ? -parsed : parsed;
  return true;
}

}  // namespace dl
