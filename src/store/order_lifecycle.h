#pragma once
// The steps of a placed order's life: confirming a draft, recording a delivery, taking orders
// off the van they were loaded on, and cancelling (or, while the server has never seen the
// order, deleting) it; plus the open lot stock per product at one location.
//
// The writes run inside the caller's write transaction (the store runs each in a transaction of
// its own) and never open or end one; any thrown error (the engine's, or
// InventorySaleError::insufficientStock from applying a plan) leaves earlier statements to the
// caller's rollback, so the order, its items, its line sources, the stock tables and the upload
// queue stay as they were. Besides the business columns they keep the order's control columns
// (`lifecycle_op`, `manifest_op`) that tell the uploader which mutation to send; none is written
// while the order's create still waits untouched in the upload queue (isPendingCreate). Same
// thread rules as the transaction.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"
#include "store/stock_records.h"

namespace dz::store {

// Confirms the draft `orderId`: only an order whose status is "pending" becomes "confirmed"
// (with lifecycle_op "confirm" unless its create is pending); any other status, or no such
// order, changes nothing and is not reported. The order then consumes stock by the stock rule:
// unless its fulfilment mode is exactly "delivery", `plan` is applied with the order's
// created-by, except when the order already holds sale stock (a replacement of an order that
// had consumed its goods), which it would otherwise take twice.
void setOrderStatus(engine::Transaction& transaction, const std::string& orderId,
                    const std::vector<SaleLinePlan>& plan);

// Records the delivery of `orderId` on `deliveryDate` (a day text): only a "pending" or
// "confirmed" order becomes "delivered", leaves the van (loaded_location_id and manifest_op
// NULL) and gets lifecycle_op "deliver" (NULL while its create is pending); other statuses and
// unknown ids change nothing. `plan` is applied exactly when the order had not consumed stock
// before (a draft in any mode, or a confirmed delivery-mode order); a confirmed van order's
// stock left when it was confirmed or placed, and a replacement of an order that had consumed
// its goods took them again when it was written, so their plans are ignored.
void markOrderDelivered(engine::Transaction& transaction, const std::string& orderId,
                        const std::string& deliveryDate, const std::vector<SaleLinePlan>& plan);

// Takes each order of `orderIds`, in order, off its van: loaded_location_id NULL, and
// manifest_op "unload" unless its create is pending. No status is checked; unknown ids change
// nothing. The first failing statement ends the loop.
void unloadOrder(engine::Transaction& transaction, const std::vector<std::string>& orderIds);

// Cancels `orderId`, giving its consumed stock back (reverseOrderSale). While its create still
// waits untouched in the upload queue the order is deleted outright: its items, line sources and
// row, and every queued entry whose row id is the order's, one of its items' or one of the
// reversed movements' (entries of the lots, consumptions and cache rows the reversal touched
// stay). Otherwise it becomes "cancelled" with lifecycle_op and manifest_op NULL, keeping its
// items, line sources and loaded location. No status is checked. Returns the ids of the sale
// movements reversed: empty when the order held no stock.
std::vector<std::string> cancelOrDeleteOrder(engine::Transaction& transaction,
                                             const std::string& orderId);

// Open lot stock per product at `locationId`: the summed remaining quantity of its lots that
// still hold units. An empty location id gives an empty map without a query. A read; runs on any
// context and fails only with the engine's errors.
std::map<std::string, std::int64_t> lotStockAtLocation(engine::ConnectionContext& context,
                                                       const std::string& locationId);

}  // namespace dz::store
