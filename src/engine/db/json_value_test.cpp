/*
 * Checks how JsonValue decodes, encodes, compares and hashes. Decoding starts from JSON text and
 * encoding is compared as dumped text, so each direction is held against fixed literals as well as
 * run as a round trip. The cases gather at the edges: 64-bit limits, whole-valued doubles,
 * non-finite numbers and key order.
 */
#include "engine/db/json_value.h"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

#include "engine/db/darireru_error.h"

namespace dz::engine {
namespace {

JsonValue decode(const std::string& text) { return nlohmann::json::parse(text).get<JsonValue>(); }

TEST(JsonValue, DecodesEachKindOfValue) {
  struct Case {
    const char* text;
    JsonValue expected;
  };
  // 18446744073709551615 is above the int64 maximum, so it decodes through the unsigned branch to
  // a double, and both sides round to 2^64. The text 7.0 is parsed as a float and stays a double
  // although its value is whole.
  const Case cases[] = {
      {"7", JsonValue(7)},
      {"-9223372036854775808", JsonValue(std::int64_t{INT64_MIN})},
      {"9223372036854775807", JsonValue(std::int64_t{INT64_MAX})},
      // Past the 64-bit range an integer is kept as a double.
      {"18446744073709551615", JsonValue(18446744073709551615.0)},
      {"7.5", JsonValue(7.5)},
      {"7.0", JsonValue(7.0)},
      {"true", JsonValue(true)},
      {"\"7\"", JsonValue("7")},
      {"null", JsonValue(nullptr)},
      {"[1, null]", JsonValue(JsonValue::Array{JsonValue(1), JsonValue(nullptr)})},
      {R"({"a": {"b": [false]}, "c": "د"})",
       JsonValue(JsonValue::Object{
           {"a", JsonValue(JsonValue::Object{{"b", JsonValue(JsonValue::Array{false})}})},
           {"c", JsonValue("د")}})},
  };
  for (const auto& c : cases) EXPECT_EQ(decode(c.text), c.expected) << c.text;
}

TEST(JsonValue, ValueWithNoJsonFormFailsToDecode) {
  // A binary value cannot come from JSON text, so it is built directly; it matches none of the
  // kinds read() tries and reaches the final throw.
  nlohmann::json binary = nlohmann::json::binary({1, 2});
  try {
    binary.get<JsonValue>();
    ADD_FAILURE() << "decoded a binary value";
  } catch (const nlohmann::json::type_error& error) {
    // The library puts its own prefix before the message, so the text is searched for and not
    // compared whole.
    EXPECT_NE(std::string(error.what()).find("Expected any JSON value"), std::string::npos);
  }
}

TEST(JsonValue, EncodesPlainValuesAndKeepsNullEntries) {
  JsonValue value(JsonValue::Object{
      {"n", JsonValue(nullptr)},
      {"i", JsonValue(3)},
      {"d", JsonValue(0.1)},
      {"list", JsonValue(JsonValue::Array{JsonValue("x"), JsonValue(true)})},
  });
  EXPECT_EQ(nlohmann::json(value).dump(), R"({"d":0.1,"i":3,"list":["x",true],"n":null})");
  // Object is a std::map, so its keys arrive sorted even here, where ordered_json keeps insertion
  // order.
  EXPECT_EQ(nlohmann::ordered_json(value).dump(), R"({"d":0.1,"i":3,"list":["x",true],"n":null})");
  // Whatever is written reads back as the same value.
  EXPECT_EQ(decode(nlohmann::json(value).dump()), value);
  // 2.0 is dumped as "2.0" and not "2", which is what keeps it a double on the way back.
  EXPECT_EQ(decode(nlohmann::json(JsonValue(2.0)).dump()), JsonValue(2.0));
}

TEST(JsonValue, NonFiniteNumbersAreNotWrittenAsNull) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (double number : {std::nan(""), infinity, -infinity}) {
    // The number sits inside an array inside an object, so the exception must pass out through the
    // recursive writes.
    JsonValue nested(JsonValue::Object{{"x", JsonValue(JsonValue::Array{JsonValue(number)})}});
    nlohmann::json json;
    EXPECT_THROW(json = nested, DarireruError) << number;
    nlohmann::ordered_json ordered;
    EXPECT_THROW(ordered = JsonValue(number), DarireruError) << number;
  }
}

TEST(JsonValue, EqualityNeedsTheSameCase) {
  // The variant compares which case is held before it compares contents.
  EXPECT_NE(JsonValue(1), JsonValue(1.0));
  EXPECT_NE(JsonValue("1"), JsonValue(1));
  EXPECT_NE(JsonValue(false), JsonValue(0));
  EXPECT_NE(JsonValue(nullptr), JsonValue(JsonValue::Array{}));
  EXPECT_NE(JsonValue(JsonValue::Array{1, 2}), JsonValue(JsonValue::Array{2, 1}));
  EXPECT_EQ(JsonValue(0.0), JsonValue(-0.0));
  EXPECT_EQ(JsonValue(0.0).hash(), JsonValue(-0.0).hash());
}

TEST(JsonValue, ObjectsBuiltInAnyOrderAreEqualAndHashAlike) {
  JsonValue::Object forward;
  forward.emplace("a", 1);
  forward.emplace("b", JsonValue::Array{JsonValue("x")});
  JsonValue::Object backward;
  backward.emplace("b", JsonValue::Array{JsonValue("x")});
  backward.emplace("a", 1);
  JsonValue first(forward);
  JsonValue second = decode(R"({"b": ["x"], "a": 1})");
  EXPECT_EQ(first, JsonValue(backward));
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::hash<JsonValue>{}(first), std::hash<JsonValue>{}(second));

  // Equal hashes and equality together merge first and second into one element; the object with a
  // = 2 is the other.
  std::unordered_set<JsonValue> set{first, second, JsonValue(JsonValue::Object{{"a", 2}})};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace dz::engine
