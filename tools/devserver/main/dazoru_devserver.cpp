// dazoru-devserver: serves the platform API and the sync service on a loopback port until
// interrupted, from a data set in a SQLite file (seeded from the shipped fixture when empty).
//
//   dazoru-devserver [--port N] [--host ADDRESS] [--db FILE] [--seed FILE]
//                    [--keepalive-seconds N]
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "devserver/dev_server.h"
#include "engine/db/darireru_error.h"

namespace {

int usage() {
  std::cerr << "usage: dazoru-devserver [--port N] [--host ADDRESS] [--db FILE] [--seed FILE] "
               "[--keepalive-seconds N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  dz::devserver::DevServerOptions options;
  options.port = 8765;
  options.databasePath = "dazoru-devserver.sqlite";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (argument == "--port") {
      options.port = static_cast<unsigned short>(std::stoi(value));
    } else if (argument == "--host") {
      options.host = value;
    } else if (argument == "--db") {
      options.databasePath = value;
    } else if (argument == "--seed") {
      options.seedPath = value;
    } else if (argument == "--keepalive-seconds") {
      options.keepaliveInterval = std::chrono::seconds(std::stoi(value));
    } else {
      return usage();
    }
  }

  // The signals are blocked before the server's thread starts, so only sigwait sees them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    dz::devserver::DevServer server(options);
    std::cout << "dazoru-devserver listening on " << server.baseUrl()
              << " (data: " << options.databasePath << ")" << std::endl;
    int received = 0;
    sigwait(&signals, &received);
    std::cout << "dazoru-devserver stopping" << std::endl;
  } catch (const dz::engine::DarireruError& error) {
    // Only the data set's file answers with the database's errors (unreadable, not a database,
    // corrupt): say which file, so that whoever started the server knows what to move aside.
    std::cerr << "dazoru-devserver: the data file " << options.databasePath
              << " cannot be used: " << error.what() << "\n";
    return 1;
  } catch (const std::exception& error) {
    std::cerr << "dazoru-devserver: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
