#include "crash/turkish_fold.h"

namespace dl {
namespace {

// The plain letter of a two-byte Turkish letter, or 0.
char FoldPair(unsigned char lead, unsigned char trail) {
  if (lead == 0xC4) {
    if (trail == 0x9E || trail == 0x9F) return 'g';  // Ğ ğ
    if (trail == 0xB0 || trail == 0xB1) return 'i';  // İ ı
  } else if (lead == 0xC5) {
    if (trail == 0x9E || trail == 0x9F) return 's';  // Ş ş
  } else if (lead == 0xC3) {
    if (trail == 0x87 || trail == 0xA7) return 'c';  // Ç ç
    if (trail == 0x96 || trail == 0xB6) return 'o';  // Ö ö
    if (trail == 0x9C || trail == 0xBC) return 'u';  // Ü ü
  }
  return 0;
}

}  // namespace

std::string TurkishFold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
      continue;
    }
    if (i + 1 < text.size()) {
      if (const char plain = FoldPair(c, static_cast<unsigned char>(text[i + 1]))) {
        out.push_back(plain);
        ++i;
        continue;
      }
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

}  // namespace dl
