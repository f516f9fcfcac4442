#pragma once
// Runs an outside program with an argument vector (no shell) and collects its standard output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace testing_support {

// The program placed at `to`: a hard link where the file system allows one, else a copy.
inline void LinkOrCopyProgram(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code linked;
  std::filesystem::create_hard_link(from, to, linked);
  if (linked) std::filesystem::copy_file(from, to);
}

struct ProgramRun {
  int exitCode = -1;  // -1 when the program could not be started or did not exit normally
  std::string output;
};

// With `with_errors`, standard error is collected into the output too, interleaved as written.
inline ProgramRun RunProgram(const std::vector<std::string>& args, bool with_errors = false) {
  ProgramRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  if (with_errors)
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned == 0) {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  if (spawned != 0) return run;
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  // posix_spawnp reports a missing program through the child's exit code 127.
  if (run.exitCode == 127) run.exitCode = -1;
  return run;
}

// Whether xmllint accepts the file as well-formed XML (fails the test when xmllint is missing).
inline ProgramRun XmllintNoout(const std::string& path) { return RunProgram({"xmllint", "--noout", path}); }

}  // namespace testing_support
