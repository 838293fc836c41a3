#pragma once
// Moving stock between locations lot by lot, above all from a warehouse onto a van, so that each
// unit keeps its cost at the destination. Units the source's records cannot account for are,
// when asked, created at the destination as a zero-cost receipt.
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "store/write_inputs.h"

namespace dz::store {

// One stock transfer. The store does not check that source and destination differ.
struct VanLoad {
  std::string referenceId;  // written as ref_id of every movement of the load
  std::string sourceLocationId;
  std::string destinationLocationId;
  std::vector<VanLoadLine> lines;  // handled one by one, in order; lines below 1 are skipped
  std::string createdBy;
  std::vector<std::string> orderIds;  // orders to mark as loaded onto the destination
  bool createMissing = false;
};

// Runs `load` inside the caller's write transaction, dating every new lot and movement `today`
// (a day text). Per line: moved = what the source's open lots and its cache total both hold, at
// most the line quantity and never below 0; those units leave the source lots oldest first (one
// consumption and one destination lot with the source lot's cost per slice, one "transfer"
// movement) and move between the two cache totals. With createMissing, the rest of the line
// arrives at the destination as one zero-cost lot with a "receipt" movement. Then every given
// order is marked loaded onto the destination (also for an empty line list). Returns the units
// moved and created. Throws the engine's error or InventorySaleError::insufficientStock; the
// caller must then roll back, so nothing of the load remains.
VanLoadResult loadVan(engine::Transaction& transaction, const VanLoad& load,
                      const std::string& today);

// loadVan dated with today's day in the device's time zone.
VanLoadResult loadVan(engine::Transaction& transaction, const VanLoad& load);

// Sets loaded_location_id of each order to `locationId`, and manifest_op to "load" unless the
// order's creation still waits untouched in the upload queue. Ids without an order change
// nothing. Runs inside the caller's transaction.
void markOrdersLoaded(engine::Transaction& transaction, const std::string& locationId,
                      const std::vector<std::string>& orderIds);

}  // namespace dz::store
