/*
 * Parses one JSON document into a JsonValue tree by recursive descent and reports the first fault
 * as a message plus a byte offset. ParseJson skips a UTF-8 byte-order mark, runs a Reader over the
 * rest and moves the finished tree into the caller's value only on success. Each Reader method
 * consumes one construct and advances the shared cursor. On a fault Fail records the message, and
 * false passes up every caller unchanged. depth_ counts the open containers against kMaxDepth, and
 * each object folds its repeated keys once its closing brace has been read.
 */
#include "base/json_reader.h"

#include <string>
#include <string_view>

#include "base/json_members.h"
#include "base/json_number.h"
#include "base/json_text.h"

namespace dl {
namespace {

using json_text::AppendUtf8;
using json_text::HexDigit;
using json_text::IsBlank;
using json_text::IsDigit;
using json_text::kMaxDepth;

// All state of one parse. Children are built in place inside their parent, so
// no finished subtree is ever copied; depth is checked before descending, so
// hostile nesting cannot exhaust the stack.
class Reader {
 public:
  // Positions are offsets from begin, which ParseJson sets past any byte-order mark.
  Reader(const char* begin, const char* end) : start_(begin), cur_(begin), end_(end) {}

  bool ParseDocument(JsonValue& out) {
    if (!ParseValue(out)) return false;
    SkipBlanks();
    // For "{} x" the value ends at offset 2 and blanks are skipped, so the fault is reported at
    // offset 3.
    if (cur_ != end_) return Fail("değerden sonra fazladan içerik", cur_);
    return true;
  }

  const char* message() const { return message_; }
  size_t position() const { return position_; }

 private:
  // Only the first failure counts; the callers unwind without adding their own.
  bool Fail(const char* message, const char* at) {
    if (message_ == nullptr) {
      message_ = message;
      position_ = static_cast<size_t>(at - start_);
    }
    return false;
  }

  void SkipBlanks() {
    while (cur_ != end_ && IsBlank(*cur_)) ++cur_;
  }

  bool ParseValue(JsonValue& out) {
    SkipBlanks();
    if (cur_ == end_) return Fail("beklenmedik son", cur_);
    // Any first byte not listed here, such as '}', '+' or '.', goes to ParseNumber, which rejects
    // it as an invalid value.
    switch (*cur_) {
      case '"': out.kind = JsonKind::String; return ParseString(out.text);
      case '[': return ParseArray(out);
      case '{': return ParseObject(out);
      case 't':
        out.kind = JsonKind::Bool;
        out.boolean = true;
        return ParseLiteral("true");
      case 'f': out.kind = JsonKind::Bool; return ParseLiteral("false");
      case 'n': return ParseLiteral("null");
      default: return ParseNumber(out);
    }
  }

  // "tru" fails at the end of the text; "truex" passes here, and the trailing 'x' is rejected
  // later by ParseDocument or by the enclosing container.
  bool ParseLiteral(std::string_view word) {
    for (char expected : word) {
      if (cur_ == end_ || *cur_ != expected) return Fail("geçersiz değer", cur_);
      ++cur_;
    }
    return true;
  }

  bool Descend() {
    // The check runs before the cursor moves past the bracket, so a container one level too deep
    // is reported at its own opening byte.
    if (++depth_ > kMaxDepth) return Fail("çok derin iç içe yapı", cur_);
    return true;
  }

  bool ParseArray(JsonValue& out) {
    if (!Descend()) return false;
    ++cur_;
    out.kind = JsonKind::Array;
    SkipBlanks();
    // An empty array is handled before the loop, so "[,1]" and "[1,]" still reach ParseValue on
    // ',' or ']' and fail there.
    if (cur_ != end_ && *cur_ == ']') {
      ++cur_;
      --depth_;
      return true;
    }
    for (;;) {
      // The child is appended first and then filled in place; if it fails, the partly built tree
      // is thrown away with the local root in ParseJson.
      if (!ParseValue(out.items.emplace_back())) return false;
      SkipBlanks();
      if (cur_ == end_ || (*cur_ != ',' && *cur_ != ']')) {
        return Fail("',' ya da ']' bekleniyordu", cur_);
      }
      // This consumes the ',' or the ']', and only ']' ends the array.
      if (*cur_++ == ']') break;
    }
    --depth_;
    return true;
  }

