#pragma once
// The answer to an order edit the platform refused because the order's edit window has closed:
// the rep's edit is kept by replacing the order. In one local write transaction the old order is
// cancelled with its stock given back, and a new "confirmed" order that supersedes it takes its
// customer, date, paid flag, discount, note, creator, fulfilment mode and current (edited) lines,
// and its stock. Both are ordinary local writes, so the next upload sends the cancellation and
// the new order's create.
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/db/darireru_database.h"

namespace dz::services::connector {

// Replaces order `orderId` as above. Does nothing, without an error, when the order is gone,
// already cancelled, already superseded by another order, or has no lines; so a second run for
// the same order changes nothing. Throws a read's or the transaction's error (a stock shortage
// of the new order's sale included); the transaction is then rolled back as a whole.
boost::asio::awaitable<void> cancelAndSupersede(const std::string& orderId,
                                                engine::DarireruDatabaseProtocol& database);

}  // namespace dz::services::connector
