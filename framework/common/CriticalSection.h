#pragma once
// A lock that the thread holding it may take again; every Enter is matched by a Leave.
#include <mutex>

namespace Gleam {

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter();
  void Leave();

 private:
  std::recursive_mutex mutex;
};

}  // namespace Gleam
