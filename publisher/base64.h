// Base64 (RFC 4648, with padding) for the PEM key files. Stateless.
#pragma once

#include <string>
#include <string_view>

namespace dl {

std::string Base64Encode(std::string_view bytes);

// Decodes text whose blanks and line breaks are ignored. False (and `out`
// empty) for any other character outside the alphabet or bad padding.
bool Base64Decode(std::string_view text, std::string& out);

}  // namespace dl
