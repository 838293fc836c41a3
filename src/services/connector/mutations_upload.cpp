// DazoruBackendConnector::uploadData: the head transaction of the upload queue posted to the
// platform's mutations endpoint, its answer handled operation by operation.
//
// Which failures count against the head: an answer outside 200–299 other than 401 and 403, a
// 2xx answer whose results cannot be read, and a failed replacement of a refused order edit.
// Each is counted in the store under the head's queue id (the count survives restarts), and the
// fifth in a row sets the transaction aside as dead letters, so a change the platform keeps
// refusing cannot block the queue. Authorisation failures, transport errors and a missing token
// say nothing about the transaction and are not counted.
#include <exception>
#include <set>
#include <utility>

#include <boost/asio/this_coro.hpp>

#include "engine/db/darireru_error.h"
#include "engine/db/database_conveniences.h"
#include "services/auth/auth_error.h"
#include "services/connector/backend_connector.h"
#include "services/connector/edit_window_fallback.h"
#include "services/connector/mutation_envelope.h"
#include "services/connector/op_results.h"
#include "store/commerce_store.h"
#include "store/dead_letters.h"
#include "store/store_log.h"

// GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc, released with free) and then
// reports the pair as mismatched; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace dz::services::connector {

namespace {

using auth::AuthError;
using boost::asio::awaitable;

// One dead letter to write.
struct DeadLetter {
  std::string opId;
  std::string table;
  std::string entityId;
  std::string reason;
  std::int64_t httpStatus = 0;
  std::string payload;
};

DeadLetter deadLetterOf(const MutationOperation& operation, std::string reason,
                        std::int64_t httpStatus) {
  return {operation.opId,    operation.type, operation.id, std::move(reason),
          httpStatus, operationPayload(operation)};
}

// Each in a write transaction of its own; one already recorded under its op id is skipped.
awaitable<void> writeDeadLetters(engine::DarireruDatabaseProtocol& database,
                                 const std::vector<DeadLetter>& letters) {
  for (const auto& letter : letters) {
    co_await database.writeTransaction([&letter](engine::Transaction& transaction) {
      store::insertDeadLetter(transaction, letter.opId, letter.table, letter.entityId,
                              letter.reason, letter.httpStatus, letter.payload);
    });
  }
}

// A failure counted against the head of the queue (built before the co_await that takes it:
// GCC 12 mishandles a braced temporary inside a co_await expression): what to log, what to throw while the head
// is below the threshold, and the dead letters that set it aside at the threshold.
struct CountedFailure {
  std::string label;  // "mutation upload HTTP 500"
  std::exception_ptr error;
  std::vector<DeadLetter> quarantine;
};

// Counts `failure` for the current head. Below the threshold (or when the queue has emptied
// meanwhile) throws failure.error; at the threshold writes the quarantine dead letters, clears
// the count and completes `transaction`.
awaitable<void> countAgainstHead(store::CommerceStore& store,
                                 engine::DarireruDatabaseProtocol& database,
                                 const engine::CrudTransaction& transaction,
                                 CountedFailure failure) {
  const auto head = co_await store.uploadQueueHeadId();
  const std::int64_t count = head ? co_await store.recordUploadHeadFailure(*head) : 1;
  if (!head || count < DazoruBackendConnector::kQuarantineThreshold) {
    store::storeLog().error(failure.label + " (attempt " + std::to_string(count) + ")");
    std::rethrow_exception(failure.error);
  }
  store::storeLog().error(failure.label +
                          " hit quarantine threshold; dead-lettering head transaction");
  co_await writeDeadLetters(database, failure.quarantine);
  co_await store.clearUploadHeadFailure();
  co_await transaction.complete();
}

std::vector<DeadLetter> quarantineAll(const MutationEnvelope& envelope, const std::string& reason,
                                      int status) {
  std::vector<DeadLetter> letters;
  for (const auto& operation : envelope.operations) {
    letters.push_back(deadLetterOf(operation, reason, status));
  }
  return letters;
}

}  // namespace

