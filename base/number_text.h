// Numbers read from settings and command-line text, independent of the C
// locale. Stateless and thread-safe.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

// The leading base-10 integer of a text by the C rules: blanks (space, \t, \n,
// \v, \f, \r), an optional sign, digits; reading stops at the first byte that is
// not a digit. Saturates at the 32-bit limits. Returns false, with `value` 0,
// when no digit was read.
bool ParseLeadingInt32(std::string_view text, int32_t& value);

// The leading decimal number of a text: blanks, an optional sign, digits with an
// optional '.' fraction and an optional exponent ("1.5", "-.25", "2e-3"); '.' is
// the separator whatever the locale. Returns false, with `value` 0, when there
// is no number or it does not fit in a float (infinity and NaN are never read).
bool ParseLeadingFloat(std::string_view text, float& value);

}  // namespace dl
