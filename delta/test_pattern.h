// Test bytes for the delta tests: a pseudo-random pattern in which no block of
// a test's size repeats, the same for the same seed on every platform, and
// changes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dl {

inline std::string Pattern(size_t length, uint32_t seed) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// `bytes` with the `length` bytes at `at` inverted (cut at the end).
inline std::string Changed(std::string bytes, size_t at, size_t length) {
  for (size_t i = at; i < at + length && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  return bytes;
}

}  // namespace dl
