#pragma once
// FrameDecoder: decodes camera frames on its own worker thread, so the main thread only copies
// a frame's bytes and hands them over. The newest frame wins: a frame still waiting when the
// next one arrives is dropped, so decoding never falls behind the camera. Each decoded frame
// goes through a NewBarcodeTracker, and the items newly added are handed to `onAdded` on the
// worker thread, tagged with the session of the frame they came from.
//
// submit, waitIdle and the destructor may be called from any one thread (the main thread);
// `onAdded` runs on the worker thread and must not call back into the decoder. The destructor
// stops the worker and joins it: no `onAdded` call runs after it returns.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/barcode/barcode_reader.h"
#include "platform/barcode/new_barcode_tracker.h"

namespace dz::platform {

class FrameDecoder {
 public:
  using OnAdded = std::function<void(std::uint64_t session, std::vector<RecognizedItem> added)>;

  FrameDecoder(BarcodeReader reader, OnAdded onAdded);
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Queues a frame of `session` for decoding, replacing one still waiting. A session other
  // than the previous frame's starts the tracker afresh (every code is new again).
  void submit(std::uint64_t session, Frame frame);
  // Blocks until every frame submitted so far has been decoded (or dropped) and its `onAdded`
  // has returned.
  void waitIdle();

 private:
  void run();

  BarcodeReader reader_;
  OnAdded onAdded_;
  NewBarcodeTracker tracker_;  // worker thread only
  std::optional<std::uint64_t> trackedSession_;  // worker thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<std::pair<std::uint64_t, Frame>> pending_;  // guarded by mutex_
  bool busy_ = false;                                        // guarded by mutex_
  bool stopping_ = false;                                    // guarded by mutex_
  std::thread worker_;  // last member: started once everything it reads exists
};

}  // namespace dz::platform
