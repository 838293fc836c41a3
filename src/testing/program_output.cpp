/*
 * Spawns a program with its standard output on a pipe, reads that pipe to its end, and only then
 * reaps the child for its exit code. The order matters: a child that fills the pipe blocks until
 * someone empties it, so waiting for its exit first could hang both sides.
 */
#include "testing/program_output.h"

#include <cerrno>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dz::testing {

std::optional<ProgramOutput> runProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  // `argv` points into `copies`, so `copies` must stay unchanged until the spawn call is done.
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before the read loop: read() reports the end only once
  // no writer is left.
  close(out[1]);
  ProgramOutput result;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        result.out.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        break;
      }
    }
  }
  close(out[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  if (!WIFEXITED(status)) return std::nullopt;
  result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace dz::testing
