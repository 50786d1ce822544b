// The JSON value tree: a JsonValue owns its whole tree and is used by one
// thread at a time. Texts stay UTF-8 bytes (never converted).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dl {

// The numeric values 0 to 5 follow this order.
enum class JsonKind : uint8_t { Null, Bool, Number, String, Array, Object };

struct JsonValue {
  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  // Set only for a number read (or built) as a 64-bit integer.
  bool isInteger = false;
  // Exact for an integer; otherwise `number` truncated toward zero, or the most
  // negative 64-bit value when the double lies outside the 64-bit range.
  int64_t integer = 0;
  // The integer as a double, or the parsed double.
  double number = 0.0;
  // Decoded UTF-8 bytes; may hold NUL bytes.
  std::string text;
  std::vector<JsonValue> items;
  // Document order; keys are byte strings compared byte for byte.
  std::vector<std::pair<std::string, JsonValue>> members;

  JsonValue() = default;
  // An empty value of the kind: null, false, the integer 0, "", [] or {}.
  explicit JsonValue(JsonKind emptyOfKind);
  explicit JsonValue(bool value);
  JsonValue(int64_t value);
  // Any other integer type; unsigned values above the 64-bit signed range wrap.
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, int64_t>) JsonValue(T value)
      : JsonValue(static_cast<int64_t>(value)) {}
  JsonValue(double value);
  JsonValue(std::string value);
  JsonValue(std::string_view value);
  JsonValue(const char* value);

  // The first member with a byte-equal key; nullptr when absent or when this is
  // not an Object. The pointer lives until the object is next changed.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key);

  // `text` of a String; one shared, never-changing empty string for any other kind.
  const std::string& AsString() const;

  // A non-Array first becomes an empty Array (what it held is dropped).
  void Append(JsonValue value);

  // A non-Object first becomes an empty Object. A byte-equal key keeps its place
  // and gets the new value; a new key goes to the end.
  JsonValue& Set(std::string key, JsonValue value);
};

}  // namespace dl
