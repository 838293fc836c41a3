/*
 * Runs a one-slot mailbox between the submitting thread and a worker: submit overwrites the slot,
 * and the worker empties it, decodes, tracks and reports. Decoding and onAdded run without the
 * mutex, so submit does not wait for them.
 */
#include "platform/barcode/frame_decoder.h"

#include <utility>

namespace dz::platform {

FrameDecoder::FrameDecoder(BarcodeReader reader, OnAdded onAdded)
    : reader_(reader), onAdded_(std::move(onAdded)), worker_([this] { run(); }) {}

FrameDecoder::~FrameDecoder() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Drops the waiting frame; one already being decoded still finishes, its onAdded included,
    // before join returns.
    pending_.reset();
  }
  wake_.notify_all();
  worker_.join();
}

void FrameDecoder::submit(std::uint64_t session, Frame frame) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace(session, std::move(frame));
  }
  wake_.notify_one();
}

void FrameDecoder::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !busy_; });
}

void FrameDecoder::run() {
  for (;;) {
    std::pair<std::uint64_t, Frame> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) return;
      job = std::move(*pending_);
      pending_.reset();
      // Set under the same lock that empties the slot, otherwise waitIdle could see an idle
      // decoder between the two.
      busy_ = true;
    }
    auto& [session, frame] = job;
    if (trackedSession_ != session) {
      tracker_.reset();
      trackedSession_ = session;
    }
    auto added = tracker_.frame(reader_.read(frame.view()));
    if (!added.empty()) onAdded_(session, std::move(added));
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace dz::platform
