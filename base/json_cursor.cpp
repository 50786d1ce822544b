/*
 * Reads JSON text forward without building a tree: the caller asks for each value in turn, using
 * Peek to learn its kind, then String, Integer, Bool, BeginObject with NextMember or BeginArray
 * with NextItem, or Skip to pass over it, and Finish to check that the text is spent. cur_ walks
 * toward end_, and every error goes through Fail, which sets failed_ and moves cur_ to end_, so
 * later calls return false without reading. depth_ counts open containers up to kMaxDepth, and
 * opened_ marks a container just entered so that its first NextMember or NextItem needs no comma.
 */
#include "base/json_cursor.h"

#include "base/json_number.h"
#include "base/json_text.h"

namespace dl {
namespace {

using json_text::AppendUtf8;
using json_text::HexDigit;
using json_text::IsBlank;
using json_text::IsDigit;
using json_text::kMaxDepth;

}  // namespace

// The three mark bytes are skipped only when all three are present.
JsonCursor::JsonCursor(const char* data, size_t length) : cur_(data), end_(data + length) {
  if (length > 2 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
      static_cast<unsigned char>(data[2]) == 0xBF) {
    cur_ += 3;
  }
}

bool JsonCursor::Fail() {
  failed_ = true;
  cur_ = end_;
  return false;
}

void JsonCursor::SkipBlanks() {
  while (cur_ != end_ && IsBlank(*cur_)) ++cur_;
}

bool JsonCursor::Peek(JsonKind& kind) {
  if (failed_) return false;
  SkipBlanks();
  if (cur_ == end_) return Fail();
  switch (*cur_) {
    case '"': kind = JsonKind::String; break;
    case '[': kind = JsonKind::Array; break;
    case '{': kind = JsonKind::Object; break;
    case 't':
    case 'f': kind = JsonKind::Bool; break;
    case 'n': kind = JsonKind::Null; break;
    // Anything else is taken as a number; a byte that cannot start one is rejected by ScanNumber.
    default: kind = JsonKind::Number; break;
  }
  return true;
}

bool JsonCursor::Descend() {
  // Nesting deeper than kMaxDepth fails before the bracket is consumed, which also bounds Skip's
  // recursion.
  if (++depth_ > kMaxDepth) return Fail();
  ++cur_;
  opened_ = true;
  return true;
}

bool JsonCursor::BeginObject() {
  if (failed_) return false;
  SkipBlanks();
  if (cur_ == end_ || *cur_ != '{') return Fail();
  return Descend();
}

bool JsonCursor::BeginArray() {
  if (failed_) return false;
  SkipBlanks();
  if (cur_ == end_ || *cur_ != '[') return Fail();
  return Descend();
}

// After an item or member: ',' gives the next one, `close` ends the container.
bool JsonCursor::AfterItem(char close, bool& more) {
  SkipBlanks();
  if (opened_) {
    opened_ = false;
    // Right after the opening bracket no comma is allowed: the close ends an empty container, and
    // anything else is the first item; at the end of the text more is true and the following read
    // fails.
    more = cur_ == end_ || *cur_ != close;
  } else if (cur_ != end_ && *cur_ == ',') {
    ++cur_;
    more = true;
  } else if (cur_ != end_ && *cur_ == close) {
    more = false;
  } else {
    return Fail();
  }
  // Closing consumes the bracket and leaves the container's depth.
  if (!more) {
    ++cur_;
    --depth_;
  }
  return true;
}

bool JsonCursor::NextMember(std::string_view& key) {
  bool more = false;
  if (failed_ || !AfterItem('}', more) || !more) return false;
  SkipBlanks();
  if (cur_ == end_ || *cur_ != '"') return Fail();
  // The key goes into keyBuffer_, not valueBuffer_, so a key with escapes stays valid while the
  // member's value is read with String.
  if (!ReadString(keyBuffer_, key)) return false;
  SkipBlanks();
  if (cur_ == end_ || *cur_ != ':') return Fail();
  ++cur_;
  return true;
}

bool JsonCursor::NextItem() {
  bool more = false;
  // After ',' more is true, so a trailing comma as in [1,] leaves the caller on ']', which Peek
  // takes for a number and ScanNumber rejects.
  return !failed_ && AfterItem(']', more) && more;
}

bool JsonCursor::Literal(std::string_view word) {
  for (char expected : word) {
    if (cur_ == end_ || *cur_ != expected) return Fail();
    ++cur_;
  }
  return true;
}

bool JsonCursor::ReadHex4(uint32_t& value) {
  value = 0;
  for (int i = 0; i < 4; ++i) {
    if (cur_ == end_) return Fail();
    const int digit = HexDigit(*cur_);
    if (digit < 0) return Fail();
    value = value * 16 + static_cast<uint32_t>(digit);
    ++cur_;
  }
  return true;
}

bool JsonCursor::ReadEscape(std::string& out) {
  if (cur_ == end_) return Fail();
  switch (*cur_++) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return Fail();
  }
  uint32_t codePoint = 0;
  if (!ReadHex4(codePoint)) return false;
  if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) return Fail();
  if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
    if (end_ - cur_ < 2 || cur_[0] != '\\' || cur_[1] != 'u') return Fail();
    cur_ += 2;
    uint32_t second = 0;
    if (!ReadHex4(second)) return false;
    if (second < 0xDC00 || second > 0xDFFF) return Fail();
    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (second - 0xDC00);
  }
  AppendUtf8(out, codePoint);
  return true;
}

