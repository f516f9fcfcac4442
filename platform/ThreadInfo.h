#pragma once
// Which thread runs, and how eagerly the scheduler should run it.
#include <cstdint>

namespace platform {

// The system's number of the calling thread.
uint32_t current_thread_id();

// Idle runs only on time that the others leave free (background loads); below normal yields to
// the main loop but not to every other program.
enum class ThreadPriority { Normal, AboveNormal, Idle, BelowNormal };
// Raising a thread above normal needs privileges that a user's process seldom has; without them
// the request does nothing, which only makes the pacing a little less smooth under load.
void set_current_thread_priority(ThreadPriority priority);
// What the calling thread last asked for (Normal before it asked), whether or not it was granted.
ThreadPriority requested_thread_priority();

}  // namespace platform
