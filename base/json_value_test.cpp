/*
 * Checks JsonValue's constructors, Find, AsString, Append, Set and moves directly on built values,
 * without the reader. The static_assert pins the kind numbers the header promises.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"

namespace dl {
namespace {

using namespace std::string_literals;

static_assert(static_cast<int>(JsonKind::Null) == 0 && static_cast<int>(JsonKind::Bool) == 1 &&
              static_cast<int>(JsonKind::Number) == 2 && static_cast<int>(JsonKind::String) == 3 &&
              static_cast<int>(JsonKind::Array) == 4 && static_cast<int>(JsonKind::Object) == 5);

TEST(JsonValueTest, ConstructorsFillTheFieldsOfTheirKind) {
  EXPECT_EQ(JsonValue().kind, JsonKind::Null);
  EXPECT_EQ(JsonValue(JsonKind::Array).kind, JsonKind::Array);
  EXPECT_EQ(JsonValue(JsonKind::Object).kind, JsonKind::Object);

  const JsonValue small(7);
  EXPECT_TRUE(small.isInteger);
  EXPECT_EQ(small.integer, 7);
  EXPECT_EQ(small.number, 7.0);
  // 5000000000 fits in int64, so the unsigned value converts exactly through the template
  // constructor.
  const JsonValue size(uint64_t{5000000000});
  EXPECT_TRUE(size.isInteger);
  EXPECT_EQ(size.integer, 5000000000);

  const JsonValue fraction(-3.75);
  EXPECT_FALSE(fraction.isInteger);
  EXPECT_EQ(fraction.integer, -3);
  EXPECT_EQ(fraction.number, -3.75);
  // 1e300 lies outside the 64-bit range, so `integer` takes the most negative value instead of a
  // truncation.
  EXPECT_EQ(JsonValue(1e300).integer, INT64_MIN);

  EXPECT_EQ(JsonValue(true).kind, JsonKind::Bool);
  EXPECT_EQ(JsonValue("a\0b"s).text, "a\0b"s);
  EXPECT_EQ(JsonValue(std::string_view("xy", 1)).text, "x");
  EXPECT_EQ(JsonValue("lit").kind, JsonKind::String);
}

TEST(JsonValueTest, FindComparesWholeKeysByteForByte) {
  JsonValue object(JsonKind::Object);
  object.members.emplace_back("a", JsonValue(1));
  object.members.emplace_back("a\0b"s, JsonValue(2));
  // Members appended by hand can repeat a key. Find then returns the first one, which holds 1.
  object.members.emplace_back("a", JsonValue(3));  // only the reader and Set fold repeats
  object.members.emplace_back("", JsonValue(4));

  ASSERT_NE(object.Find("a"), nullptr);
  EXPECT_EQ(object.Find("a")->integer, 1);
  EXPECT_EQ(object.Find("a\0b"s)->integer, 2);
  EXPECT_EQ(object.Find("")->integer, 4);
  EXPECT_EQ(object.Find("A"), nullptr);
  // "a\0" is a prefix of "a\0b" but not the whole key, so it finds nothing.
  EXPECT_EQ(object.Find("a\0"s), nullptr);
  object.Find("a")->integer = 10;
  EXPECT_EQ(object.members[0].second.integer, 10);

  // Arrays of pairs are not objects.
  JsonValue array(JsonKind::Array);
  array.members = object.members;
  // Find checks kind before it looks at members, so pairs stored in an Array are never searched.
  EXPECT_EQ(array.Find("a"), nullptr);
  EXPECT_EQ(JsonValue("a").Find("a"), nullptr);
}

TEST(JsonValueTest, AsStringGivesOneSharedEmptyStringForOtherKinds) {
  EXPECT_EQ(JsonValue("x").AsString(), "x");
  const JsonValue number(5);
  const JsonValue object(JsonKind::Object);
  EXPECT_EQ(number.AsString(), "");
  // Both calls return the same static string, so even the addresses match.
  EXPECT_EQ(&number.AsString(), &object.AsString());
  JsonValue notString(JsonKind::Null);
  notString.text = "stale";
  // AsString checks only kind, so text left behind in a Null is never returned.
  EXPECT_EQ(notString.AsString(), "");
}

TEST(JsonValueTest, AppendTurnsAnythingElseIntoAnArray) {
  JsonValue value("was a string");
  value.Append(JsonValue(1));
  value.Append(JsonValue("two"));
  EXPECT_EQ(value.kind, JsonKind::Array);
  EXPECT_EQ(value.text, "");
  ASSERT_EQ(value.items.size(), 2u);
  EXPECT_EQ(value.items[1].text, "two");

  JsonValue object(JsonKind::Object);
  object.Set("k", JsonValue(1));
  object.Append(JsonValue());
  // Append on an Object resets it to an empty Array, discarding the member set just before.
  EXPECT_TRUE(object.members.empty());
  EXPECT_EQ(object.items.size(), 1u);
}

TEST(JsonValueTest, SetReplacesInPlaceOrAppends) {
  JsonValue value(JsonKind::Array);
  value.Append(JsonValue(1));
  // Set on an Array likewise resets it to an empty Object, so the appended item disappears.
  value.Set("a", JsonValue(1));
  EXPECT_EQ(value.kind, JsonKind::Object);
  EXPECT_TRUE(value.items.empty());
  value.Set("b", JsonValue(2));
  JsonValue& replaced = value.Set("a", JsonValue("new"));
  ASSERT_EQ(value.members.size(), 2u);
  EXPECT_EQ(value.members[0].first, "a");
  EXPECT_EQ(&replaced, &value.members[0].second);
  EXPECT_EQ(replaced.text, "new");

  // The returned reference is where later children go.
  JsonValue& list = value.Set("list", JsonValue(JsonKind::Array));
  // `list` is used before any later Set, since a new member could reallocate the vector under it.
  list.Append(JsonValue(true));
  EXPECT_EQ(value.Find("list")->items.size(), 1u);
}

TEST(JsonValueTest, MovingTakesTheWholeTree) {
  JsonValue inner(JsonKind::Object);
  inner.Set("deep", JsonValue("text that is long enough to live on the heap"));
  JsonValue outer(JsonKind::Array);
  outer.Append(std::move(inner));
  JsonValue taken = std::move(outer);
  ASSERT_EQ(taken.items.size(), 1u);
  EXPECT_EQ(taken.items[0].Find("deep")->text, "text that is long enough to live on the heap");
}

}  // namespace
}  // namespace dl
