// A forward-only reader over one JSON document, for callers that fill their own
// records straight from the text instead of building a JsonValue tree. It
// accepts exactly the documents ParseJson accepts (same blanks, byte-order mark,
// escapes, numbers and nesting limit) but keeps no message: every call returns
// false on the first fault and the cursor stays failed. A caller that needs the
// message reads the same bytes again with ParseJson. One thread, one document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"

namespace dl {

class JsonCursor {
 public:
  // Reads the caller's bytes in place; they must outlive the cursor.
  JsonCursor(const char* data, size_t length);

  // The kind of the next value, judged by its first byte; false at the end of
  // the text. A Number may still turn out malformed when it is read.
  bool Peek(JsonKind& kind);

  // Objects: BeginObject, then while NextMember gives a key, one value read
  // (or Skip) per key. NextMember gives false after the closing '}' and on a
  // fault; failed() tells the two apart. Every Begin is followed by its Next.
  bool BeginObject();
  bool NextMember(std::string_view& key);

  // Arrays: BeginArray, then while NextItem gives true, one value per item.
  bool BeginArray();
  bool NextItem();

  // A string's decoded bytes. The view lies in the text, or in a buffer the
  // next String call (for a value) or NextMember call (for a key) reuses.
  bool String(std::string_view& text);
  // A whole number within the signed 64-bit range; any other number fails,
  // though ParseJson would take it.
  bool Integer(int64_t& value);
  bool Bool(bool& value);
  // Any one value, checked as ParseJson checks it.
  bool Skip();

  // True when only blanks follow the document's value.
  bool Finish();

  bool failed() const { return failed_; }

 private:
  bool Fail();
  void SkipBlanks();
  bool Literal(std::string_view word);
  bool ReadString(std::string& buffer, std::string_view& text);
  bool ReadEscape(std::string& out);
  bool ReadHex4(uint32_t& value);
  // Scans the number's bytes; `whole` when it has no fraction and no exponent.
  bool ScanNumber(std::string_view& text, bool& whole);
  bool Descend();
  bool AfterItem(char close, bool& more);

  const char* cur_;
  const char* const end_;
  int depth_ = 0;
  bool failed_ = false;
  // Set by a Begin: the next Next call is the container's first.
  bool opened_ = false;
  std::string keyBuffer_;
  std::string valueBuffer_;
};

}  // namespace dl
