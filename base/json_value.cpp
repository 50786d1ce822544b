/*
 * Implements JsonValue's constructors and its lookup and building methods. Each constructor sets
 * kind and the fields that kind uses. Find scans members in order. Append and Set first replace a
 * value of another kind with a fresh, empty container, so text, items or members left from the old
 * kind are dropped.
 */
#include "base/json_value.h"

#include "base/json_number.h"

namespace dl {

JsonValue::JsonValue(JsonKind emptyOfKind) : kind(emptyOfKind) {
  // An empty Number counts as an integer, so it matches JsonValue(int64_t{0}).
  if (kind == JsonKind::Number) isInteger = true;
}

JsonValue::JsonValue(bool value) : kind(JsonKind::Bool), boolean(value) {}

JsonValue::JsonValue(int64_t value)
    : kind(JsonKind::Number), isInteger(true), integer(value), number(static_cast<double>(value)) {}

// isInteger stays false even for an integral double. `integer` follows the header's truncation
// rule, e.g. -3.75 gives -3.
JsonValue::JsonValue(double value) : kind(JsonKind::Number), integer(TruncateToInt64(value)), number(value) {}

JsonValue::JsonValue(std::string value) : kind(JsonKind::String), text(std::move(value)) {}

JsonValue::JsonValue(std::string_view value) : kind(JsonKind::String), text(value) {}

JsonValue::JsonValue(const char* value) : kind(JsonKind::String), text(value) {}

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != JsonKind::Object) return nullptr;
  for (const auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

JsonValue* JsonValue::Find(std::string_view key) {
  // Delegates to the const overload. The const_cast only strips the const that was added here,
  // since *this is not const.
  return const_cast<JsonValue*>(static_cast<const JsonValue&>(*this).Find(key));
}

const std::string& JsonValue::AsString() const {
  // Function-local static: initialised once, thread-safely, and never written.
  static const std::string empty;
  return kind == JsonKind::String ? text : empty;
}

void JsonValue::Append(JsonValue value) {
  if (kind != JsonKind::Array) *this = JsonValue(JsonKind::Array);
  items.push_back(std::move(value));
}

JsonValue& JsonValue::Set(std::string key, JsonValue value) {
  if (kind != JsonKind::Object) *this = JsonValue(JsonKind::Object);
  // Replacing in place keeps the key's first position. Only a new key grows the vector.
  if (JsonValue* existing = Find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  members.emplace_back(std::move(key), std::move(value));
  // The reference points into `members`, so a later emplace_back that reallocates makes it dangle.
  return members.back().second;
}

}  // namespace dl
