#pragma once
// How the development server takes one operation of the app's mutations body into its data
// set, standing in for the platform, so the sync stream then sends the result back:
//   DELETE                       the row goes
//   PUT of an allow-listed row   the sent columns overwrite the stored ones (a new row is made)
//   PUT of a movement            its row, without "lots"; created_at set when new
//   PUT of an order              by its data: "cancel", "confirm", "deliver", "load", "unload"
//                                change the stored order; "edit" rewrites discount, note and
//                                lines; anything else is the whole order (a create), its lines
//                                replacing the stored ones, created_at set when new
// Lines get ids of the server's own, as the platform gives them. Stock counts are not derived
// from movements here.
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/server_data.h"

namespace dz::devserver {

// Applies `op` ({"op_id", "op", "type", "id", "data"}) at time `now` (ISO 8601). Throws
// std::invalid_argument with the refusal's reason for an operation the server cannot take (an
// unknown table or column, a change of an order it does not hold); nothing is changed then when
// the caller runs it inside ServerData::inTransaction.
void applyMutation(ServerData& data, const nlohmann::json& op, const std::string& now);

}  // namespace dz::devserver
