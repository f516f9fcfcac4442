#include "platform/SingleInstance.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <vector>

#include "platform/Debug.h"
#include "platform/Paths.h"

namespace platform {

struct SingleInstance::Impl {
  std::string lock_path;
  std::string socket_path;
  int lock_fd = -1;
  int socket_fd = -1;
  bool owner = false;
  bool other = false;
  // The process that made the descriptors: a forked child that runs the destructor has already
  // closed its copies, and must neither close their numbers again nor remove the owner's socket.
  pid_t maker = 0;
  int owner_pid = 0;
};

namespace {

std::string file_name_of(std::string_view name) {
  std::string out;
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    out += (u < 0x20 || c == '/' || c == '\\' || u == 0x7F) ? '_' : c;
  }
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}

bool make_address(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Makes the missing folders of `folder` for this user alone.
void make_folder_chain(const std::string& folder) {
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    ::mkdir(folder.substr(0, at).c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
}

std::string folder_with_slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The descriptors of the names this process owns. A child forked without exec (the desktop's
// message box runs in one) would hold the lock with its copy for as long as it lives, after the
// owner died: every later start would find the name taken. Each child closes its copies at once.
// Each slot holds a descriptor plus one; 0 is a free slot.
constexpr size_t kForkSlots = 16;
std::atomic<int> g_fork_slots[kForkSlots];

void close_in_child() {
  // Only async-signal-safe calls here.
  for (std::atomic<int>& slot : g_fork_slots) {
    const int held = slot.exchange(0);
    if (held > 0) ::close(held - 1);
  }
}

void keep_from_children(int fd) {
  static std::once_flag installed;
  std::call_once(installed, [] { ::pthread_atfork(nullptr, nullptr, close_in_child); });
  for (std::atomic<int>& slot : g_fork_slots) {
    int free = 0;
    if (slot.compare_exchange_strong(free, fd + 1)) return;
  }
  debug_output("The single-instance guard has no room to keep a descriptor from forked children\n");
}

void release_from_children(int fd) {
  for (std::atomic<int>& slot : g_fork_slots) {
    int held = fd + 1;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

// The owner's process id as the owner wrote it into the lock file; 0 when unreadable.
int read_owner_pid(int fd) {
  char text[16] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return 0;
  long pid = std::strtol(text, nullptr, 10);
  return pid > 0 && pid < (1L << 30) ? static_cast<int>(pid) : 0;
}

}  // namespace

std::string SingleInstance::runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == 0) return {};
  struct stat st {};
  // Another user's folder could hold the name for us.
  if (::stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
  return folder_with_slash(runtime);
}

SingleInstance::SingleInstance(std::string_view name, std::string_view user_folder) : impl(std::make_unique<Impl>()) {
  // Where the runtime folder takes no lock file, every copy of the program falls back the same
  // way, so they still find one another; a guard that is off is never silently off.
  std::vector<std::string> folders;
  if (std::string runtime = runtime_folder(); !runtime.empty()) folders.push_back(runtime);
  std::string user = folder_with_slash(user_folder.empty() ? user_data_folder() : std::string(user_folder));
  if (folders.empty() || folders.front() != user) folders.push_back(user);
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i + 1 == folders.size()) make_folder_chain(folders[i]);
    std::string base = folders[i] + file_name_of(name);
    impl->lock_path = base + ".lock";
    impl->socket_path = base + ".sock";
    impl->lock_fd = ::open(impl->lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (impl->lock_fd >= 0) {
      if (i > 0) debug_output("The single-instance lock cannot be made in " + folders.front() + "; it lives in " + folders[i] + "\n");
      break;
    }
  }
  if (impl->lock_fd < 0) {
    debug_output("The single-instance lock cannot be made in " + folders.front() +
                 " nor elsewhere: more than one copy of the program may run\n");
    return;
  }
  if (::flock(impl->lock_fd, LOCK_EX | LOCK_NB) != 0) {
    impl->other = errno == EWOULDBLOCK;
    if (impl->other) impl->owner_pid = read_owner_pid(impl->lock_fd);
    ::close(impl->lock_fd);
    impl->lock_fd = -1;
    return;
  }
  impl->owner = true;
  impl->maker = ::getpid();
  impl->owner_pid = static_cast<int>(impl->maker);
  keep_from_children(impl->lock_fd);
  // Names the owner for a later start, which tells the user which process holds the name.
  const std::string pid_text = std::to_string(impl->owner_pid) + "\n";
  if (::ftruncate(impl->lock_fd, 0) != 0 ||
      ::pwrite(impl->lock_fd, pid_text.data(), pid_text.size(), 0) != static_cast<ssize_t>(pid_text.size()))
    debug_output("The single-instance lock file " + impl->lock_path + " does not take the owner's process id\n");
  // Only the owner binds, so a socket file left by an owner that died can go.
  sockaddr_un address{};
  if (!make_address(impl->socket_path, address)) return;
  ::unlink(impl->socket_path.c_str());
  impl->socket_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (impl->socket_fd >= 0 && ::bind(impl->socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(impl->socket_fd);
    impl->socket_fd = -1;
  }
  if (impl->socket_fd >= 0) keep_from_children(impl->socket_fd);
}

SingleInstance::~SingleInstance() {
  if (impl->owner && impl->maker != ::getpid()) return;
  if (impl->socket_fd >= 0) {
    release_from_children(impl->socket_fd);
    ::close(impl->socket_fd);
    ::unlink(impl->socket_path.c_str());
  }
  // The lock file stays: removing it while another process opens it would let two owners exist.
  if (impl->lock_fd >= 0) {
    release_from_children(impl->lock_fd);
    ::close(impl->lock_fd);
  }
}

bool SingleInstance::already_running() const { return impl->other; }

int SingleInstance::owner_process() const { return impl->owner_pid; }

bool SingleInstance::owns() const { return impl->owner; }

bool SingleInstance::signal_owner() const {
  sockaddr_un address{};
  if (!make_address(impl->socket_path, address)) return false;
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const char wake = 1;
  bool sent =
      ::sendto(fd, &wake, 1, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), sizeof address) == 1;
  ::close(fd);
  return sent;
}

int SingleInstance::take_signals() {
  if (impl->socket_fd < 0) return 0;
  int count = 0;
  char buffer[16];
  while (::recv(impl->socket_fd, buffer, sizeof buffer, 0) >= 0) ++count;
  return count;
}

}  // namespace platform
