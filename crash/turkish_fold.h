// Folding of the game's keys and trace categories, so that "Hesap Adı",
// "HESAP ADI" and "hesap adi" compare equal. Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// Byte-wise over UTF-8: A-Z to a-z, and the Turkish letters Ğ ğ İ ı Ş ş Ç ç Ö ö
// Ü ü to g i s c o u. Every other byte is copied, so invalid UTF-8 passes
// through unchanged.
std::string TurkishFold(std::string_view text);

}  // namespace dl
