// The strict JSON reader over UTF-8 byte text, for the manifest and the hash
// cache. Error texts are Turkish and carry the byte position where reading
// stopped. Separate parses on different threads are independent.
#pragma once

#include <cstddef>
#include <string>

#include "base/json_value.h"

namespace dl {

// Parses one whole document (a UTF-8 byte-order mark is skipped). On failure
// returns false, leaves `value` unchanged and, when `error` is given, stores
// "<message> (konum N)" with N counted from the byte after any byte-order mark.
// Reads the caller's bytes in place; never throws for bad input.
bool ParseJson(const char* data, size_t length, JsonValue& value, std::string* error);

}  // namespace dl
