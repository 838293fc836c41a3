#include "engine/sync/core_control.h"

#include "engine/db/sql_cursor.h"

namespace dz::engine {
namespace {

SqlParameters parameters(const ControlCall& call) {
  return {DarireruDataType{call.operation},
          call.payload ? SqlParameter(*call.payload) : SqlParameter(std::nullopt)};
}

std::vector<Instruction> send(ConnectionContext& context, const ControlCall& call) {
  const std::string answer = context.get(
      kControlSql, parameters(call), [](const SqlCursor& cursor) { return cursor.getString(0); });
  // The cursor reads text as UTF-8 (repairing invalid bytes), so the answer is always decodable
  // text; what remains to fail is the JSON.
  return decodeInstructions(answer);
}

}  // namespace

std::vector<Instruction> control(ConnectionContext& context,
                                 const DarireruControlArguments& arguments) {
  return send(context, encodeControlCall(arguments));
}

boost::asio::awaitable<std::vector<Instruction>> control(Queries& database,
                                                         DarireruControlArguments arguments) {
  // Encoded before the lease is awaited, so an encoding error runs no SQL. The callback is a named
  // value, not a temporary inside the co_await expression, which GCC 12 destroys wrongly.
  auto callback = [call = encodeControlCall(arguments)](ConnectionContext& context) {
    return send(context, call);
  };
  co_return co_await database.writeLock(std::move(callback));
}

void recordSubscriptionChange(ConnectionContext& context, const SubscriptionChangeRequest& request) {
  const ControlCall call{"subscriptions",
                         DarireruDataType{nlohmann::ordered_json(request).dump()}};
  context.execute(kControlSql, parameters(call));
}

}  // namespace dz::engine
