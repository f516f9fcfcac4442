#include "platform/Cpu.h"

#include <pthread.h>
#include <sched.h>

#include <system_error>
#include <thread>

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace platform {

#if defined(__x86_64__)

bool cpu_is_x86() { return true; }

// Every x86-64 processor descends from the 486. The flag is not toggled to find that out: Linux
// runs user code with alignment checking enabled, so even a brief AC = 1 would turn any unaligned
// access made meanwhile (a signal handler's, say) into a SIGBUS.
bool cpu_alignment_flag_toggles() { return true; }

bool cpu_id_flag_toggles() {
  constexpr unsigned long long id_flag = 1ull << 21;
  const unsigned long long before = __readeflags();
  __writeeflags(before ^ id_flag);
  const unsigned long long after = __readeflags();
  __writeeflags(before);
  return ((before ^ after) & id_flag) != 0;
}

CpuidLeaf cpuid(uint32_t leaf) {
  CpuidLeaf r;
  __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

bool cpu_division_keeps_flags() {
  unsigned long long flags = 0;
  // The stack pointer steps over the red zone first: the compiler may keep locals there, and the
  // pushes below would overwrite them.
  asm volatile(
      "sub $128, %%rsp\n\t"
      "pushfq\n\t"
      "pushq $0\n\t"
      "popfq\n\t"
      "mov $5, %%eax\n\t"
      "mov $2, %%cl\n\t"
      "div %%cl\n\t"
      "pushfq\n\t"
      "pop %%rax\n\t"
      "popfq\n\t"
      "add $128, %%rsp"
      : "=a"(flags)
      :
      : "rcx", "cc", "memory");
  // What LAHF would read: sign, zero, adjust, parity and carry all still clear.
  return (flags & 0xD5) == 0;
}

bool cpu_fpu_answers() {
  struct {
    unsigned char bytes[108];
  } saved;
  uint16_t status = 0xFFFF;
  uint16_t control = 0;
  // The unit's state is saved around the probe so that no caller's value is lost to the reset.
  asm volatile(
      "fnsave %2\n\t"
      "fninit\n\t"
      "fnstsw %0\n\t"
      "fnstcw %1\n\t"
      "frstor %2"
      : "=m"(status), "=m"(control), "+m"(saved));
  return (status & 0xFF) == 0 && (control & 0x103F) == 0x3F;
}

// x86-64 makes SSE part of the architecture, so an instruction that failed here would have
// failed long before; the probe keeps the check honest without a fault handler.
bool cpu_sse_executes() {
  uint32_t saved = 0;
  asm volatile("stmxcsr %0" : "=m"(saved));
  const uint32_t probe = saved & ~(1u << 9);
  asm volatile(
      "ldmxcsr %0\n\t"
      "xorps %%xmm0, %%xmm0\n\t"
      "ldmxcsr %1"
      :
      : "m"(probe), "m"(saved)
      : "xmm0");
  return true;
}

#else

bool cpu_is_x86() { return false; }
bool cpu_alignment_flag_toggles() { return false; }
bool cpu_id_flag_toggles() { return false; }
CpuidLeaf cpuid(uint32_t) { return {}; }
bool cpu_division_keeps_flags() { return false; }
bool cpu_fpu_answers() { return false; }
bool cpu_sse_executes() { return false; }

#endif

bool run_on_processor(int index, void (*work)(void*), void* context) {
  bool ran = false;
  try {
    std::thread thread([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(static_cast<unsigned>(index) % 32, &set);
      if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) return;
      work(context);
      ran = true;
    });
    thread.join();
  } catch (const std::system_error&) {
    return false;
  }
  return ran;
}

}  // namespace platform