// The cursor stands on the opening quotation mark. A string without escapes,
// the usual case, is never copied.
bool JsonCursor::ReadString(std::string& buffer, std::string_view& text) {
  ++cur_;
  bool copied = false;
  for (;;) {
    const char* run = cur_;
    while (cur_ != end_) {
      const unsigned char c = static_cast<unsigned char>(*cur_);
      // Raw bytes below 0x20 end the run and then fail below, since a control character is
      // accepted only as an escape.
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++cur_;
    }
    if (cur_ == end_) return Fail();
    const char c = *cur_++;
    if (c == '"' && !copied) {
      text = std::string_view(run, static_cast<size_t>(cur_ - 1 - run));
      return true;
    }
    // Once an escape is met, the runs before and after it are gathered in the buffer, and the
    // returned view points into that buffer, valid until it is next filled.
    if (!copied) buffer.clear();
    copied = true;
    buffer.append(run, cur_ - 1);
    if (c == '"') {
      text = buffer;
      return true;
    }
    if (c != '\\') return Fail();
    if (!ReadEscape(buffer)) return false;
  }
}

bool JsonCursor::String(std::string_view& text) {
  if (failed_) return false;
  SkipBlanks();
  if (cur_ == end_ || *cur_ != '"') return Fail();
  return ReadString(valueBuffer_, text);
}

bool JsonCursor::ScanNumber(std::string_view& text, bool& whole) {
  const char* first = cur_;
  if (cur_ != end_ && *cur_ == '-') ++cur_;
  if (cur_ == end_) return Fail();
  // A leading zero stands alone, so "01" scans as 0 and the 1 is left for the next separator check
  // or Finish to reject.
  if (*cur_ == '0') {
    ++cur_;
  } else if (*cur_ >= '1' && *cur_ <= '9') {
    while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
  } else {
    return Fail();
  }
  whole = true;
  if (cur_ != end_ && *cur_ == '.') {
    whole = false;
    ++cur_;
    if (cur_ == end_ || !IsDigit(*cur_)) return Fail();
    while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
  }
  if (cur_ != end_ && (*cur_ == 'e' || *cur_ == 'E')) {
    whole = false;
    ++cur_;
    if (cur_ != end_ && (*cur_ == '+' || *cur_ == '-')) ++cur_;
    if (cur_ == end_ || !IsDigit(*cur_)) return Fail();
    while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
  }
  text = std::string_view(first, static_cast<size_t>(cur_ - first));
  return true;
}

bool JsonCursor::Integer(int64_t& value) {
  if (failed_) return false;
  SkipBlanks();
  std::string_view text;
  bool whole = false;
  if (!ScanNumber(text, whole)) return false;
  // A fraction or exponent fails even when the value is whole, as in 1.0 or 1e2, and so does any
  // text IntegerFromText refuses.
  if (!whole || !IntegerFromText(text, value)) return Fail();
  return true;
}

bool JsonCursor::Bool(bool& value) {
  if (failed_) return false;
  SkipBlanks();
  if (cur_ != end_ && *cur_ == 't') {
    value = true;
    return Literal("true");
  }
  // Any byte other than 't' must start "false"; a mismatch fails through Literal.
  value = false;
  return Literal("false");
}

bool JsonCursor::Skip() {
  JsonKind kind = JsonKind::Null;
  if (!Peek(kind)) return false;
  switch (kind) {
    case JsonKind::String: {
      std::string_view ignored;
      return ReadString(valueBuffer_, ignored);
    }
    case JsonKind::Array:
      if (!BeginArray()) return false;
      while (NextItem())
        if (!Skip()) return false;
      return !failed_;
    case JsonKind::Object: {
      if (!BeginObject()) return false;
      std::string_view key;
      while (NextMember(key))
        if (!Skip()) return false;
      return !failed_;
    }
    case JsonKind::Bool: {
      bool ignored = false;
      return Bool(ignored);
    }
    case JsonKind::Null: return Literal("null");
    case JsonKind::Number: {
      std::string_view text;
      bool whole = false;
      if (!ScanNumber(text, whole)) return false;
      int64_t integer = 0;
      double number = 0;
      // A whole number that IntegerFromText refuses is tried as a double before the value counts
      // as invalid.
      if (whole && IntegerFromText(text, integer)) return true;
      return DoubleFromText(text, number) || Fail();
    }
  }
  return Fail();
}

bool JsonCursor::Finish() {
  if (failed_) return false;
  SkipBlanks();
  // Trailing blanks are allowed; any other byte left over, or a container still open, makes the
  // text invalid.
  return cur_ == end_ && depth_ == 0;
}

}  // namespace dl
