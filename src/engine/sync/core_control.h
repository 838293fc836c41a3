#pragma once
// The engine's side of the sync core's control function: one event in, the core's instructions
// out. Each call is the one statement "SELECT darireru_control(?, ?)" on the database's write
// connection, with the event's operation name and payload (darireru_control_arguments.h); the
// answer is decoded as a list of Instruction (instruction.h), in the order the caller must carry
// them out.
//
// Failures reach the caller unchanged and nothing is retried here:
//   - payload encoding fails (a NaN in the parameters, an unwritable schema): that error; no
//     SQL runs;
//   - the core rejects the event or SQLite fails: DarireruError::sqliteError;
//   - the core answers NULL: SqlCursorError::nullValueFound from reading the text;
//   - the answer is no JSON array of valid instructions: the decoding error (instruction.h);
//     no instruction of that answer is returned.
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/db/connection_context.h"
#include "engine/db/query_interface.h"
#include "engine/sync/darireru_control_arguments.h"
#include "engine/sync/instruction.h"

namespace dz::engine {

inline constexpr const char* kControlSql = "SELECT darireru_control(?, ?)";

// Sends `arguments` on `context`, which must be the write connection, and decodes the answer.
std::vector<Instruction> control(ConnectionContext& context,
                                 const DarireruControlArguments& arguments);

// Encodes `arguments`, waits for the database's initialisation, takes the write lease and sends
// it there. The pool publishes the tables the core changed when the lease ends.
boost::asio::awaitable<std::vector<Instruction>> control(Queries& database,
                                                         DarireruControlArguments arguments);

// Records a stream subscription change in the core: the same statement with the operation
// "subscriptions", run through `context.execute`; the core's answer is not read.
void recordSubscriptionChange(ConnectionContext& context, const SubscriptionChangeRequest& request);

}  // namespace dz::engine