  bool ParseObject(JsonValue& out) {
    if (!Descend()) return false;
    ++cur_;
    out.kind = JsonKind::Object;
    SkipBlanks();
    if (cur_ != end_ && *cur_ == '}') {
      ++cur_;
      --depth_;
      return true;
    }
    for (;;) {
      // Blanks may follow both the '{' and each ',' before a key.
      SkipBlanks();
      if (cur_ == end_ || *cur_ != '"') return Fail("anahtar bekleniyordu", cur_);
      std::string key;
      if (!ParseString(key)) return false;
      SkipBlanks();
      if (cur_ == end_ || *cur_ != ':') return Fail("':' bekleniyordu", cur_);
      ++cur_;
      // The member is appended before its value is parsed, so the value is built directly in the
      // vector.
      auto& member = out.members.emplace_back(std::move(key), JsonValue());
      if (!ParseValue(member.second)) return false;
      SkipBlanks();
      if (cur_ == end_ || (*cur_ != ',' && *cur_ != '}')) {
        return Fail("',' ya da '}' bekleniyordu", cur_);
      }
      if (*cur_++ == '}') break;
    }
    // Members were appended as read; a repeated key now gives its last value
    // to its first place, as if each had been stored with Set.
    MergeRepeatedKeys(out.members);
    --depth_;
    return true;
  }

  // Reads the four hex digits after "\u"; the cursor stands on the first one.
  bool ReadHex4(uint32_t& value) {
    // The digits are accumulated most significant first; for example, "00e9" gives 0xE9.
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (cur_ == end_) return Fail("eksik \\u kaçışı", cur_);
      const int digit = HexDigit(*cur_);
      if (digit < 0) return Fail("geçersiz \\u kaçışı", cur_);
      value = value * 16 + static_cast<uint32_t>(digit);
      ++cur_;
    }
    return true;
  }

  // The cursor stands just after "\uXXXX" holding a first surrogate half.
  bool ReadSecondHalf(uint32_t first, uint32_t& codePoint) {
    // The six bytes are checked before anything is consumed, so a missing or damaged second escape
    // is reported right after the first half.
    if (end_ - cur_ < 6 || cur_[0] != '\\' || cur_[1] != 'u' || HexDigit(cur_[2]) < 0 || HexDigit(cur_[3]) < 0 ||
        HexDigit(cur_[4]) < 0 || HexDigit(cur_[5]) < 0) {
      return Fail("eksik vekil çifti", cur_);
    }
    cur_ += 2;
    uint32_t second = 0;
    // The result can be ignored because the check above already saw four hex digits.
    ReadHex4(second);
    if (second < 0xDC00 || second > 0xDFFF) return Fail("geçersiz vekil çifti", cur_);
    // For example, 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    codePoint = 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
    return true;
  }

