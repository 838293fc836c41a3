// The fast reader of data lines against the general reader: for every line, the fast reader's
// reading is the general reader's (the same DataLine, or it leaves the line to the general
// reader, which then reads it or words its error), and it takes the lines it is made for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "sqlite_core/core_error.h"
#include "sqlite_core/fast_line_reader.h"
#include "sqlite_core/sync_lines.h"

namespace dz::core {
namespace {

// The DataLine a reading gives, the error it throws, or the name of another kind.
using Outcome = std::variant<DataLine, std::string>;

template <class Read>
Outcome outcome(Read read) {
  try {
    SyncLine line = read();
    if (auto* data = std::get_if<DataLine>(&line)) return std::move(*data);
    return "another kind #" + std::to_string(line.index());
  } catch (const CoreError& e) {
    return std::string("error: ") + e.what();
  }
}

struct Case {
  const char* what;
  std::string line;
  bool taken;  // whether the fast reader reads it itself
};

std::string op(const std::string& fields) {
  return R"({"data":{"bucket":"b","ops":[{"op_id":"1","op":"PUT","type":"t","id":"r",)" + fields +
         "}]}}";
}

TEST(SyncProtocolDataLines, TheFastReaderReadsEveryLineAsTheGeneralReaderDoes) {
  // Depth 6 is the first value's own; the fast reader takes 32 levels in all.
  const auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const Case cases[] = {
      {"scalars of every kind",
       op(R"("data":{"name":"ماء \u0645\u0000","price":12.5,"stock":7,"active":true,"gone":null,
          "unit":"","neg":-3})"),
       true},
      {"reals that must keep every bit",
       op(R"("data":{"a":0.1,"b":0.30000000000000004,"c":1e-320,"d":-0.0,"e":1E2,
          "f":1.7976931348623157e308,"g":4.9e-324,"h":123456789.12345678})"),
       true},
      {"minus zero as an integer", op(R"("data":{"a":-0})"), true},
      {"integers at and beyond the int64 range",
       op(R"("data":{"a":9223372036854775807,"b":-9223372036854775808,"c":9223372036854775808,
          "d":18446744073709551615})"),
       true},
      {"an integer beyond 64 bits", op(R"("data":{"a":123456789012345678901234567890})"), false},
      {"a real beyond the double range", op(R"("data":{"a":1e400})"), false},
      {"nested values, keys out of order and repeated",
       op(R"("data":{"n":{"z":1,"a":[1,2.50,{"q":null}],"z":2},"l":[],"o":{}})"), true},
      {"a repeated column: the last value counts", op(R"("data":{"a":1,"b":2,"a":"x"})"), true},
      {"keys in any order and unknown keys",
       R"({"data":{"x":[1],"ops":[{"data":{"a":1},"id":"r","extra":{"k":1},"type":"t","op":"PUT",
          "op_id":"0007"}],"bucket":"b"}})",
       true},
      {"a REMOVE with or without data",
       R"({"data":{"bucket":"b","ops":[{"op_id":"2","op":"REMOVE","type":"t","id":"r"},
          {"op_id":"3","op":"REMOVE","type":"t","id":"s","data":5}]}})",
       true},
      {"no ops", R"({"data":{"bucket":"b","ops":[]}})", true},
      {"an integer op id", R"({"data":{"bucket":"b","ops":[{"op_id":12,"op":"REMOVE","type":"t","id":"r"}]}})",
       false},
      {"a repeated op field", op(R"("data":{},"id":"s")"), false},
      {"a repeated bucket", R"({"data":{"bucket":"a","bucket":"b","ops":[]}})", false},
      {"nesting within the fast reader's limit", op(R"("data":{"a":)" + nested(27) + "}"), true},
      {"nesting beyond the fast reader's limit", op(R"("data":{"a":)" + nested(28) + "}"), false},
      {"nesting thousands deep", op(R"("data":{"a":)" + nested(5000) + "}"), false},
      // Lines the general reader refuses.
      {"no bucket", R"({"data":{"ops":[]}})", false},
      {"a client bucket", R"({"data":{"bucket":"$local","ops":[]}})", false},
      {"an empty bucket", R"({"data":{"bucket":"","ops":[]}})", false},
      {"ops not an array", R"({"data":{"bucket":"b","ops":{}}})", false},
      {"an op not an object", R"({"data":{"bucket":"b","ops":[1]}})", false},
      {"a negative op id", op(R"("data":{}, "op_id":"-1")"), false},
      {"an op id beyond int64", R"({"data":{"bucket":"b","ops":[{"op_id":"9223372036854775808",
          "op":"REMOVE","type":"t","id":"r"}]}})",
       false},
      {"an unknown op", R"({"data":{"bucket":"b","ops":[{"op_id":"1","op":"UPSERT","type":"t","id":"r"}]}})",
       false},
      {"an empty type", R"({"data":{"bucket":"b","ops":[{"op_id":"1","op":"REMOVE","type":"","id":"r"}]}})",
       false},
      {"a PUT without data", op(R"("x":1)"), false},
      {"a PUT with null data", op(R"("data":null)"), false},
      {"a PUT with array data", op(R"("data":[1])"), false},
      {"a second kind", R"({"data":{"bucket":"b","ops":[]},"checkpoint":{}})", false},
      {"invalid UTF-8", op("\"data\":{\"a\":\"\xff\"}"), false},
      {"trailing text", R"({"data":{"bucket":"b","ops":[]}} x)", false},
      {"cut short", R"({"data":{"bucket":"b","ops":[)", false},
      {"another kind", R"({"checkpoint_complete":{"last_op_id":"1"}})", false},
      {"a blank line", "  \r", false},
  };
  FastLineReader fast;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome general = outcome([&] { return parseSyncLine(c.line); });
    const std::optional<DataLine> read = fast.read(c.line);
    EXPECT_EQ(read.has_value(), c.taken);
    EXPECT_EQ(fast.pack(c.line).has_value(), c.taken);
    if (read) {
      EXPECT_EQ(Outcome(*read), general);
    }

    // What the core reads: a line the fast reader takes comes packed, and unpacks to the general
    // reader's ops; else the general reader reads it.
    const Outcome checked = outcome([&] { return parseSyncLine(c.line, fast); });
    const auto* line = std::get_if<DataLine>(&checked);
    if (c.taken) {
      ASSERT_TRUE(line);
      EXPECT_TRUE(line->readFast);
      EXPECT_TRUE(line->ops.empty());
      DataLine packed{line->bucket, {}};
      forEachPackedOp(line->packed, [&](const PackedOp& op) { packed.ops.push_back(unpacked(op)); });
      EXPECT_EQ(packed.ops.size(), line->packedOps);
      EXPECT_EQ(Outcome(packed), general);
    } else {
      EXPECT_EQ(checked, general);
    }
    if (const auto* error = std::get_if<std::string>(&general)) {
      EXPECT_TRUE(error->starts_with("error: darireru_control: invalid sync line: ") ||
                  error->starts_with("another kind"))
          << *error;
    }
  }
}

}  // namespace
}  // namespace dz::core
