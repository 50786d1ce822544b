#include "base/json_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace dl {

int64_t TruncateToInt64(double value) {
  // 2^63 is exact as a double; every double in [-2^63, 2^63) truncates into range.
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (!(value >= -kTwoPow63 && value < kTwoPow63)) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

bool IntegerFromText(std::string_view text, int64_t& value) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  if (i == text.size()) return false;
  // The magnitude of the most negative value is one more than the largest.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - '0';
    if (digit > 9) return false;
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool DoubleFromText(std::string_view text, double& value) {
  double parsed = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  value = parsed;
  return true;
}

void AppendInteger(std::string& out, int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendShortestDouble(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Without a format argument to_chars picks the shortest round-tripping digits
  // and the shorter of plain and exponential notation.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace dl
