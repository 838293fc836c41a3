#pragma once
// FaultSwitches: failures the development server plays on purpose, per route family, so the
// client's handling of each can be tested end to end.
//
// A switch is set for a route family ("sync_stream", "write_checkpoint", and the families later
// routes add) and stays on for a number of requests or until cleared. Thread-safe.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace dz::devserver {

enum class Fault {
  unauthorizedNdjson,  // 401 with Content-Type application/x-ndjson
  unauthorizedJson,    // 401 with Content-Type application/json
  wrongContentType,    // 200 with Content-Type application/json
  serverError,         // 500
  malformedLine,       // the stream carries a line that is not a JSON object
  dropStream,          // the connection closes mid-stream, without the final chunk
  notFound,            // 404
  opError,             // one mutation operation answered "error"
  opDenied,            // one mutation operation answered "denied"
  editWindowClosed,    // one mutation operation answered "error": "order edit window has closed"
  applyThenDrop,       // a mutations body applied and committed, then the connection closed
                       // without an answer
};

// "unauthorized_ndjson", "unauthorized_json", "wrong_content_type", "server_error",
// "malformed_line", "drop_stream", "not_found", "op_error", "op_denied", "edit_window_closed",
// "apply_then_drop".
std::string toString(Fault fault);
std::optional<Fault> parseFault(const std::string& text);

class FaultSwitches {
 public:
  // Turns `fault` on for the next `times` requests of the family; a negative count keeps it on
  // until cleared.
  void set(const std::string& family, Fault fault, int times = -1);
  void clear(const std::string& family);
  void clearAll();

  // The fault to play for this request of the family, if any; counts the request.
  std::optional<Fault> take(const std::string& family);

 private:
  struct Armed {
    Fault fault;
    int remaining;
  };
  std::mutex mutex_;
  std::map<std::string, Armed> armed_;
};

}  // namespace dz::devserver
