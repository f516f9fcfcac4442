#pragma once
// The crash hook: fatal signals (on an alternate stack) and exceptions that escape every handler
// are captured into one preallocated record (fault code, address, thread, registers, stack
// frames) and handed to a hook, which writes the report. When the hook returns the process ends
// with the signal's default action, so the exit status always tells of the crash. A second fault
// while a report is being made ends the process at once the same way.
//
// Faults carry the exception codes of the system the reports were first written for, so that a
// report reads the same on every system.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

inline constexpr uint32_t kExceptionDatatypeMisalignment = 0x80000002;
inline constexpr uint32_t kExceptionAccessViolation = 0xC0000005;
inline constexpr uint32_t kExceptionInPageError = 0xC0000006;
inline constexpr uint32_t kExceptionIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kExceptionArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kExceptionFloatDivideByZero = 0xC000008E;
inline constexpr uint32_t kExceptionFloatInexactResult = 0xC000008F;
inline constexpr uint32_t kExceptionFloatInvalidOperation = 0xC0000090;
inline constexpr uint32_t kExceptionFloatOverflow = 0xC0000091;
inline constexpr uint32_t kExceptionFloatUnderflow = 0xC0000093;
inline constexpr uint32_t kExceptionIntDivideByZero = 0xC0000094;
inline constexpr uint32_t kExceptionIntOverflow = 0xC0000095;
inline constexpr uint32_t kExceptionPrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t kExceptionStackOverflow = 0xC00000FD;
// What abort() raises there: the program ended itself.
inline constexpr uint32_t kExceptionFatalAppExit = 0x40000015;
// A C++ exception that no handler caught.
inline constexpr uint32_t kExceptionCxx = 0xE06D7363;

// The code of a fatal signal: the signal number, its si_code (a kernel fault detail, or a
// sender's code such as SI_USER), the address the fault concerns and the stack pointer at the
// fault. A refused access right at the stack pointer is a stack overflow.
uint32_t exception_code_for_signal(int signal, int detail, uintptr_t fault_address, uintptr_t stack_pointer);

struct CrashRegisters {
  uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
  uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
  uint64_t rip = 0, rsp = 0, rbp = 0;
  uint32_t eflags = 0;
  uint16_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
};

struct CrashFrame {
  uintptr_t pc = 0;
  // The canonical frame address: the stack pointer of the caller before its call.
  uintptr_t frame = 0;
  // The first stack words above the return address, where stack-passed arguments lie.
  uintptr_t params[4] = {};
  // pc is the faulting instruction itself rather than a return address.
  bool exact = false;
};

inline constexpr size_t kMaxCrashFrames = 64;

struct CrashState {
  uint32_t code = 0;
  // The faulting instruction, or where the escaping exception was thrown.
  uintptr_t address = 0;
  // The address a refused access went to (faults only).
  uintptr_t data_address = 0;
  uint32_t thread = 0;
  // 0 for an escaping exception.
  int signal = 0;
  CrashRegisters registers;
  // Unwound from the faulting frame outwards (empty when the unwinder found nothing).
  size_t frame_count = 0;
  CrashFrame frames[kMaxCrashFrames];
  // The escaping exception's type and what() text, empty for signals and unknown types.
  char exception_type[256] = {};
  char exception_text[1024] = {};
};

using CrashHook = void (*)(const CrashState& crash);

// Installs the handlers (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT and the terminate handler)
// with the hook, keeping the ones they replace; installing again only changes the hook. The
// calling thread gets an alternate signal stack, so that a stack overflow can be reported.
bool install_crash_hook(CrashHook hook);
// Puts the replaced handlers back.
void remove_crash_hook();
// Gives the calling thread an alternate signal stack of its own (freed when the thread ends),
// for threads other than the one that installed the hook.
bool prepare_crash_stack();

// Writes to an address in the never-mapped first page: a real access violation on this thread.
void raise_access_violation();

// Unwinds the calling thread's stack, leaving out the innermost `skip` frames besides this
// function's own; answers the number of frames stored.
size_t capture_stack(CrashFrame* frames, size_t capacity, size_t skip);

// Copies memory that may not be mapped; false instead of a fault.
bool read_memory(uintptr_t address, void* out, size_t size);

// The loaded module (executable or shared library) that holds the address: its full path, the
// 1-based number of its loaded segment that holds it and the offset within that segment.
bool find_module_segment(uintptr_t address, std::string& path, uint32_t& segment, uint32_t& offset);

struct CodeAddress {
  uintptr_t pc = 0;
  // pc is the instruction itself; otherwise it is a return address and the call before it is
  // what gets looked up.
  bool exact = false;
};

struct CodeSymbol {
  // Demangled; empty when the address lies in no known function.
  std::string name;
  uintptr_t displacement = 0;
  // From the module's debug information when the addr2line tool is there; line 0 without it.
  std::string file;
  int line = 0;
};

// Names the functions of code addresses from the modules' own symbol tables (static functions
// included), with source lines where debug information and addr2line are available.
std::vector<CodeSymbol> symbolize(const std::vector<CodeAddress>& addresses);

// A demangled C++ name; false (and out untouched) when the name is not a mangled one.
bool demangle(const std::string& name, std::string& out);

struct SystemVersion {
  std::string name;
  std::string release;
  std::string version;
  std::string machine;
};
SystemVersion system_version();
// The back-ends that stand in for the display and sound drivers, with their versions.
std::vector<std::pair<std::string, std::string>> driver_versions();

// A desktop to show a window on: a display is named and the video driver is not a headless one.
bool crash_display_available();
// Shows the report in a window with one button until it is closed; without a display (or when
// the window cannot be shown) the caption, message and report go to standard error.
void show_crash_report(std::string_view caption, std::string_view message, std::string_view report,
                       std::string_view button);

}  // namespace platform
