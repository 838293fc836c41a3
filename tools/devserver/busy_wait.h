#pragma once
// How long the development server's connections wait for the file when another connection holds
// it: the data set's and the grant store's connections of one server, and those of another server
// started on the same file, all write it. One wait for every connection, long enough to cover the
// longest write any of them makes (another server loading the seed into a new file).
#include <chrono>

#include <sqlite3.h>

namespace dz::devserver {

inline constexpr std::chrono::milliseconds kFileBusyWait{60000};

// Makes `connection` wait up to kFileBusyWait for a lock another connection holds.
inline void waitForTheFileWhenBusy(sqlite3* connection) {
  sqlite3_busy_timeout(connection, static_cast<int>(kFileBusyWait.count()));
}

}  // namespace dz::devserver
