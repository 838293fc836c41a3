/*
 * Checks toDarireruDataType against one table of accepted inputs and one of rejected inputs,
 * comparing both the variant case chosen and the value, or the error and its message.
 */
#include "engine/db/darireru_data_type.h"

#include <chrono>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/db/darireru_error.h"

namespace dz::engine {
namespace {

TEST(NativeStatementParameterConversion, SupportedValuesConvertToTheirCase) {
  using V = DarireruDataType::Value;
  struct Case {
    std::any input;
    V expected;
  };
  // A bare literal decays to const char* inside std::any. The 42 inputs differ in type, and
  // variant equality compares the held case before the value, so an int32 turned into an int64
  // would fail.
  const Case cases[] = {
      {true, V(std::in_place_type<bool>, true)},
      {std::string("id-1"), V(std::in_place_type<std::string>, "id-1")},
      {std::string_view("view"), V(std::in_place_type<std::string>, "view")},
      {"literal", V(std::in_place_type<std::string>, "literal")},
      {std::int64_t{42}, V(std::in_place_type<std::int64_t>, 42)},
      {42LL, V(std::in_place_type<std::int64_t>, 42)},
      {std::int32_t{42}, V(std::in_place_type<std::int32_t>, 42)},
      {2.5, V(std::in_place_type<double>, 2.5)},
      {Bytes{}, V(std::in_place_type<Bytes>)},
      {Bytes{1, 2}, V(std::in_place_type<Bytes>, Bytes{1, 2})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toDarireruDataType(c.input).value, c.expected) << c.input.type().name();
  }
}

TEST(NativeStatementParameterConversion, OtherValuesFailWithTheParameterMessage) {
  // any_cast needs the exact type, so 7u and 1.5f match no branch instead of being widened. The
  // null const char* does match its type, but the extra null test skips that branch and it falls
  // through to the throw.
  const std::any unsupported[] = {1.5f, 7u, std::uint64_t{7}, std::chrono::seconds(1),
                                  std::vector<int>{1}, std::any(),
                                  static_cast<const char*>(nullptr)};
  for (const auto& value : unsupported) {
    try {
      toDarireruDataType(value);
      ADD_FAILURE() << "converted " << value.type().name();
    } catch (const DarireruError& error) {
      ASSERT_TRUE(error.isOperationFailed());
      EXPECT_EQ(error.asOperationFailed().underlyingError, nullptr);
      EXPECT_STREQ(error.what(),
                   "Invalid parameter, expected Bool, String, Int64, Int32, Double or Data");
    }
  }
}

}  // namespace
}  // namespace dz::engine
