#include "platform/ThreadInfo.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

uint32_t current_thread_id() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

namespace {
thread_local ThreadPriority t_requested = ThreadPriority::Normal;
}

ThreadPriority requested_thread_priority() { return t_requested; }

void set_current_thread_priority(ThreadPriority priority) {
  t_requested = priority;
  // On Linux the nice value of a thread is set through its thread id.
  const int nice = priority == ThreadPriority::AboveNormal ? -5
                   : priority == ThreadPriority::Idle      ? 19
                   : priority == ThreadPriority::BelowNormal ? 5
                                                             : 0;
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice);
}

}  // namespace platform
