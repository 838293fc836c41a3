#pragma once
// Instruction: one thing the sync core asks the engine to do, decoded from the JSON array every
// control call answers. Each element is an object naming its instruction by its one key:
//
//   {"LogLine": {"severity": "DEBUG"|"INFO"|"WARNING", "line": text}}
//   {"UpdateSyncStatus": {"status": status object (engine/status/core_sync_status.h)}}
//   {"EstablishSyncStream": {"request": any JSON object}}
//   {"FetchCredentials": {"did_expire": bool}}
//   {"CloseSyncStream": {"hide_disconnect": bool}}
//   {"FlushFileSystem": anything}   {"DidCompleteSync": anything}
//
// Keys other than these seven do not count (and are ignored); keys inside the values that are
// not listed are ignored. Decoding is all or nothing: the first element that fails fails the
// whole answer with a nlohmann::json::exception, and no instruction of it is returned:
//   - an element with none or several instruction keys: type_error 302 whose message ends
//     "Invalid number of keys found, expected one.";
//   - a severity other than the three upper-case texts: other_error 501;
//   - a missing required key, a value of the wrong type or a null where a value is required:
//     the decoder's usual out_of_range 403 / type_error 302.
//
// Plain values; decoded only, never written. Safe to pass between threads.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/db/json_value.h"
#include "engine/log/log_severity.h"
#include "engine/status/core_sync_status.h"

namespace dz::engine {

enum class CoreLogSeverity { debug, info, warning };

// "DEBUG", "INFO", "WARNING".
std::string_view toString(CoreLogSeverity severity);

// The engine logger's severity a core log line is written at: debug, info or warning.
LogSeverity logSeverity(CoreLogSeverity severity);

struct Instruction {
  struct LogLine {
    CoreLogSeverity severity;
    std::string line;
  };
  struct UpdateSyncStatus {
    CoreDownloadSyncStatus status;
  };
  struct EstablishSyncStream {
    JsonValue::Object request;
  };
  struct FetchCredentials {
    bool didExpire;
  };
  struct CloseSyncStream {
    bool hideDisconnect;
  };
  struct FlushFileSystem {};
  struct DidCompleteSync {};

  // Cases in declaration order.
  using Case = std::variant<LogLine, UpdateSyncStatus, EstablishSyncStream, FetchCredentials,
                            CloseSyncStream, FlushFileSystem, DidCompleteSync>;
  Case value;
};

// The message of the error for an element without exactly one instruction key.
inline constexpr std::string_view kInvalidInstructionKeysMessage =
    "Invalid number of keys found, expected one.";

void from_json(const nlohmann::json& json, Instruction& instruction);

// Decodes the text of one answer: a JSON array of instructions, in array order. Throws
// nlohmann::json::exception (parse_error for text that is no JSON).
std::vector<Instruction> decodeInstructions(std::string_view answer);

}  // namespace dz::engine
