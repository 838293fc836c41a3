#pragma once
// The upload loop: the sync client's second loop, beside the download loop. It hands the
// locally queued changes to the application's connector and, once the queue is empty, stores
// a write checkpoint (write_checkpoint.h).
//
// It runs one upload cycle at its start and then one more whenever the upload queue may have
// changed (a write lease that touched "ks_crud") or the download loop asks for one
// (signalCrudUpload). Triggers that arrive during a cycle or during the throttle collapse into
// one further cycle, and a cycle starts no sooner than `crudThrottle` after the previous one
// started. After every cycle it sends signalCrudUploadComplete.
//
// Status: `uploading` is set exactly while the connector's uploadData runs; a failed attempt
// clears it and records the upload error. The error stays through the retries and is cleared
// once uploads go through again: an uploadData that took the head off the queue, or an empty
// queue whose write checkpoint is stored (or when the database replaces the whole status). A
// cancellation is never recorded or logged as an error.
#include <boost/asio/awaitable.hpp>
#include <memory>

namespace dz::engine {

class StreamingSyncClient;
struct SyncSignals;

// Runs until the trigger sequence ends (the calling task was cancelled while it waited for a
// trigger), then returns; throws CancellationError when the task is cancelled while it waits
// out the throttle. `signals` must outlive the call.
boost::asio::awaitable<void> crudUploadLoop(std::shared_ptr<StreamingSyncClient> client,
                                            SyncSignals& signals);

// One upload cycle: calls the connector's uploadData for as long as the head of the queue
// moves; with an empty queue applies the write checkpoint. A failure (the head did not move
// after uploadData returned, a connector or database error, a failed write checkpoint) is
// recorded and logged as "Error uploading crud: ..." and the cycle tries again after
// `retryDelay`. Never throws; returns quietly when the calling task is cancelled.
boost::asio::awaitable<void> uploadCrudStep(StreamingSyncClient& client);

}  // namespace dz::engine
