#include "platform/QuitSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <thread>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kQuitSignals[] = {SIGTERM, SIGINT};
constexpr int kMaxBoundChildren = 8;

// A page shared with the bound children forked after it was mapped. Their process ids, so that a
// quit signal can end them from its handler; and whether a quit signal came, so that a child
// forked just after it ends at once.
struct SharedPage {
  std::atomic<int> quit;
  // A child's process id; -1 held by a thread for the child it is about to fork; 0 free.
  std::atomic<int> children[kMaxBoundChildren];
};
static_assert(std::atomic<int>::is_always_lock_free, "the page is read in signal handlers and across processes");

std::atomic<SharedPage*> g_shared{nullptr};

std::atomic<bool> g_quit{false};
std::atomic<int> g_signal{0};
std::atomic<bool> g_finished{false};
pid_t g_installer = 0;
int g_wake = -1;
uint32_t g_grace_ms = kQuitGraceMs;

// The bound children of this thread: the slot its child writes its id into, and who forks it.
thread_local int t_bound_slot = -1;
thread_local int t_bound_depth = 0;
thread_local pid_t t_bound_parent = 0;

// The writes that a forced end waits for. Never destroyed: the thread that ends the program by
// force may still run while static objects go.
struct Writes {
  std::mutex mutex;
  std::condition_variable changed;
  int under_way = 0;
  bool ending = false;
};
Writes& writes() {
  static Writes* const shared = new Writes;
  return *shared;
}

void end_bound_children() {
  SharedPage* page = g_shared.load();
  if (page == nullptr) return;
  page->quit.store(1);
  for (std::atomic<int>& child : page->children)
    if (const int pid = child.load(); pid > 0) ::kill(pid, SIGKILL);
}

// In the child, just after a fork in a thread that holds a BoundChildren.
void bind_child() {
  if (t_bound_depth == 0) return;
  SharedPage* page = g_shared.load();
  const int slot = t_bound_slot;
  // Children of this child are none of ours.
  t_bound_slot = -1;
  t_bound_depth = 0;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigset_t quit_signals;
  sigemptyset(&quit_signals);
  for (const int signal : kQuitSignals) {
    ::sigaction(signal, &fallback, nullptr);
    sigaddset(&quit_signals, signal);
  }
  ::pthread_sigmask(SIG_UNBLOCK, &quit_signals, nullptr);
  if (page != nullptr && slot >= 0) page->children[slot].store(::getpid());
  // The parent went before the death signal was asked for, or a quit signal came before the id
  // was there to be found.
  if (::getppid() != t_bound_parent || (page != nullptr && page->quit.load() != 0)) ::_exit(1);
}

void map_shared_page() {
  static std::once_flag mapped;
  std::call_once(mapped, [] {
    ::pthread_atfork(nullptr, nullptr, bind_child);
    void* memory = ::mmap(nullptr, sizeof(SharedPage), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) g_shared.store(new (memory) SharedPage{});
  });
}

void on_quit_signal(int signal) {
  const int saved = errno;
  if (::getpid() != g_installer) {
    // A copy of the program forked before it could drop this handler ends as the signal says.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
    return;
  }
  g_signal.store(signal);
  g_quit.store(true);
  end_bound_children();
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_wake, &byte, 1);
  errno = saved;
}

// Waits up to `timeout_ms` (negative: for ever) for a signal's byte; true when one came.
bool next_signal(int wake, int timeout_ms) {
  pollfd wait{wake, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&wait, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char byte = 0;
  return ::read(wake, &byte, 1) == 1;
}

[[noreturn]] void end_by_force(bool second_signal) {
  {
    Writes& w = writes();
    std::unique_lock<std::mutex> lock(w.mutex);
    w.ending = true;
    w.changed.wait_for(lock, std::chrono::milliseconds(kQuitWriteWaitMs), [&w] { return w.under_way == 0; });
  }
  end_bound_children();
  const int signal = g_signal.load() != 0 ? g_signal.load() : SIGTERM;
  char line[96];
  const int length =
      second_signal ? std::snprintf(line, sizeof line, "Signal %d came again before the program had ended: it is ended now.\n", signal)
                    : std::snprintf(line, sizeof line, "The program had not ended %u ms after signal %d: it is ended now.\n",
                                    g_grace_ms, signal);
  if (length > 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, static_cast<size_t>(length));
  }
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// The grace after the first signal; a second signal, or the grace over before the program ended
// in order, ends it by force.
void watch(int wake) {
  while (!next_signal(wake, -1)) {
  }
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_grace_ms);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 && !g_finished.load()) end_by_force(false);
    if (next_signal(wake, left <= 0 ? -1 : static_cast<int>(left))) end_by_force(true);
  }
}

}  // namespace

void install_quit_signals(uint32_t grace_ms) {
  static std::once_flag installed;
  std::call_once(installed, [grace_ms] {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) return;
    // A handler never waits on a full pipe: one byte there wakes the watch as well as many.
    ::fcntl(wake[1], F_SETFL, ::fcntl(wake[1], F_GETFL) | O_NONBLOCK);
    g_grace_ms = grace_ms;
    g_installer = ::getpid();
    g_wake = wake[1];
    map_shared_page();
    std::thread(watch, wake[0]).detach();
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
  });
}

bool quit_requested() { return g_quit.load(); }

void quit_finished() { g_finished.store(true); }

WholeFileWrite::WholeFileWrite() {
  Writes& w = writes();
  std::unique_lock<std::mutex> lock(w.mutex);
  // Once a forced end is under way, this waits until the process is gone.
  w.changed.wait(lock, [&w] { return !w.ending; });
  ++w.under_way;
}

WholeFileWrite::~WholeFileWrite() {
  Writes& w = writes();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    --w.under_way;
  }
  w.changed.notify_all();
}

BoundChildren::BoundChildren() {
  if (t_bound_depth++ > 0) return;
  map_shared_page();
  t_bound_parent = ::getpid();
  SharedPage* page = g_shared.load();
  if (page == nullptr) return;
  for (int i = 0; i < kMaxBoundChildren; ++i) {
    int free = 0;
    if (page->children[i].compare_exchange_strong(free, -1)) {
      t_bound_slot = i;
      return;
    }
  }
}

BoundChildren::~BoundChildren() {
  if (--t_bound_depth > 0) return;
  if (SharedPage* page = g_shared.load(); page != nullptr && t_bound_slot >= 0) page->children[t_bound_slot].store(0);
  t_bound_slot = -1;
}

}  // namespace platform
