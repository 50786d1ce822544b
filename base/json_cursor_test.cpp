/*
 * Checks that JsonCursor reaches the same accept-or-reject verdict as ParseJson, both on a fixed
 * list of edge documents and on thousands of randomly damaged ones. It also checks that the
 * cursor's typed reads decode values the way the tree reader does, and that a read of the wrong
 * kind, or of a number that is not a 64-bit integer, fails and leaves the cursor failed.
 * CursorAccepts walks a whole document with one Skip and one Finish, TreeAccepts asks ParseJson,
 * and each test compares the two verdicts per document.
 */
#include "base/json_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/json.h"

namespace dl {
namespace {

// The cursor walking a whole document, every value skipped.
bool CursorAccepts(const std::string& text) {
  // A std::string keeps a terminating NUL just past size(), so a stray read there would go
  // unnoticed; a vector of exactly size() bytes ends the allocation at the last byte.
  const std::vector<char> exact(text.begin(), text.end());  // ASan sees a read past the end
  JsonCursor cursor(exact.data(), exact.size());
  // Skip consumes the single top-level value with everything nested in it, and Finish then demands
  // that only blanks remain, so "{} x" and "{}," are rejected as ParseJson rejects them.
  return cursor.Skip() && cursor.Finish();
}

bool TreeAccepts(const std::string& text) {
  JsonValue value;
  // Only the verdict is compared, so no message is requested.
  return ParseJson(text.data(), text.size(), value, nullptr);
}

// Nested(3, '[', ']') gives "[[[]]]", three levels deep.
std::string Nested(int depth, char open, char close) {
  return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(JsonCursorTest, AcceptsExactlyWhatTheTreeReaderAccepts) {
  // The Nested rows probe the nesting limit on both sides, once as bare arrays and once inside an
  // object, where the object itself counts as one more level.
  const std::string cases[] = {
      "",
      " ",
      "{}",
      "[]",
      " {} ",
      "\xEF\xBB\xBF{}",
      "\xEF\xBB\xBF",
      "\xEF\xBB",
      "{} x",
      "{},",
      "[1,]",
      "[,1]",
      "{,}",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{\"a\":}",
      "{a:1}",
      "{\"a\":1 \"b\":2}",
      "[1 2]",
      "\"a",
      "\"\\",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\u12g4\"",
      "\"\\ud83d\"",
      "\"\\ud83d\\u0041\"",
      "\"\\ud83d\\ude00\"",
      "\"\\ude00\"",
      "\"\\ud83d\\",
      "\"a\tb\"",
      "\"a\x7f\xff\"",
      "\"\\/\\b\\f\\n\\r\\t\"",
      "0",
      "-0",
      "01",
      "-",
      "-a",
      "1.",
      "1.e3",
      "1e",
      "1e+",
      "1e-3",
      "1E9",
      ".5",
      "+1",
      "1e999",
      "1e-999",
      "-1e999",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775809",
      "true",
      "tru",
      "truex",
      "false",
      "null",
      "nul",
      "NaN",
      "\t\r\n[\t1\r,\n2 ]",
      Nested(64, '[', ']'),
      Nested(65, '[', ']'),
      "{\"a\":" + Nested(63, '[', ']') + "}",
      "{\"a\":" + Nested(64, '[', ']') + "}",
      "{\"a\":1,\"a\":2}",
      "{\"\\u0061\":[{\"b\":null}]}",
  };
  for (const std::string& text : cases) {
    // Names the failing document in the output, since the loop itself reports no index.
    SCOPED_TRACE("document: " + text);
    EXPECT_EQ(CursorAccepts(text), TreeAccepts(text));
  }
}

// Damaged documents: the same verdict as the tree reader for every one.
TEST(JsonCursorTest, DamagedDocumentsGetTheTreeReadersVerdict) {
  const std::string original =
      "\xEF\xBB\xBF{\"format\": 1, \"launch\": {\"exe\": \"O\\u0079un.exe\", \"args\": [\"-a\", 1.5e3]},\n"
      " \"files\": [{\"path\": \"a/\xC3\xB6.txt\", \"size\": 12, \"sha256\": \"\\ud83d\\ude00\"},\n"
      " {\"path\": \"b\", \"size\": -0, \"once\": true, \"x\": [null, false, {}, []]}]}\n";
  // A fixed seed makes every run replay the same damaged documents.
  uint64_t state = 20261214;
  // Returns a value in [0, n); n must be positive, and the loop condition keeps text non-empty
  // before each use of text.size().
  auto next = [&state](uint64_t n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<size_t>(state % n);
  };
  // sizeof minus one keeps the terminating NUL out of the picks.
  const char interesting[] = "\"\\{}[],:0123456789-+.eEtfnulrsbu \t\r\n\x01\x7f\x80\xef\xbb\xbf";
  int accepted = 0;
  int rejected = 0;
  for (int round = 0; round < 5000; ++round) {
    std::string text = original;
    // One to three mutations per round, each applied to the result of the previous one.
    for (size_t n = 1 + next(3); n > 0 && !text.empty(); --n) {
      const size_t at = next(text.size());
      // The five edits are: replace one byte, erase up to four bytes, insert one byte, copy a run
      // of up to thirty bytes from elsewhere, and cut the text off at position at.
      switch (next(5)) {
        case 0: text[at] = interesting[next(sizeof interesting - 1)]; break;
        case 1: text.erase(at, 1 + next(4)); break;
        case 2: text.insert(at, 1, interesting[next(sizeof interesting - 1)]); break;
        case 3: text.insert(at, text.substr(next(text.size()), 1 + next(30))); break;
        default: text.resize(at); break;
      }
    }
    const bool tree = TreeAccepts(text);
    (tree ? accepted : rejected)++;
    EXPECT_EQ(CursorAccepts(text), tree) << "round " << round << ", document: " << text;
  }
  // Both verdicts must occur often, or agreement could come from the damage being almost always
  // fatal or almost always harmless.
  EXPECT_GT(accepted, 200);
  EXPECT_GT(rejected, 1000);
}

TEST(JsonCursorTest, ReadsValuesAsTheTreeReaderDecodesThem) {
  // The key holds an escape that decodes to two UTF-8 bytes, and the value holds a surrogate pair;
  // "n" is the most negative 64-bit integer, whose magnitude only fits because negatives get a
  // limit one larger.
  const std::string text =
      "{\"t\\u00e9xt\": \"a\\\"b\\\\c\\/\\u00e7\\ud83d\\ude00\", \"plain\": \"d/e\", \"n\": -9223372036854775808,"
      " \"f\": false, \"t\": true, \"skip\": [1.5, {\"x\": null}], \"z\": 0}";
  JsonCursor cursor(text.data(), text.size());
  ASSERT_TRUE(cursor.BeginObject());
  std::vector<std::string> keys;
  std::string_view key;
  std::string_view value;
  int64_t integer = 1;
  bool flag = true;
  JsonKind kind = JsonKind::Null;
  while (cursor.NextMember(key)) {
    // The key is copied because its view may lie in a buffer that the next NextMember call reuses.
    keys.emplace_back(key);
    ASSERT_TRUE(cursor.Peek(kind));
    if (key == "t\xC3\xA9xt") {
      ASSERT_TRUE(cursor.String(value));
      EXPECT_EQ(value, "a\"b\\c/\xC3\xA7\xF0\x9F\x98\x80");
    } else if (key == "plain") {
      ASSERT_TRUE(cursor.String(value));
      EXPECT_EQ(value, "d/e");
    } else if (key == "n" || key == "z") {
      EXPECT_EQ(kind, JsonKind::Number);
      ASSERT_TRUE(cursor.Integer(integer));
      EXPECT_EQ(integer, key == "n" ? INT64_MIN : 0);
    } else if (key == "f" || key == "t") {
      EXPECT_EQ(kind, JsonKind::Bool);
      ASSERT_TRUE(cursor.Bool(flag));
      EXPECT_EQ(flag, key == "t");
    } else {
      EXPECT_EQ(kind, JsonKind::Array);
      ASSERT_TRUE(cursor.Skip());
    }
  }
  // NextMember also returns false on a fault, so a clean end of the loop is proved only by
  // failed() staying false.
  EXPECT_FALSE(cursor.failed());
  EXPECT_TRUE(cursor.Finish());
  EXPECT_EQ(keys, (std::vector<std::string>{"t\xC3\xA9xt", "plain", "n", "f", "t", "skip", "z"}));
}

// What the cursor leaves to the tree reader: numbers that are no 64-bit
// integer, and a value of another kind than asked for. It stays failed.
TEST(JsonCursorTest, GivesUpOnWhatItIsNotAskedToRead) {
  const struct {
    const char* text;
    bool (*read)(JsonCursor&);
  } rows[] = {
      {"1.0",
       [](JsonCursor& c) {
         int64_t v;
         return c.Integer(v);
       }},
      {"1e3",
       [](JsonCursor& c) {
         int64_t v;
         return c.Integer(v);
       }},
      {"9223372036854775808",
       [](JsonCursor& c) {
         int64_t v;
         return c.Integer(v);
       }},
      {"\"1\"",
       [](JsonCursor& c) {
         int64_t v;
         return c.Integer(v);
       }},
      {"1",
       [](JsonCursor& c) {
         std::string_view v;
         return c.String(v);
       }},
      {"null",
       [](JsonCursor& c) {
         bool v;
         return c.Bool(v);
       }},
      {"[]", [](JsonCursor& c) { return c.BeginObject(); }},
      {"{}", [](JsonCursor& c) { return c.BeginArray(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // The cursor takes an explicit length, taken here from the C string.
    JsonCursor cursor(row.text, std::string(row.text).size());
    EXPECT_FALSE(row.read(cursor));
    EXPECT_TRUE(cursor.failed());
    // Finish is false as well, because a failed cursor stays failed.
    EXPECT_FALSE(cursor.Finish());
  }
}

}  // namespace
}  // namespace dl
