#pragma once
// Direct questions to the processor: the identification instruction, the flag probes that tell
// processor generations apart, and running a piece of work on one chosen processor. On processors
// other than x86 every probe answers "not there", so callers fall back to portable clocks.
#include <cstdint>

namespace platform {

struct CpuidLeaf {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

// True on x86 processors, where the probes below mean something.
bool cpu_is_x86();
// The alignment-check flag can be toggled: a 486 or later.
bool cpu_alignment_flag_toggles();
// The identification flag can be toggled: the identification instruction exists.
bool cpu_id_flag_toggles();
// The identification instruction for one leaf (sub-leaf 0); zeros where there is none.
CpuidLeaf cpuid(uint32_t leaf);
// 5 / 2 leaves the arithmetic flags exactly as they were cleared, as early Cyrix parts did.
bool cpu_division_keeps_flags();
// After initialisation the floating-point unit reports a clean status and the default control.
bool cpu_fpu_answers();
// SSE instructions execute (the SSE control register is left as it was).
bool cpu_sse_executes();

// Runs work on a short thread of its own bound to the processor (index mod 32) and waits for it.
// False, without running the work, when the thread cannot be started or bound.
bool run_on_processor(int index, void (*work)(void*), void* context);

}  // namespace platform
