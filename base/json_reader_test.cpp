/*
 * Tests ParseJson against exact error texts and positions, the nesting limit, every value kind,
 * exact number reading, string escapes and repeated keys. ParseError and ParseOk wrap each call:
 * the first returns the error text, or a marker on success, and the second expects success with an
 * emptied error. The table tests loop over rows under SCOPED_TRACE so a failing row names its
 * input. Positions are byte offsets counted after a skipped byte-order mark, so "\xEF\xBB\xBF[1,]"
 * fails at 3 just as "[1,]" does; a second mark is not skipped and fails at 0.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"

namespace dl {
namespace {

using namespace std::string_literals;

// kMin64 is also the expected `integer` for any double outside the 64-bit range, which the reader
// stores as the most negative value.
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

// Returns "(parsed)" on success so an unexpected success still fails the string comparison and
// shows a readable value.
std::string ParseError(const std::string& input) {
  JsonValue value;
  std::string error;
  if (ParseJson(input.data(), input.size(), value, &error)) return "(parsed)";
  return error;
}

JsonValue ParseOk(const std::string& input) {
  JsonValue value;
  // The error starts non-empty so the check below also proves that a successful parse clears it to
  // "".
  std::string error = "not cleared";
  EXPECT_TRUE(ParseJson(input.data(), input.size(), value, &error)) << error;
  EXPECT_EQ(error, "");
  return value;
}

// `expected` is the whole message, position included, so a row fails if either the text or the
// byte offset changes.
struct ErrorRow {
  std::string input;
  const char* expected;
};

TEST(JsonReaderTest, ReportsTheFirstErrorWithItsPosition) {
  // Each row shows one failure and where it stops. For example, "nul1" fails at byte 3, where '1'
  // breaks the literal, while "truex" matches true and fails at 4 as trailing content. "[1 2]"
  // stops at the '2' in byte 3, where a comma or bracket was needed. Numbers out of range fail at
  // their end: "1e400" at 5, and "1" followed by 400 zeros and ".5" at 1 + 400 + 2 = 403.
  const ErrorRow rows[] = {
      // Structure.
      {"", "beklenmedik son (konum 0)"},
      {"\xEF\xBB\xBF", "beklenmedik son (konum 0)"},
      {" \t\r\n", "beklenmedik son (konum 4)"},
      {"[", "beklenmedik son (konum 1)"},
      {"{\"a\":", "beklenmedik son (konum 5)"},
      {" [1, 2] x", "değerden sonra fazladan içerik (konum 8)"},
      {"[1, 2] x", "değerden sonra fazladan içerik (konum 7)"},
      {"[1]\n\n]", "değerden sonra fazladan içerik (konum 5)"},
      {"01", "değerden sonra fazladan içerik (konum 1)"},
      {"truex", "değerden sonra fazladan içerik (konum 4)"},
      {"[1,]", "geçersiz değer (konum 3)"},
      {"[1 2]", "',' ya da ']' bekleniyordu (konum 3)"},
      {"[1", "',' ya da ']' bekleniyordu (konum 2)"},
      {"[truex]", "',' ya da ']' bekleniyordu (konum 5)"},
      {"{\"a\":1,}", "anahtar bekleniyordu (konum 7)"},
      {"{1:2}", "anahtar bekleniyordu (konum 1)"},
      {"{", "anahtar bekleniyordu (konum 1)"},
      {"{'a':1}", "anahtar bekleniyordu (konum 1)"},
      {"{\"a\" 1}", "':' bekleniyordu (konum 5)"},
      {"{\"a\"", "':' bekleniyordu (konum 4)"},
      {"{\"a\":1 \"b\":2}", "',' ya da '}' bekleniyordu (konum 7)"},
      {"{\"a\":1", "',' ya da '}' bekleniyordu (konum 6)"},
      {"{\"a\":1]", "',' ya da '}' bekleniyordu (konum 6)"},
      // Values that cannot start, and literals.
      {"tru", "geçersiz değer (konum 3)"},
      {"nul1", "geçersiz değer (konum 3)"},
      {"fals", "geçersiz değer (konum 4)"},
      {"True", "geçersiz değer (konum 0)"},
      {"]", "geçersiz değer (konum 0)"},
      {"+1", "geçersiz değer (konum 0)"},
      {".5", "geçersiz değer (konum 0)"},
      {"-a", "geçersiz değer (konum 1)"},
      {"\f1", "geçersiz değer (konum 0)"},
      {"/*c*/1", "geçersiz değer (konum 0)"},
      {"\xEF\xBB", "geçersiz değer (konum 0)"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "1",
       "geçersiz değer (konum 0)"},
      {"\xEF\xBB\xBF[1,]", "geçersiz değer (konum 3)"},
      // Numbers.
      {"-", "geçersiz sayı (konum 1)"},
      {"1.", "geçersiz sayı (konum 2)"},
      {"1.x", "geçersiz sayı (konum 2)"},
      {"1.e5", "geçersiz sayı (konum 2)"},
      {"1e", "geçersiz sayı (konum 2)"},
      {"1e+", "geçersiz sayı (konum 3)"},
      {"1E-]", "geçersiz sayı (konum 3)"},
      {"1e400", "geçersiz sayı (konum 5)"},
      {"-1e400", "geçersiz sayı (konum 6)"},
      {"[0, 1e400]", "geçersiz sayı (konum 9)"},
      {"1e-400", "geçersiz sayı (konum 6)"},
      {"1" + std::string(400, '0') + ".5", "geçersiz sayı (konum 403)"},
      // Strings.
      {"\"abc", "bitmemiş metin (konum 4)"},
      {"\"\\u0000", "bitmemiş metin (konum 7)"},
      {"\"a\tb\"", "metinde denetim karakteri (konum 3)"},
      {"\"a\nb\"", "metinde denetim karakteri (konum 3)"},
      {"\"\x1f\"", "metinde denetim karakteri (konum 2)"},
      {"\"\\", "bitmemiş kaçış (konum 2)"},
      {"\"\\x\"", "geçersiz kaçış (konum 3)"},
      {"\"\\U0041\"", "geçersiz kaçış (konum 3)"},
      {"\"\\u12\"", "geçersiz \\u kaçışı (konum 5)"},
      {"\"\\u12G4\"", "geçersiz \\u kaçışı (konum 5)"},
      {"\"\\u12", "eksik \\u kaçışı (konum 5)"},
      {"\"\\u", "eksik \\u kaçışı (konum 3)"},
      {"\"\\ude00\"", "yalnız ikinci vekil (konum 7)"},
      {"\"\\udfff\"", "yalnız ikinci vekil (konum 7)"},
      {"\"\\ud83d\"", "eksik vekil çifti (konum 7)"},
      {"\"\\ud83d", "eksik vekil çifti (konum 7)"},
      {"\"\\ud83dx\\ude00\"", "eksik vekil çifti (konum 7)"},
      {"\"\\ud83d\\n\\ude00\"", "eksik vekil çifti (konum 7)"},
      {"\"\\ud83d\\ude0\"", "eksik vekil çifti (konum 7)"},
      {"\"\\ud83d\\u", "eksik vekil çifti (konum 7)"},
      {"\"\\ud83d\\u0041\"", "geçersiz vekil çifti (konum 13)"},
      {"\"\\udbff\\ud800\"", "geçersiz vekil çifti (konum 13)"},
      {"[\"ok\", \"\\ud800\\ue000\"]", "geçersiz vekil çifti (konum 20)"},
      // NUL bytes are bytes like any other, never an end of text.
      {"\0"s, "geçersiz değer (konum 0)"},
      {"[1,\0]"s, "geçersiz değer (konum 3)"},
      {"1\0"s, "değerden sonra fazladan içerik (konum 1)"},
      {"{\"a\":1\0}"s, "',' ya da '}' bekleniyordu (konum 6)"},
      {"\"a\0b\""s, "metinde denetim karakteri (konum 3)"},
  };
  // Rows holding NUL bytes are built with the s suffix, so the std::string keeps the bytes after
  // the NUL and `input.size()` counts them.
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE("input: " + row.input);
    EXPECT_EQ(ParseError(row.input), row.expected);
  }
}

