#pragma once
// QueueingSuspended: turns the queueing of local changes off for the core's own writes (a wipe,
// the server's rows of a checkpoint) and restores the caller's setting when it goes out of scope.
#include "sqlite_core/connection_state.h"

namespace dz::core {

class QueueingSuspended {
 public:
  explicit QueueingSuspended(ConnectionState& state) : state_(state), previous_(state.queueing()) {
    state_.setQueueing(false);
  }
  ~QueueingSuspended() { state_.setQueueing(previous_); }
  QueueingSuspended(const QueueingSuspended&) = delete;
  QueueingSuspended& operator=(const QueueingSuspended&) = delete;

 private:
  ConnectionState& state_;
  bool previous_;
};

}  // namespace dz::core
