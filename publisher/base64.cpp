/*
 * Converts bytes to and from standard Base64 with '=' padding. Encoding packs each three bytes
 * into a 24-bit number and cuts it into four 6-bit alphabet indices. Decoding shifts 6 bits per
 * character into an accumulator and emits three bytes per four characters. It then checks the
 * final partial group against the '=' count. Blanks and line breaks are skipped, so wrapped PEM
 * bodies decode without preprocessing.
 */
#include "publisher/base64.h"

#include <cstdint>

namespace dl {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Four characters per started group of three bytes: for 4 bytes, (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte gives two characters and "==", two give three characters and "=". For
    // example, "M" makes v = 0x4D0000, whose indices are 19 and 16.
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

bool Base64Decode(std::string_view text, std::string& out) {
  out.clear();
  uint32_t bits = 0;
  int count = 0;
  int padding = 0;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = Value(c);
    if (v < 0 || padding > 0) {
      out.clear();
      return false;
    }
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>((bits >> 8) & 0xFF);
      out += static_cast<char>(bits & 0xFF);
      bits = 0;
      count = 0;
    }
  }
  // A last group of 2 or 3 characters carries 1 or 2 bytes and needs 2 or 1 '='.
  if (count == 1 || (count == 0 && padding != 0) || (count > 0 && count + padding != 4)) {
    out.clear();
    return false;
  }
  // Two characters hold 12 bits and the low 4 are padding, so bits >> 4 is the one byte.
  if (count == 2) out += static_cast<char>(bits >> 4);
  if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>((bits >> 2) & 0xFF);
  }
  return true;
}

}  // namespace dl