// On failure the value keeps its old String kind and text. A null error pointer is accepted, and
// null data of length 0 reads as an empty document and fails. A success replaces the whole value.
TEST(JsonReaderTest, FailureLeavesTheCallersValueAndAcceptsNoErrorText) {
  JsonValue value("kept");
  std::string error;
  const std::string bad = "{\"a\": [1, 2, {\"b\": tru}]}";
  EXPECT_FALSE(ParseJson(bad.data(), bad.size(), value, &error));
  // 22 is the '}' right after "tru", the first byte that breaks the literal inside the nested
  // array and object.
  EXPECT_EQ(error, "geçersiz değer (konum 22)");
  EXPECT_EQ(value.kind, JsonKind::String);
  EXPECT_EQ(value.text, "kept");
  EXPECT_FALSE(ParseJson(bad.data(), bad.size(), value, nullptr));
  EXPECT_EQ(value.text, "kept");
  // Null data with length 0 reads as an empty document, so this fails the same way "" does.
  EXPECT_FALSE(ParseJson(nullptr, 0, value, nullptr));
  EXPECT_TRUE(ParseJson("7", 1, value, nullptr));
  EXPECT_EQ(value.kind, JsonKind::Number);
  // The String's old text is gone, so success assigns a whole new value rather than setting only
  // the number fields.
  EXPECT_EQ(value.text, "");
}

