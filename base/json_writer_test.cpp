/*
 * Checks WriteJson's exact text for scalars, escapes and layout, and that written text parses back
 * to the same tree. Parsed wraps ParseJson and prints the error and the input when parsing fails.
 * The round-trip tests compare trees with ExpectSame. The last test writes and re-reads
 * pseudo-random bit patterns and requires the same double bit for bit.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"

namespace dl {
namespace {

using namespace std::string_literals;

JsonValue Parsed(const std::string& text) {
  JsonValue value;
  std::string error;
  EXPECT_TRUE(ParseJson(text.data(), text.size(), value, &error)) << error << "\n" << text;
  return value;
}

// The rows cover integers at both 64-bit ends, shortest double text, and an integral double such
// as 12345678901234567890.0, whose nearest double is written as the digits 12345678901234567168.
// Every non-finite value is written as null.
TEST(JsonWriterTest, WritesScalars) {
  const struct {
    JsonValue value;
    const char* text;
  } rows[] = {
      {JsonValue(), "null\n"},
      {JsonValue(true), "true\n"},
      {JsonValue(false), "false\n"},
      {JsonValue(0), "0\n"},
      {JsonValue(-17), "-17\n"},
      {JsonValue(std::numeric_limits<int64_t>::min()), "-9223372036854775808\n"},
      {JsonValue(std::numeric_limits<int64_t>::max()), "9223372036854775807\n"},
      {JsonValue(0.1), "0.1\n"},
      {JsonValue(-2.5), "-2.5\n"},
      {JsonValue(1.0), "1\n"},
      {JsonValue(123456.789), "123456.789\n"},
      {JsonValue(1e21), "1e+21\n"},
      {JsonValue(1e-7), "1e-07\n"},
      {JsonValue(5e-324), "5e-324\n"},
      {JsonValue(1.7976931348623157e308), "1.7976931348623157e+308\n"},
      {JsonValue(12345678901234567890.0), "12345678901234567168\n"},
      {JsonValue(std::numeric_limits<double>::infinity()), "null\n"},
      {JsonValue(-std::numeric_limits<double>::infinity()), "null\n"},
      {JsonValue(std::numeric_limits<double>::quiet_NaN()), "null\n"},
      {JsonValue(""), "\"\"\n"},
      {JsonValue("d\xC3\xBCz"), "\"d\xC3\xBCz\"\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(WriteJson(row.value), row.text);
  }
}

TEST(JsonWriterTest, EscapesOnlyQuotesBackslashesAndControlBytes) {
  EXPECT_EQ(WriteJson(JsonValue("\x01/")), "\"\\u0001/\"\n");
  EXPECT_EQ(WriteJson(JsonValue("\"\\\b\t\n\f\r"s)), "\"\\\"\\\\\\b\\t\\n\\f\\r\"\n");
  EXPECT_EQ(WriteJson(JsonValue("\0\x1f\x0b"s)), "\"\\u0000\\u001f\\u000b\"\n");
  // Bytes from 0x7F upward pass through untouched, valid UTF-8 or not.
  EXPECT_EQ(WriteJson(JsonValue("\x7f\x80\xff \xF0\x9F\x98\x80"s)), "\"\x7f\x80\xff \xF0\x9F\x98\x80\"\n");
  JsonValue object(JsonKind::Object);
  object.Set("k\"\n", JsonValue("v"));
  // Keys are escaped like values. The root object stays multi-line even with one member.
  EXPECT_EQ(WriteJson(object), "{\n  \"k\\\"\\n\": \"v\"\n}\n");
}

// Each row parses the compact input and expects the writer's layout, so a flat child stays on one
// line inside a multi-line parent.
TEST(JsonWriterTest, LaysOutFlatContainersOnOneLineExceptTheRootObject) {
  const struct {
    const char* input;
    const char* output;
  } rows[] = {
      {"[]", "[]\n"},
      {"{}", "{}\n"},
      {"[1,2,\"a\",null]", "[1, 2, \"a\", null]\n"},
      {"{\"a\":1}", "{\n  \"a\": 1\n}\n"},
      {"{\"x\":[1,2],\"y\":{\"s\":\"t\"}}", "{\n  \"x\": [1, 2],\n  \"y\": {\"s\": \"t\"}\n}\n"},
      {"{\"e\":[],\"o\":{}}", "{\n  \"e\": [],\n  \"o\": {}\n}\n"},
      {"[[]]", "[\n  []\n]\n"},
      {"[{}, 1]", "[\n  {},\n  1\n]\n"},
      {"[{\"a\":1,\"b\":[true,false]}]", "[\n  {\n    \"a\": 1,\n    \"b\": [true, false]\n  }\n]\n"},
      {"{\"a\":{\"b\":{\"c\":1}}}", "{\n  \"a\": {\n    \"b\": {\"c\": 1}\n  }\n}\n"},
      {"[[1,[2]]]", "[\n  [\n    1,\n    [2]\n  ]\n]\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(WriteJson(Parsed(row.input)), row.output);
  }
}

// The root object and the `files` array are multi-line because they hold containers. Each file
// object holds only scalars, so it goes on one line.
TEST(JsonWriterTest, WritesAManifestShapedDocumentAsDescribed) {
  JsonValue root(JsonKind::Object);
  root.Set("version", JsonValue(3));
  root.Set("baseUrl", JsonValue("files/"));
  JsonValue& files = root.Set("files", JsonValue(JsonKind::Array));
  for (int i = 1; i <= 2; ++i) {
    JsonValue file(JsonKind::Object);
    file.Set("path", JsonValue("Data/f" + std::to_string(i) + ".dat"));
    file.Set("size", JsonValue(i * 100));
    files.Append(std::move(file));
  }
  EXPECT_EQ(WriteJson(root),
            "{\n"
            "  \"version\": 3,\n"
            "  \"baseUrl\": \"files/\",\n"
            "  \"files\": [\n"
            "    {\"path\": \"Data/f1.dat\", \"size\": 100},\n"
            "    {\"path\": \"Data/f2.dat\", \"size\": 200}\n"
            "  ]\n"
            "}\n");
}

// Same tree and same numbers; a non-integer double with an integral value may
// come back as an integer, which still carries the same double and integer.
void ExpectSame(const JsonValue& a, const JsonValue& b) {
  ASSERT_EQ(a.kind, b.kind);
  switch (a.kind) {
    case JsonKind::Null: break;
    case JsonKind::Bool: EXPECT_EQ(a.boolean, b.boolean); break;
    case JsonKind::Number:
      // Only one direction is required: an integer must stay an integer, while a double with an
      // integral value may come back as one.
      if (a.isInteger) {
        EXPECT_TRUE(b.isInteger);
      }
      EXPECT_EQ(a.integer, b.integer);
      EXPECT_EQ(a.number, b.number);
      break;
    case JsonKind::String: EXPECT_EQ(a.text, b.text); break;
    case JsonKind::Array:
      ASSERT_EQ(a.items.size(), b.items.size());
      for (size_t i = 0; i < a.items.size(); ++i) ExpectSame(a.items[i], b.items[i]);
      break;
    case JsonKind::Object:
      ASSERT_EQ(a.members.size(), b.members.size());
      for (size_t i = 0; i < a.members.size(); ++i) {
        EXPECT_EQ(a.members[i].first, b.members[i].first);
        ExpectSame(a.members[i].second, b.members[i].second);
      }
      break;
  }
}

TEST(JsonWriterTest, WrittenTextReadsBackToTheSameValue) {
  // The text is already in the writer's layout, so writing the parsed tree must reproduce it byte
  // for byte.
  const std::string text =
      "{\n"
      "  \"s\": \"\\\"q\\\\ \\u0000 \\u001f \xC3\xA7 \xF0\x9F\x98\x80 / \x7f\",\n"
      "  \"n\": [0, -1, 9223372036854775807, -9223372036854775808, 0.1, -2.5e-300, 1e+300],\n"
      "  \"big\": 12345678901234567168,\n"
      "  \"t\": [true, false, null],\n"
      "  \"o\": {\"\": \"\", \"a\\u0000b\": 1},\n"
      "  \"deep\": [\n"
      "    [\n"
      "      {\n"
      "        \"x\": []\n"
      "      },\n"
      "      {\"y\": 1}\n"
      "    ]\n"
      "  ]\n"
      "}\n";
  const JsonValue value = Parsed(text);
  EXPECT_EQ(WriteJson(value), text);
  ExpectSame(value, Parsed(WriteJson(value)));
}

TEST(JsonWriterTest, EveryFiniteDoubleReadsBackBitForBit) {
  // Deterministic bit patterns cover subnormals, huge and tiny exponents.
  uint64_t state = 0x9E3779B97F4A7C15u;
  int checked = 0;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double d;
    std::memcpy(&d, &state, sizeof d);
    // Infinities and NaN are skipped because they are written as null, not as numbers.
    if (!std::isfinite(d)) continue;
    const std::string text = WriteJson(JsonValue(d));
    const JsonValue back = Parsed(text);
    ASSERT_EQ(back.kind, JsonKind::Number) << text;
    // Zero is compared by value, so the sign of a zero is not required to survive the round trip.
    if (d == 0.0) {
      EXPECT_EQ(back.number, 0.0) << text;
    } else {
      ASSERT_EQ(std::memcmp(&back.number, &d, sizeof d), 0) << text;
    }
    ++checked;
  }
  // Requiring more than 19000 checks makes sure that only a few patterns were skipped as
  // non-finite.
  EXPECT_GT(checked, 19000);
}

}  // namespace
}  // namespace dl
