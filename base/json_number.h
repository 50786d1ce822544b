// Number conversions shared by the JSON reader, writer and value constructors.
// Locale-independent and correctly rounded; stateless and thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Toward zero; a NaN or a value outside the 64-bit range gives INT64_MIN.
int64_t TruncateToInt64(double value);

// `text` is an optional '-' and one or more decimal digits. False when the
// value lies outside the signed 64-bit range.
bool IntegerFromText(std::string_view text, int64_t& value);

// `text` is a JSON number. The nearest double; false when the conversion
// reports the value out of range (too large, or so small it rounds to zero).
bool DoubleFromText(std::string_view text, double& value);

// Plain decimal with a leading '-' for negatives.
void AppendInteger(std::string& out, int64_t value);

// The shortest text that reads back to the same double, in plain or
// exponential notation, whichever is shorter; "null" when not finite.
void AppendShortestDouble(std::string& out, double value);

}  // namespace dl
