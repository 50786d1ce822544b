// A 64-bit polynomial hash of a fixed-length window that slides one byte at a
// time in constant work, to find the blocks of a file at any offset of another.
// Arithmetic is modulo 2^64: the high bits mix best, so tables index by them.
// A plain value; not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dl {

class RollingSum {
 public:
  // An odd multiplier with well-spread bits (the 64-bit golden ratio).
  static constexpr uint64_t kBase = 0x9E3779B97F4A7C15ull;

  // The sum of `window` bytes; the window's length is fixed from here on.
  void Reset(const uint8_t* window, size_t length) {
    value_ = 0;
    for (size_t i = 0; i < length; ++i) value_ = value_ * kBase + Mix(window[i]);
    drop_ = 1;
    for (size_t i = 1; i < length; ++i) drop_ *= kBase;
  }

  // Slides the window one byte: `out` leaves at the front, `in` joins at the back.
  void Roll(uint8_t out, uint8_t in) { value_ = (value_ - Mix(out) * drop_) * kBase + Mix(in); }

  uint64_t value() const { return value_; }

 private:
  // Spreads each byte over the word so runs of small bytes (text, zeros) do
  // not sum into the same few values.
  static uint64_t Mix(uint8_t byte) { return (static_cast<uint64_t>(byte) + 1) * 0xC2B2AE3D27D4EB4Full; }

  uint64_t value_ = 0;
  uint64_t drop_ = 1;  // kBase^(length-1): the weight of the byte that leaves next
};

}  // namespace dl
