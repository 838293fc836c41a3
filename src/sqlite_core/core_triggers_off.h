#pragma once
// CoreTriggersOff: while queueing is off, the core's own triggers do nothing for the server's
// rows (their WHEN is false, and the download never changes an id), yet SQLite still runs each
// one's program for every row written. While a CoreTriggersOff lives, the connection runs no
// triggers at all, provided every trigger in the database is one of the core's; when any other
// trigger exists it changes nothing, so that trigger keeps firing.
//
// Switching triggers off or on makes SQLite prepare the connection's statements again on their
// next step; statements prepared while it lives carry no trigger programs. Use it only where
// queueing is off, around the core's own writes.
#include <sqlite3.h>

namespace dz::core {

class CoreTriggersOff {
 public:
  explicit CoreTriggersOff(sqlite3* db);
  ~CoreTriggersOff();
  CoreTriggersOff(const CoreTriggersOff&) = delete;
  CoreTriggersOff& operator=(const CoreTriggersOff&) = delete;

 private:
  sqlite3* db_;
  bool switched_ = false;
};

}  // namespace dz::core
