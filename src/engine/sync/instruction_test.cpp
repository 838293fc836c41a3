// Decoding the sync core's answers into instructions.
#include "engine/sync/instruction.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace dz::engine {
namespace {

// std::get throws when the instruction holds another kind, so a wrongly decoded element fails the
// test instead of being read as T. The reference points into the instruction, which must outlive
// it.
template <typename T>
const T& as(const Instruction& instruction) {
  return std::get<T>(instruction.value);
}

// Holds one element of each kind, in the variant's order. The "extra" key in the log line must be
// ignored, and the last two elements carry null and true where the others have objects.
TEST(InstructionDecode, DecodesEverySevenKindsInOrder) {
  const auto instructions = decodeInstructions(R"([
    {"LogLine": {"severity": "WARNING", "line": "careful", "extra": 1}},
    {"UpdateSyncStatus": {"status": {"connected": true, "connecting": false,
                                     "priority_status": [], "streams": []}}},
    {"EstablishSyncStream": {"request": {"client_id": "c", "buckets": []}}},
    {"FetchCredentials": {"did_expire": true}},
    {"CloseSyncStream": {"hide_disconnect": false}},
    {"FlushFileSystem": null},
    {"DidCompleteSync": true}
  ])");
  // An ASSERT, because the checks below index up to 6 and would run past a shorter vector.
  ASSERT_EQ(instructions.size(), 7u);
  EXPECT_EQ(as<Instruction::LogLine>(instructions[0]).severity, CoreLogSeverity::warning);
  EXPECT_EQ(as<Instruction::LogLine>(instructions[0]).line, "careful");
  EXPECT_TRUE(as<Instruction::UpdateSyncStatus>(instructions[1]).status.connected);
  EXPECT_EQ(as<Instruction::EstablishSyncStream>(instructions[2]).request.at("client_id"),
            JsonValue("c"));
  EXPECT_TRUE(as<Instruction::FetchCredentials>(instructions[3]).didExpire);
  EXPECT_FALSE(as<Instruction::CloseSyncStream>(instructions[4]).hideDisconnect);
  EXPECT_TRUE(std::holds_alternative<Instruction::FlushFileSystem>(instructions[5].value));
  EXPECT_TRUE(std::holds_alternative<Instruction::DidCompleteSync>(instructions[6].value));
  // An empty array is a valid answer that asks for nothing.
  EXPECT_TRUE(decodeInstructions("[]").empty());
  EXPECT_EQ(logSeverity(CoreLogSeverity::warning), LogSeverity::warning);
  EXPECT_EQ(toString(CoreLogSeverity::info), "INFO");
}

// Combines four values with two keys, eight answers in all. The added "other" key must not raise
// the count of instruction keys above one.
TEST(InstructionDecode, AcceptsAnyValueForTheInstructionsWithoutContentAndIgnoresUnknownKeys) {
  for (const char* value : {"{}", "null", "true", "[1]"}) {
    for (const char* key : {"DidCompleteSync", "FlushFileSystem"}) {
      const std::string answer = std::string("[{\"") + key + "\": " + value + ", \"other\": 1}]";
      EXPECT_EQ(decodeInstructions(answer).size(), 1u) << answer;
    }
  }
}

// Each answer fails as a whole, with a message containing the text given.
TEST(InstructionDecode, RejectsTheWholeAnswerForOneBadElement) {
  // In the answer with "Unknown" the first element is good, and the call must still throw. "ERROR"
  // and "debug" show that severities are matched by exact text, case included.
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"extra": 1}])", "Invalid number of keys found, expected one."},
      {R"([{}])", "Invalid number of keys found, expected one."},
      {R"([{"DidCompleteSync": {}, "FlushFileSystem": {}}])",
       "Invalid number of keys found, expected one."},
      {R"([{"DidCompleteSync": {}}, {"Unknown": {}}])", "Invalid number of keys found, expected one."},
      {R"([{"LogLine": {"severity": "ERROR", "line": "x"}}])", "invalid String value ERROR"},
      {R"([{"LogLine": {"severity": "debug", "line": "x"}}])", "invalid String value debug"},
      {R"([{"LogLine": {"severity": "INFO"}}])", "key 'line' not found"},
      {R"([{"FetchCredentials": {}}])", "key 'did_expire' not found"},
      {R"([{"CloseSyncStream": {"hide_disconnect": null}}])", "'hide_disconnect' must be a boolean"},
      {R"([{"EstablishSyncStream": {"request": []}}])", "'request' must be an object"},
      {R"([{"UpdateSyncStatus": {"status": {"connected": true, "connecting": false, "priority_status": []}}}])",
       "key 'streams' not found"},
      {R"([1])", "must be an object"},
      {R"({"DidCompleteSync": {}})", "must be an array"},
  };
  for (const auto& [answer, message] : cases) {
    try {
      // The result is dropped; getting past this call means that nothing was thrown.
      decodeInstructions(answer);
      ADD_FAILURE() << "decoded " << answer;
    } catch (const nlohmann::json::exception& error) {
      // Looks for the text inside the message, since the JSON library puts its own prefix with the
      // exception's kind and number in front.
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos)
          << answer << " -> " << error.what();
    }
  }
}

}  // namespace
}  // namespace dz::engine
