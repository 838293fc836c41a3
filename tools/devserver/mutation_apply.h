#pragma once
// How the development server takes one operation of the app's mutations body into its data
// set, standing in for the platform, so the sync stream then sends the result back:
//   DELETE                       the row goes
//   PUT of an allow-listed row   the sent columns overwrite the stored ones (a new row is made)
//   PUT of a movement            its row, without "lots"
//   PUT of an order              by its data: "cancel", "confirm", "deliver", "load", "unload"
//                                change the stored order; "edit" rewrites discount, note and
//                                lines (and, when it brings a new sale, first undoes the
//                                order's earlier one); anything else is the whole order (a
//                                create), its lines replacing the stored ones
// A new row gets what the platform fills in itself: created_at, created_by (the calling rep,
// when known) and, for orders and payments, the next number. Lines get ids of the server's
// own, as the platform gives them. A new movement also makes its stock rows, as the platform
// derives them: a sale or transfer consumes the source's lots oldest first (consumptions under
// ids of the server's own) and lowers its stock count; a transfer's or receipt's lots are stored
// under the ids the app sent in "lots", and the destination's count rises.
// Cancelling an order undoes its sales the same way the app does.
#include <cstddef>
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

// Applies `op` ({"op_id", "op", "type", "id", "data"}) for `caller`. With `replacesSale`, an
// order edit first undoes the order's earlier sale, as the platform does when an edit replans
// it (editReplacesSale says when). Throws std::invalid_argument with the refusal's reason for an
// operation the server cannot take (an unknown table or column, a change of an order it does
// not hold); nothing is changed then when the caller runs it inside ServerData::inTransaction.
void applyMutation(ServerData& data, const nlohmann::json& op, const MutationCaller& caller,
                   bool replacesSale = false);

// Whether the operation ops[index] of one mutations body is an order edit that replaces the
// order's sale: a sale movement of that order which the server does not hold yet follows it in
// the same body. The app replans an edited order's sale in the edit's own transaction, so such
// an edit brings the new sale behind it; the app also sends the edit again with later
// transactions of the order, and a body sent again after a lost answer brings movements the
// server already holds; neither undoes the sale a second time.
bool editReplacesSale(const ServerData& data, const nlohmann::json& ops, std::size_t index);

}  // namespace dz::devserver
