#pragma once
// Ending the program from outside: SIGTERM (a desktop that logs out, `kill`, `timeout`) and SIGINT
// (Ctrl+C in a terminal). The first signal asks the program to end as it does when the desktop's
// session ends (the window layer hands its windows WM_ENDSESSION at the next pump), and closes a
// message box that shows in a child process (the box then answers as its close button does). A
// program still running `grace_ms` later (a long load, a box before the main loop) is ended by
// force, and so is one that gets a second signal: the writes of files that must not be cut
// (write_file_atomically) that are under way complete first and none begins after, so that every
// such file is the old one or the new one. The force ends the process by the signal itself.
#include <cstdint>

namespace platform {

inline constexpr uint32_t kQuitGraceMs = 500;
// What a forced end waits at most for the files being written.
inline constexpr uint32_t kQuitWriteWaitMs = 200;

// Installs the handlers and the thread that ends the program by force; before the window system
// starts, which then leaves the two signals to them. Once per process; later calls do nothing.
void install_quit_signals(uint32_t grace_ms = kQuitGraceMs);
// True once a signal asked the program to end.
bool quit_requested();
// The program has ended in order (what it saves on the way out is written): no forced end
// follows the grace, only a second signal.
void quit_finished();

// Held while a file that must not be cut is written. A forced end waits for the writes that hold
// one; a write that would begin once the end is under way waits for the end instead.
class WholeFileWrite {
 public:
  WholeFileWrite();
  ~WholeFileWrite();
  WholeFileWrite(const WholeFileWrite&) = delete;
  WholeFileWrite& operator=(const WholeFileWrite&) = delete;
};

// While one lives, the children its thread forks (a desktop message box that runs in a copy of
// the program) end with this process (a parent-death signal) and with a quit signal, and SIGTERM
// and SIGINT end them, rather than outliving the program holding its display connection.
class BoundChildren {
 public:
  BoundChildren();
  ~BoundChildren();
  BoundChildren(const BoundChildren&) = delete;
  BoundChildren& operator=(const BoundChildren&) = delete;
};

}  // namespace platform
