#pragma once
// How the development server takes one operation of the app's mutations body into its data
// set, standing in for the platform, so the sync stream then sends the result back:
//   DELETE                       the row goes
//   PUT of an allow-listed row   the sent columns overwrite the stored ones (a new row is made)
//   PUT of a movement            its row, without "lots"
//   PUT of an order              by its data: "cancel", "confirm", "deliver", "load", "unload"
//                                change the stored order; "edit" rewrites discount, note and
//                                lines; anything else is the whole order (a create), its lines
//                                replacing the stored ones
// A new row gets what the platform fills in itself: created_at, created_by (the calling rep,
// when known) and, for orders and payments, the next number. Lines get ids of the server's
// own, as the platform gives them. Stock counts are not derived from movements here.
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "devserver/server_data.h"

namespace dz::devserver {

// Who sends a mutation, and when.
struct MutationCaller {
  std::string now;                   // ISO 8601
  std::optional<std::string> repId;  // the rep of the bearer token, when the server issued it
};

// Applies `op` ({"op_id", "op", "type", "id", "data"}) for `caller`. Throws
// std::invalid_argument with the refusal's reason for an operation the server cannot take (an
// unknown table or column, a change of an order it does not hold); nothing is changed then when
// the caller runs it inside ServerData::inTransaction.
void applyMutation(ServerData& data, const nlohmann::json& op, const MutationCaller& caller);

}  // namespace dz::devserver