// For example, Nested(2, '[', ']') is "[[]]": depth opening brackets, then as many closing ones.
std::string Nested(int depth, char open, char close) {
  return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

// Each level adds the 5 bytes {"a": so with 65 levels the 65th '{' sits at 64 * 5 = 320, the
// position expected below.
std::string NestedObjects(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text += std::string(static_cast<size_t>(depth), '}');
  return text;
}

TEST(JsonReaderTest, AcceptsSixtyFourLevelsAndRefusesTheSixtyFifth) {
  JsonValue value = ParseOk(Nested(64, '[', ']'));
  int depth = 0;
  // Follows the first item down the chain; the innermost array is empty, so the loop counts it and
  // then stops at 64.
  for (const JsonValue* v = &value; v->kind == JsonKind::Array; v = &v->items[0]) {
    ++depth;
    if (v->items.empty()) break;
  }
  EXPECT_EQ(depth, 64);
  // The 65th '[' is at byte 64, and that byte is what the error reports.
  EXPECT_EQ(ParseError(Nested(65, '[', ']')), "çok derin iç içe yapı (konum 64)");

  ParseOk(NestedObjects(64));
  EXPECT_EQ(ParseError(NestedObjects(65)), "çok derin iç içe yapı (konum 320)");
  // Closing a container gives its level back: siblings may each go 63 deeper.
  const std::string deep63 = Nested(63, '[', ']');
  ParseOk("[" + deep63 + ", " + deep63 + "]");
  ParseOk("{\"x\": " + deep63 + ", \"y\": " + NestedObjects(63) + "}");
  // Here the 63rd bracket of the second run is the 65th level.
  const std::string tooDeep = "[" + deep63 + ", [" + deep63 + "]]";
  // The offset is 1 for the outer '[', 126 for deep63, 2 for ", " and 1 for the '[' that makes
  // level 2. Then 62 more bytes reach the run's 63rd bracket, which would be level 65: 192 in all.
  EXPECT_EQ(ParseError(tooDeep), "çok derin iç içe yapı (konum " + std::to_string(1 + 126 + 2 + 1 + 62) + ")");
}

TEST(JsonReaderTest, HostileNestingFailsAtTheLimitWithoutDescending) {
  // 64 MiB of '[' still fails at byte 64, the same result as for 65 brackets, however long the
  // input.
  const std::string brackets(64u << 20, '[');
  EXPECT_EQ(ParseError(brackets), "çok derin iç içe yapı (konum 64)");
  std::string mixed;
  for (int i = 0; i < 1000; ++i) mixed += "{\"k\":[";
  // Each "{\"k\":[" unit is 6 bytes and opens two levels, so 32 units reach 64 levels and the next
  // '{', at 32 * 6 = 192, fails.
  EXPECT_EQ(ParseError(mixed), "çok derin iç içe yapı (konum 192)");
}

TEST(JsonReaderTest, ReadsScalarsAndContainersOfEveryKind) {
  EXPECT_EQ(ParseOk("null").kind, JsonKind::Null);
  JsonValue t = ParseOk(" true ");
  EXPECT_EQ(t.kind, JsonKind::Bool);
  EXPECT_TRUE(t.boolean);
  JsonValue f = ParseOk("false");
  EXPECT_EQ(f.kind, JsonKind::Bool);
  EXPECT_FALSE(f.boolean);
  EXPECT_EQ(ParseOk("\"root\"").text, "root");
  // The byte-order mark is skipped before the value; the document after it is the bare object.
  EXPECT_EQ(ParseOk("\xEF\xBB\xBF{}").kind, JsonKind::Object);

  JsonValue array = ParseOk(" \t[1, 2]\r\n ");
  ASSERT_EQ(array.kind, JsonKind::Array);
  ASSERT_EQ(array.items.size(), 2u);
  EXPECT_EQ(array.items[0].integer, 1);
  EXPECT_EQ(array.items[1].integer, 2);
  EXPECT_TRUE(ParseOk("[ ]").items.empty());

  // Blanks around ':' and ',' are ignored, and members keep document order, so index 0 is "n" and
  // index 3 is "o".
  JsonValue object = ParseOk("{ \"n\" : null , \"s\":\"x\",\"a\":[{}],\"o\":{\"b\":false}}");
  ASSERT_EQ(object.kind, JsonKind::Object);
  ASSERT_EQ(object.members.size(), 4u);
  EXPECT_EQ(object.members[0].first, "n");
  EXPECT_EQ(object.members[0].second.kind, JsonKind::Null);
  EXPECT_EQ(object.members[1].second.text, "x");
  EXPECT_EQ(object.members[2].second.items.at(0).kind, JsonKind::Object);
  EXPECT_EQ(object.members[3].second.members.at(0).first, "b");
  // The empty key is a valid key, and it is kept as "".
  EXPECT_EQ(ParseOk("{\"\":1}").members.at(0).first, "");
}

// `integer` and `number` are both checked for every row, including doubles, where `integer` holds
// the truncated value.
struct NumberRow {
  const char* input;
  bool isInteger;
  int64_t integer;
  double number;
};

TEST(JsonReaderTest, ReadsNumbersExactlyAndRoundsDoublesCorrectly) {
  // An integer literal inside 64 bits stays exact in `integer` while `number` rounds:
  // 9007199254740993 gives ...992.0. One past either end, or any fraction or exponent, makes a
  // double, with `integer` truncated toward zero, so 25e-1 gives 2 and 2.5. Past the 64-bit range
  // it holds kMin64. "-0" is the integer 0, while "-0.0" keeps its sign.
  const NumberRow rows[] = {
      {"0", true, 0, 0.0},
      {"-0", true, 0, 0.0},
      {"42", true, 42, 42.0},
      {"9223372036854775807", true, kMax64, 9223372036854775807.0},
      {"-9223372036854775808", true, kMin64, -9223372036854775808.0},
      {"9007199254740993", true, 9007199254740993, 9007199254740992.0},
      {"9223372036854775808", false, kMin64, 9223372036854775808.0},
      {"-9223372036854775809", false, kMin64, -9223372036854775808.0},
      {"123456789012345678901234567890", false, kMin64, 1.2345678901234568e29},
      {"1.0", false, 1, 1.0},
      {"-2.7", false, -2, -2.7},
      {"0.5", false, 0, 0.5},
      {"1E+2", false, 100, 100.0},
      {"25e-1", false, 2, 2.5},
      {"1e19", false, kMin64, 1e19},
      {"-0.0", false, 0, -0.0},
      {"0.1", false, 0, 0.1},
      {"5e-324", false, 0, 5e-324},
      {"1.7976931348623157e308", false, kMin64, 1.7976931348623157e308},
      {"2.2250738585072011e-308", false, 0, 2.2250738585072011e-308},
      // Exactly half-way between 1 and the next double: ties go to even.
      {"1.00000000000000011102230246251565404236316680908203125", false, 1, 1.0},
      {"1.00000000000000011102230246251565404236316680908203126", false, 1, 1.0000000000000002},
      {"9007199254740993.0", false, 9007199254740992, 9007199254740992.0},
  };
  for (const NumberRow& row : rows) {
    SCOPED_TRACE(row.input);
    JsonValue value = ParseOk(row.input);
    ASSERT_EQ(value.kind, JsonKind::Number);
    EXPECT_EQ(value.isInteger, row.isInteger);
    EXPECT_EQ(value.integer, row.integer);
    EXPECT_EQ(value.number, row.number);
    // signbit is checked separately because -0.0 == 0.0 compares equal and would hide a lost sign.
    EXPECT_EQ(std::signbit(value.number), std::signbit(row.number));
  }
}

TEST(JsonReaderTest, DecodesEscapesAndPassesOtherBytesThrough) {
  const struct {
    std::string input;
    std::string text;
  } rows[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u0041\u00e7\u00C7\u20AC")", "A\xC3\xA7\xC3\x87\xE2\x82\xAC"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},
      {R"("a\u0000b")", "a\0b"s},
      {R"("\u007f\u0080\u07ff\u0800\uffff")", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
      {"\"\xC3\xA7\xFF\xFE\x7F/\"", "\xC3\xA7\xFF\xFE\x7F/"},
      {"\"\"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("input: " + row.input);
    JsonValue value = ParseOk(row.input);
    EXPECT_EQ(value.kind, JsonKind::String);
    EXPECT_EQ(value.text, row.text);
  }
  // Keys go through the same escape decoding as values, NUL bytes included.
  JsonValue key = ParseOk(R"({"a\u0000b": 1, "\ud83d\ude00": 2})");
  ASSERT_EQ(key.members.size(), 2u);
  EXPECT_EQ(key.members[0].first, "a\0b"s);
  EXPECT_EQ(key.members[1].first, "\xF0\x9F\x98\x80");
}

// A repeated key keeps the position of its first appearance and takes the value of its last.
TEST(JsonReaderTest, RepeatedKeyKeepsItsFirstPlaceAndLastValue) {
  JsonValue twice = ParseOk(R"({"a": 1, "a": 2})");
  ASSERT_EQ(twice.members.size(), 1u);
  EXPECT_EQ(twice.members[0].first, "a");
  EXPECT_EQ(twice.members[0].second.integer, 2);

  // Following the rule, "a" ends at index 0 with 5, "b" at 1 with "x" and "d" at 2, so 3 members
  // remain from 6 pairs.
  JsonValue mixed = ParseOk(R"({"a": 1, "b": [2], "a": {"c": 3}, "d": 4, "b": "x", "a": 5})");
  ASSERT_EQ(mixed.members.size(), 3u);
  EXPECT_EQ(mixed.members[0].first, "a");
  EXPECT_EQ(mixed.members[0].second.integer, 5);
  EXPECT_EQ(mixed.members[1].first, "b");
  EXPECT_EQ(mixed.members[1].second.text, "x");
  EXPECT_EQ(mixed.members[2].first, "d");

  // Keys differing only after a NUL byte or in case are different keys.
  JsonValue distinct = ParseOk("{\"a\": 1, \"a\\u0000\": 2, \"A\": 3}");
  // Keys that differ only by case or by a byte after a NUL are all different keys, so all 3 stay.
  EXPECT_EQ(distinct.members.size(), 3u);
}

TEST(JsonReaderTest, RepeatedKeysInLargeObjectsFollowTheSameRule) {
  // Forty distinct keys, then every third again, then "k0" a third time.
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  for (int i = 0; i < 40; i += 3) text += "\"k" + std::to_string(i) + "\": " + std::to_string(1000 + i) + ", ";
  text += "\"k0\": 7777}";
  JsonValue value = ParseOk(text);
  ASSERT_EQ(value.members.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(value.members[static_cast<size_t>(i)].first, "k" + std::to_string(i));
    // k0 gets 7777 from its third appearance. Other multiples of 3 get 1000 + i from their repeat,
    // e.g. k39 gets 1039, and the rest keep i.
    const int64_t expected = i == 0 ? 7777 : (i % 3 == 0 ? 1000 + i : i);
    EXPECT_EQ(value.members[static_cast<size_t>(i)].second.integer, expected);
  }
}

// Only completion and the result are checked; nothing measures time.
TEST(JsonReaderTest, ObjectWithVeryManyKeysStaysLinearish) {
  // Pairwise key checks would need 5e9 comparisons here.
  std::string text = "{";
  for (int i = 0; i < 100000; ++i) {
    if (i != 0) text += ',';
    text += "\"" + std::to_string(i) + "\":" + std::to_string(i);
  }
  // The repeated "5" replaces member 5 in place, so the count stays 100000 and index 5 holds -1.
  text += ",\"5\":-1}";
  JsonValue value = ParseOk(text);
  ASSERT_EQ(value.members.size(), 100000u);
  EXPECT_EQ(value.members[5].second.integer, -1);
  EXPECT_EQ(value.members[99999].first, "99999");
}

}  // namespace
}  // namespace dl