  bool ParseEscape(std::string& out) {
    if (cur_ == end_) return Fail("bitmemiş kaçış", cur_);
    const char letter = *cur_++;
    switch (letter) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return Fail("geçersiz kaçış", cur_);
    }
    uint32_t codePoint = 0;
    if (!ReadHex4(codePoint)) return false;
    // A second half may only follow a first half, so one standing alone is rejected.
    if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) return Fail("yalnız ikinci vekil", cur_);
    if (codePoint >= 0xD800 && codePoint <= 0xDBFF && !ReadSecondHalf(codePoint, codePoint)) {
      return false;
    }
    AppendUtf8(out, codePoint);
    return true;
  }

  // The cursor stands on the opening quotation mark.
  bool ParseString(std::string& out) {
    ++cur_;
    for (;;) {
      // Plain bytes go over in runs; UTF-8 is passed on unchecked.
      const char* run = cur_;
      // The run stops at a quote, a backslash or a byte below 0x20; bytes of 0x80 and above pass,
      // so "a\x7f\xff" is accepted while a raw tab is not.
      while (cur_ != end_) {
        const unsigned char c = static_cast<unsigned char>(*cur_);
        if (c == '"' || c == '\\' || c < 0x20) break;
        ++cur_;
      }
      out.append(run, cur_);
      if (cur_ == end_) return Fail("bitmemiş metin", cur_);
      const char c = *cur_++;
      if (c == '"') return true;
      if (c != '\\') return Fail("metinde denetim karakteri", cur_);
      if (!ParseEscape(out)) return false;
    }
  }

  bool ParseNumber(JsonValue& out) {
    const char* first = cur_;
    // A lone "-" fails here, while "-a" fails below as an invalid value.
    if (*cur_ == '-') {
      ++cur_;
      if (cur_ == end_) return Fail("geçersiz sayı", cur_);
    }
    // For "01" only the "0" is read, and the '1' is then rejected as trailing content or as a
    // missing ',' in a container.
    if (*cur_ == '0') {
      ++cur_;  // leading zeros end the number; what follows is the caller's to judge
    } else if (*cur_ >= '1' && *cur_ <= '9') {
      while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
    } else {
      return Fail("geçersiz değer", cur_);
    }
    bool whole = true;
    if (cur_ != end_ && *cur_ == '.') {
      whole = false;
      ++cur_;
      // At least one digit must follow the point, so "1." and "1.e3" fail.
      if (cur_ == end_ || !IsDigit(*cur_)) return Fail("geçersiz sayı", cur_);
      while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
    }
    if (cur_ != end_ && (*cur_ == 'e' || *cur_ == 'E')) {
      whole = false;
      ++cur_;
      if (cur_ != end_ && (*cur_ == '+' || *cur_ == '-')) ++cur_;
      // An exponent needs a digit after its optional sign, so "1e" and "1e+" fail.
      if (cur_ == end_ || !IsDigit(*cur_)) return Fail("geçersiz sayı", cur_);
      while (cur_ != end_ && IsDigit(*cur_)) ++cur_;
    }
    const std::string_view text(first, static_cast<size_t>(cur_ - first));
    out.kind = JsonKind::Number;
    // A whole number within range is kept exactly. "9223372036854775808" overflows IntegerFromText
    // and takes the double path, where TruncateToInt64 turns it into INT64_MIN, since 2^63 is not
    // below the bound.
    if (whole && IntegerFromText(text, out.integer)) {
      out.isInteger = true;
      out.number = static_cast<double>(out.integer);
      return true;
    }
    // When the conversion reports a number out of range, such as 1e999, the document fails here.
    if (!DoubleFromText(text, out.number)) return Fail("geçersiz sayı", cur_);
    out.integer = TruncateToInt64(out.number);
    return true;
  }

  const char* const start_;
  const char* cur_;
  const char* const end_;
  int depth_ = 0;
  const char* message_ = nullptr;
  size_t position_ = 0;
};

}  // namespace

bool ParseJson(const char* data, size_t length, JsonValue& value, std::string* error) {
  const char* begin = data;
  const char* end = data + length;
  // All three mark bytes are required. "\xEF\xBB" is not stripped and fails as an invalid value,
  // while a bare mark leaves empty text and fails as an unexpected end.
  if (length > 2 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB &&
      static_cast<unsigned char>(data[2]) == 0xBF) {
    begin += 3;
  }
  // The error is cleared so that a successful parse leaves it empty.
  if (error != nullptr) error->clear();
  Reader reader(begin, end);
  // The tree is parsed into a local value, so the caller's value keeps its old content when
  // parsing fails.
  JsonValue root;
  if (!reader.ParseDocument(root)) {
    if (error != nullptr) {
      *error = std::string(reader.message()) + " (konum " + std::to_string(reader.position()) + ")";
    }
    return false;
  }
  value = std::move(root);
  return true;
}

}  // namespace dl
