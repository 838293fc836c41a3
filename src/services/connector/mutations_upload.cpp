// DazoruBackendConnector::uploadData: the head transaction of the upload queue posted to the
// platform's mutations endpoint, its answer handled operation by operation.
//
// The body of a transaction is built from the rows once, when it first leaves the device, and
// kept in the store together with the mark that the transaction has been handed to an upload;
// every retry sends that same body, with the same operation ids. An answer that never arrived
// leaves the device unable to tell whether the platform applied the body, and only the same body
// is right either way: the platform answers operations it applied before as applied, and a
// change the rep makes meanwhile goes up after it as a change of its own (the store sees the
// transaction as sent and records an edit, a delivery or a cancel as such).
//
// Which failures count against the head: a refusal of the write itself, that is an answer outside
// 200–299 other than 401, 403, 408, 429 and the 5xx, and a failed replacement of a refused order
// edit. Each is counted in the store under the head's queue id (the count survives restarts),
// and the fifth count in a row sets the transaction aside as dead letters, so a change the
// platform keeps refusing cannot block the queue. An answer that says nothing of the write (a
// 5xx, 408, 429, a 2xx whose results cannot be read, such as a captive portal's page), a
// transport failure, an authorisation failure and a missing token are never counted: the
// transaction waits at the head for as long as the platform cannot be reached, and goes up once
// it answers.
#include <chrono>
#include <exception>
#include <optional>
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
#include "store/upload_head.h"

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

// Each in a write transaction of its own; one already recorded under its op id is skipped. An
// order whose operation is set aside stays on the device, even if the platform never took it:
// nothing the rep did not cancel leaves the device because the platform refused it.
awaitable<void> writeDeadLetters(engine::DarireruDatabaseProtocol& database,
                                 const std::vector<DeadLetter>& letters) {
  for (const auto& letter : letters) {
    co_await database.writeTransaction([&letter](engine::Transaction& transaction) {
      store::insertDeadLetter(transaction, letter.opId, letter.table, letter.entityId,
                              letter.reason, letter.httpStatus, letter.payload);
      if (letter.table == "commerce_orders" && !letter.entityId.empty()) {
        store::keepRefusedOrder(transaction, letter.entityId);
      }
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
  std::int64_t count = 1;
  if (head) count = co_await store.recordUploadHeadFailure(*head);
  if (!head || count < DazoruBackendConnector::kQuarantineThreshold) {
    store::storeLog().error(failure.label + " (attempt " + std::to_string(count) + ")");
    std::rethrow_exception(failure.error);
  }
  store::storeLog().error(failure.label +
                          " hit quarantine threshold; dead-lettering head transaction");
  co_await writeDeadLetters(database, failure.quarantine);
  co_await store.clearUploadHeadFailure();
  co_await transaction.complete();
  co_await store.clearAttemptedUpload();
}

// Whether an answer with this status says only that the platform (or a proxy in front of it) is
// down or overloaded now, and nothing of the write.
bool outageStatus(int status) {
  return status >= 500 || status == 408 || status == 429;
}

std::vector<DeadLetter> quarantineAll(const MutationEnvelope& envelope, const std::string& reason,
                                      int status) {
  std::vector<DeadLetter> letters;
  for (const auto& operation : envelope.operations) {
    letters.push_back(deadLetterOf(operation, reason, status));
  }
  return letters;
}

// Builds that may find the queue changed under them before the upload gives up for this pass.
constexpr int kEnvelopeBuilds = 20;

// The body `transaction`'s upload sends: the one kept when it first left the device, or else one
// built now from the rows. A build has no effect of its own: the body is kept together with the
// attempt mark, and the entries it could not be built from are set aside, in one write
// transaction and only while the queue still reads as the build's snapshot did. A build during
// which any entry was queued or removed may miss that write, or have been read by it as not yet
// sent, so it is thrown away whole and built again.
awaitable<MutationEnvelope> envelopeToSend(store::CommerceStore& store,
                                           engine::DarireruDatabaseProtocol& database,
                                           const engine::CrudTransaction& transaction) {
  const std::int64_t first = transaction.crud.front().clientId;
  const std::int64_t last = transaction.crud.back().clientId;
  if (const auto kept = co_await store.attemptedUploadBody(first, last)) {
    if (auto envelope = envelopeOfText(*kept)) co_return std::move(*envelope);
    store::storeLog().error("upload: the kept body of entries " + std::to_string(first) + "-" +
                            std::to_string(last) + " cannot be read; building it again");
  }
  for (int build = 0; build < kEnvelopeBuilds; ++build) {
    MutationEnvelope envelope = co_await buildEnvelope(transaction, database);
    // Nothing leaves the device and nothing is set aside: there is nothing to keep.
    if (envelope.operations.empty() && envelope.unbuilt.empty()) co_return envelope;
    const store::AttemptedUpload attempt{first, last, envelopeText(envelope)};
    const bool kept = co_await database.writeTransaction([&](engine::Transaction& writer) {
      if (store::uploadQueueMark(writer) != envelope.queueMark) return false;
      for (const auto& entry : envelope.unbuilt) {
        store::insertDeadLetter(writer, entry.entryId, entry.table, entry.entityId, entry.reason,
                                std::nullopt, entry.payload);
      }
      if (!envelope.operations.empty()) {
        store::recordAttemptedUpload(writer, attempt, envelope.queueMark);
      }
      return true;
    });
    if (kept) co_return envelope;
  }
  throw engine::DarireruError::operationFailed(
      "the upload queue kept changing while its head's body was built");
}

}  // namespace

awaitable<void> DazoruBackendConnector::uploadData(engine::DarireruDatabaseProtocol& database) {
  // The engine's queue helpers take a shared handle; this one borrows the caller's database,
  // which outlives the call.
  const std::shared_ptr<engine::DarireruDatabaseProtocol> db(std::shared_ptr<void>(), &database);
  const auto transaction = co_await engine::getNextCrudTransaction(db);
  if (!transaction) co_return;

  if (transaction->crud.empty()) co_return;

  store::CommerceStore store(co_await boost::asio::this_coro::executor, db);
  const MutationEnvelope envelope = co_await envelopeToSend(store, database, *transaction);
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
  if (outageStatus(status)) {
    store::storeLog().error(httpLabel + ": the platform cannot be reached; the upload waits");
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
  // portal's page or a truncated body says nothing of what the platform did with the body.
  const auto results = parseOpResults(answer.body);
  if (!results) {
    store::storeLog().error(httpLabel + " with unreadable results; the upload waits");
    throw AuthError::decoding();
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
  co_await store.clearAttemptedUpload();
}

}  // namespace dz::services::connector
