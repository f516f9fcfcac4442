#pragma once
// The single-instance guard that stands in for a named mutex: a lock file in the user's runtime
// folder ($XDG_RUNTIME_DIR), else in the per-user folder that the program names; never in a
// folder that other users share, where one of them could hold the name. The first process to take the lock owns
// the name until it ends (the system drops the lock of a process that dies, so a crash leaves
// nothing stale behind; a child forked without exec drops its copy of the lock at once, so that it
// never outlives the owner holding the name). The owner writes its process id into the lock file.
// A later process finds the lock taken, may signal the owner through a socket beside the lock file,
// and ends.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class SingleInstance {
 public:
  // Takes the lock for `name` ("ProductMutex"); characters that cannot be part of a file name
  // become "_". `user_folder` is where the lock goes without a runtime folder (made when
  // missing); empty means the user's data folder.
  explicit SingleInstance(std::string_view name, std::string_view user_folder = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another process holds the name; false when this one does or the lock could not be
  // made at all (then there is nothing to defer to, and the program runs).
  bool already_running() const;
  bool owns() const;
  // The process that holds the name (this one for the owner), as the owner wrote it into the lock
  // file; 0 when nobody holds it or the file did not say.
  int owner_process() const;
  // From a later instance: wakes the owner. False when no owner listens.
  bool signal_owner() const;
  // For the owner: the number of signals that arrived since the last call (never blocks).
  int take_signals();

  // The user's runtime folder with a final "/": $XDG_RUNTIME_DIR when it is a folder of this
  // user's, else "".
  static std::string runtime_folder();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace platform
