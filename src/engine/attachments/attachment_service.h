#pragma once
// AttachmentServiceImpl: the attachment queue's gateway to its table. It owns the queue's one
// AttachmentContext, runs callers' work with it (withContext) and watches the ids of the
// records that have work pending, which is how the syncing service learns that a pass is due.
//
// An actor: withContext starts each callback on the service's strand, shielded from the
// caller's cancellation, but gives no mutual exclusion beyond that: while one callback waits,
// another may run. Callers that must not interleave order themselves (the syncing service runs
// one pass at a time). The service must outlive its operations; the streams it returns live on
// their own.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/attachments/actor.h"
#include "engine/attachments/attachment_context.h"
#include "engine/db/darireru_database.h"
#include "engine/log/logger.h"

namespace dz::engine {

class AttachmentServiceImpl {
 public:
  // Builds the context from the same database, table name and logger, with `maxArchivedCount`.
  // The service's strand, the context's strand and the watches run on `executor`.
  AttachmentServiceImpl(const boost::asio::any_io_executor& executor,
                        std::shared_ptr<DarireruDatabaseProtocol> db, std::string tableName,
                        std::shared_ptr<LoggerProtocol> logger, std::int64_t maxArchivedCount);
  AttachmentServiceImpl(const AttachmentServiceImpl&) = delete;
  AttachmentServiceImpl& operator=(const AttachmentServiceImpl&) = delete;

  static constexpr const char* logTag = "AttachmentService";

  // Logs "Watching attachments..." (info) once and starts a watched query of the ids of the
  // records in queuedUpload, queuedDownload or queuedDelete, oldest write first: the current
  // list at once, then the full new list after every change of the table, at most once per
  // 0.03 seconds. The stream fails with the query's error.
  AsyncStream<std::vector<std::string>> watchActiveAttachmentIds();

  // Awaits `callback(context)` on the service's strand and returns its result; its error
  // reaches the caller unchanged. `callback` returns an awaitable and is kept alive (with its
  // captures) until that awaitable has finished.
  template <typename Callback>
  auto withContext(Callback callback) -> std::invoke_result_t<Callback&, AttachmentContext&> {
    return onActor(strand_, keepingCallback(std::move(callback), context_));
  }

  const std::shared_ptr<AttachmentContext>& context() const { return context_; }

 private:
  template <typename Callback>
  static auto keepingCallback(Callback callback, std::shared_ptr<AttachmentContext> context)
      -> std::invoke_result_t<Callback&, AttachmentContext&> {
    co_return co_await callback(*context);
  }

  boost::asio::any_io_executor executor_;
  ActorStrand strand_;
  const std::shared_ptr<DarireruDatabaseProtocol> db_;
  const std::string tableName_;
  const std::shared_ptr<LoggerProtocol> logger_;
  const std::shared_ptr<AttachmentContext> context_;
};

}  // namespace dz::engine
