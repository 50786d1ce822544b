// The indenting JSON writer. Separate writes on different threads are
// independent.
#pragma once

#include <string>
#include <string_view>

#include "base/json_value.h"

namespace dl {

// The document text, indented, ending in one line feed. Cannot fail; a
// non-finite double is written as null.
std::string WriteJson(const JsonValue& value);

// `text` quoted and escaped as WriteJson writes a string, for callers that
// write a document of their own shape without building a tree.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace dl