awaitable<void> DazoruBackendConnector::uploadData(engine::DarireruDatabaseProtocol& database) {
  // The engine's queue helpers take a shared handle; this one borrows the caller's database,
  // which outlives the call.
  const std::shared_ptr<engine::DarireruDatabaseProtocol> db(std::shared_ptr<void>(), &database);
  const auto transaction = co_await engine::getNextCrudTransaction(db);
  if (!transaction) co_return;

  store::CommerceStore store(co_await boost::asio::this_coro::executor, db);
  // From here the transaction may reach the platform. Recorded before its rows are read, so a
  // store write that decides by "not yet uploaded" (a cancel that would delete the order) either
  // ran before and is what gets sent, or sees the transaction as uploaded.
  if (!transaction->crud.empty()) {
    const std::int64_t lastEntryId = transaction->crud.back().clientId;
    co_await store.recordUploadAttempt(lastEntryId);
  }

  const MutationEnvelope envelope = co_await buildEnvelope(*transaction, database);
  if (envelope.operations.empty()) {
    store::storeLog().notice("upload: acking " + std::to_string(transaction->crud.size()) +
                             " non-uploadable op(s) to drain the queue");
    co_await transaction->complete();
    co_return;
  }

  const auto rep = co_await tokenProvider_();
  if (!rep) throw AuthError::notConfigured();

  engine::http::HttpRequest request;
  request.method = "POST";
  request.url = std::string(endpoints_.mutationsURL().buffer());
  request.headers = {{"Authorization", "Bearer " + rep->accessToken},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/json"}};
  request.body = mutationsBody(envelope.operations).dump();
  request.timeout = std::chrono::seconds(60);
  const auto answer = co_await session_->send(std::move(request));
  const int status = answer.response.status;

  const std::string httpLabel = "mutation upload HTTP " + std::to_string(status);

  if (status == 401 || status == 403) {
    store::storeLog().error("mutation upload auth " + std::to_string(status));
    throw AuthError::server(status);
  }
  if (status < 200 || status > 299) {
    CountedFailure refused{
        httpLabel, std::make_exception_ptr(AuthError::server(status)),
        quarantineAll(envelope, "server rejected batch (HTTP " + std::to_string(status) + ")",
                      status)};
    co_await countAgainstHead(store, database, *transaction, std::move(refused));
    co_return;
  }

  // A 2xx answer completes the transaction only when its results can be read: a captive
  // portal's page or a truncated body would otherwise drop every change it carried.
  const auto results = parseOpResults(answer.body);
  if (!results) {
    CountedFailure unreadable{
        httpLabel + " with unreadable results", std::make_exception_ptr(AuthError::decoding()),
        quarantineAll(envelope, "unreadable reply (HTTP " + std::to_string(status) + ")",
                      status)};
    co_await countAgainstHead(store, database, *transaction, std::move(unreadable));
    co_return;
  }

  const auto editWindowOps = editWindowClosedOps(*results);
  const std::set<std::string> refusedEdits(editWindowOps.begin(), editWindowOps.end());
  std::map<std::string, const MutationOperation*> sent;
  for (const auto& operation : envelope.operations) sent[operation.opId] = &operation;

  std::vector<DeadLetter> rejected;
  for (const auto& result : *results) {
    if (!result.rejected() || refusedEdits.contains(result.opId)) continue;
    store::storeLog().error("upload op " + result.opId + " rejected: " + result.reason);
    const std::string reason = result.reason.empty() ? result.status : result.reason;
    const auto operation = sent.find(result.opId);
    rejected.push_back(operation == sent.end()
                           ? DeadLetter{result.opId, "", "", reason, 200, ""}
                           : deadLetterOf(*operation->second, reason, 200));
  }

  // A replacement that keeps failing (a stock shortage, say) counts against the head like a
  // refused upload, so it cannot hold the queue for ever. The replacements run before the
  // rejections are recorded, so a retried transaction records its rejections once.
  std::vector<DeadLetter> unreplaced;
  std::exception_ptr firstFailure;
  std::string failureLabel;
  std::set<std::string> handled;
  for (const auto& opId : editWindowOps) {
    const auto order = envelope.editOps.find(opId);
    if (order == envelope.editOps.end() || !handled.insert(opId).second) continue;
    store::storeLog().notice("edit window closed for order " + order->second +
                             "; falling back to cancel+supersede");
    std::exception_ptr failure;
    try {
      co_await cancelAndSupersede(order->second, database);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) continue;
    const std::string description = engine::errorDescription(failure);
    if (!firstFailure) {
      firstFailure = failure;
      failureLabel = "edit-window fallback for order " + order->second + " failed: " + description;
    }
    unreplaced.push_back(deadLetterOf(*sent.at(opId),
                                      std::string(kEditWindowClosed) +
                                          "; replacing the order failed: " + description,
                                      200));
  }
  if (firstFailure) {
    rejected.insert(rejected.end(), unreplaced.begin(), unreplaced.end());
    CountedFailure notReplaced{failureLabel, firstFailure, std::move(rejected)};
    co_await countAgainstHead(store, database, *transaction, std::move(notReplaced));
    co_return;
  }

  co_await writeDeadLetters(database, rejected);
  co_await store.clearUploadHeadFailure();
  co_await transaction->complete();
}

}  // namespace dz::services::connector
