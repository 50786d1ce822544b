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

  // For windows of `length` bytes (at least 1).
  explicit RollingSum(size_t length) : length_(length) {
    // kBase^(length-1) by squaring: a sum per block must not cost a loop per byte.
    uint64_t factor = kBase;
    for (size_t power = length > 0 ? length - 1 : 0; power != 0; power >>= 1) {
      if (power & 1) drop_ *= factor;
      factor *= factor;
    }
    // kMix * (1 + kBase + ... + kBase^(length-1)), by the same halving: for
    // n = 2m, 1 + ... + kBase^(n-1) = (1 + ... + kBase^(m-1)) * (1 + kBase^m).
    // The bits are read from a 64-bit copy: a shift of a 32-bit size_t by 32
    // or more is undefined, and the 32-bit program got other sums from it.
    const uint64_t bits = length;
    uint64_t sum = 0;   // 1 + ... + kBase^(done-1)
    uint64_t power = 1;  // kBase^done
    for (int bit = 63; bit >= 0; --bit) {
      sum *= 1 + power;  // done doubles
      power *= power;
      if ((bits >> bit) & 1) {  // and grows by one
        sum = sum * kBase + 1;
        power *= kBase;
      }
    }
    ones_ = kMix * sum;
  }

  // The sum of the `length` bytes at `window`: sum of Mix(byte i) * kBase^(length-1-i).
  // Mix is linear, so the bytes are summed as they are and mixed once at the
  // end, eight bytes at a time by table (rolling_sum.cpp).
  void Reset(const uint8_t* window);

  // Slides the window one byte: `out` leaves at the front, `in` joins at the back.
  void Roll(uint8_t out, uint8_t in) { value_ = (value_ - Mix(out) * drop_) * kBase + Mix(in); }

  uint64_t value() const { return value_; }

 private:
  // Spreads each byte over the word so runs of small bytes (text, zeros) do
  // not sum into the same few values.
  static constexpr uint64_t kMix = 0xC2B2AE3D27D4EB4Full;
  static uint64_t Mix(uint8_t byte) { return (static_cast<uint64_t>(byte) + 1) * kMix; }

  size_t length_;
  uint64_t drop_ = 1;  // kBase^(length-1): the weight of the byte that leaves next
  uint64_t ones_ = 0;  // what the "+ 1" of Mix adds to a window's sum
  uint64_t value_ = 0;
};

}  // namespace dl
