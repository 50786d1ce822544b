/*
 * Serialises a JsonValue tree to indented text. WriteJson starts AppendValue at level 0 and adds
 * one final line feed. AppendValue dispatches on kind, and AppendArray and AppendObject recurse
 * with level + 1. A container whose children are all scalars goes on one line with ", "
 * separators, except the root object. Otherwise each child gets its own line, indented two spaces
 * per level. Strings and keys both go through AppendJsonString.
 */
#include "base/json_writer.h"

#include <string>

#include "base/json_number.h"

namespace dl {
namespace {

// Taking the byte as unsigned keeps bytes 0x80 and above out of the `c < 0x20` test, so UTF-8
// bytes are never escaped.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  const char* cur = text.data();
  const char* const end = cur + text.size();
  // Bytes that need no escape are appended in runs rather than one at a time; only escaped bytes
  // break a run.
  while (cur != end) {
    // '/', 0x7F and UTF-8 bytes go out as they are, in runs.
    const char* run = cur;
    while (cur != end && !NeedsEscape(static_cast<unsigned char>(*cur))) ++cur;
    out.append(run, cur);
    if (cur == end) break;
    const unsigned char c = static_cast<unsigned char>(*cur++);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out += '"';
}

namespace {

void AppendQuoted(std::string& out, const std::string& text) { AppendJsonString(out, text); }

bool IsContainer(const JsonValue& value) { return value.kind == JsonKind::Array || value.kind == JsonKind::Object; }

// Empty containers count as containers too, so "[[]]" is not flat and is written on separate
// lines.
bool IsFlat(const JsonValue& value) {
  for (const auto& item : value.items) {
    if (IsContainer(item)) return false;
  }
  for (const auto& member : value.members) {
    if (IsContainer(member.second)) return false;
  }
  return true;
}

// Level 2 gives four spaces, so each nesting step adds two.
void AppendIndent(std::string& out, int level) { out.append(static_cast<size_t>(2 * level), ' '); }

void AppendValue(std::string& out, const JsonValue& value, int level);

void AppendArray(std::string& out, const JsonValue& value, int level) {
  if (value.items.empty()) {
    out += "[]";
  } else if (IsFlat(value)) {
    out += '[';
    for (size_t i = 0; i < value.items.size(); ++i) {
      if (i != 0) out += ", ";
      AppendValue(out, value.items[i], level + 1);
    }
    out += ']';
  } else {
    out += "[\n";
    for (size_t i = 0; i < value.items.size(); ++i) {
      AppendIndent(out, level + 1);
      AppendValue(out, value.items[i], level + 1);
      if (i + 1 != value.items.size()) out += ',';
      out += '\n';
    }
    AppendIndent(out, level);
    out += ']';
  }
}

void AppendObject(std::string& out, const JsonValue& value, int level) {
  if (value.members.empty()) {
    out += "{}";
  } else if (level >= 1 && IsFlat(value)) {
    // The root object always gets one line per member.
    out += '{';
    for (size_t i = 0; i < value.members.size(); ++i) {
      if (i != 0) out += ", ";
      AppendQuoted(out, value.members[i].first);
      out += ": ";
      AppendValue(out, value.members[i].second, level + 1);
    }
    out += '}';
  } else {
    out += "{\n";
    for (size_t i = 0; i < value.members.size(); ++i) {
      AppendIndent(out, level + 1);
      AppendQuoted(out, value.members[i].first);
      out += ": ";
      AppendValue(out, value.members[i].second, level + 1);
      if (i + 1 != value.members.size()) out += ',';
      out += '\n';
    }
    AppendIndent(out, level);
    out += '}';
  }
}

void AppendValue(std::string& out, const JsonValue& value, int level) {
  switch (value.kind) {
    case JsonKind::Null: out += "null"; break;
    case JsonKind::Bool: out += value.boolean ? "true" : "false"; break;
    case JsonKind::Number:
      // Integers are written exactly from `integer`. Other numbers go through the double
      // formatter.
      if (value.isInteger) {
        AppendInteger(out, value.integer);
      } else {
        AppendShortestDouble(out, value.number);
      }
      break;
    case JsonKind::String: AppendQuoted(out, value.text); break;
    case JsonKind::Array: AppendArray(out, value, level); break;
    case JsonKind::Object: AppendObject(out, value, level); break;
  }
}

}  // namespace

// Starts at level 0, which is how AppendObject recognises the root.
std::string WriteJson(const JsonValue& value) {
  std::string out;
  AppendValue(out, value, 0);
  out += '\n';
  return out;
}

}  // namespace dl
