/*
 * Exercises crash reporting at two levels. Plain tests call the helpers directly: signal
 * translation, guarded memory reads, symbol lookup, stack capture, demangling and the display
 * check. The death tests install a hook in a child process, crash it on purpose, and match the
 * text the hook prints to standard error together with the signal that ended the child. The small
 * non-inlined functions exist to be found by name in those stack traces.
 */
#include "platform/Crash.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Paths.h"
#include "platform/ThreadInfo.h"

namespace {

using platform::CrashState;

// Several stores so that an address a few bytes in still lies inside the function.
__attribute__((noinline)) int SymbolTarget(volatile int* value) {
  *value = *value + 1;
  *value = *value * 3;
  return *value;
}

// The empty asm statement after the call rules out a tail call, which would drop this function's
// own frame from the captured stack.
__attribute__((noinline)) size_t CaptureHere(platform::CrashFrame* frames, size_t capacity) {
  size_t count = platform::capture_stack(frames, capacity, 0);
  asm volatile("" ::: "memory");
  return count;
}

__attribute__((noinline)) void FaultInHere() {
  // Address 24 lies in the unmapped first page. Reading it from a volatile keeps the compiler from
  // seeing a constant bad pointer and replacing the store with something else.
  static volatile uintptr_t target = 24;
  *reinterpret_cast<volatile int*>(target) = 1;
  asm volatile("" ::: "memory");
}

// abort never returns, so the return address recorded for this function may lie just past its last
// byte. The name is still found because return addresses are looked up by the call before them.
__attribute__((noinline)) void AbortInHere() {
  std::abort();
}

__attribute__((noinline)) void ThrowInHere() {
  throw std::runtime_error("the level file is gone");
}

// Deep enough to run out of any stack; the store after the call keeps it a real recursion.
__attribute__((noinline)) int RecurseWithoutEnd(int depth) {
  // Each level takes at least 512 bytes, so the 2^30 levels allowed would need 512 GiB; the stack
  // ends long before the depth limit does.
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  int result = depth < (1 << 30) ? RecurseWithoutEnd(depth + 1) : 0;
  frame[1] = 0;
  return result + frame[0];
}

// Set inside each child that reports it, before the hook is installed, because a child started
// afresh does not inherit the parent's value.
uint32_t gMainThread = 0;

// An optimised build may name a function's specialised copy: "f(int) [clone .isra.0]".
#define CLONE_SUFFIX "( \\[clone [^]]*\\])*"

// What the tests read back from a crashed child: the code, where the first frames point, and
// whether the registers agree with the address.
void ReportToStandardError(const CrashState& crash) {
  std::vector<platform::CodeAddress> addresses;
  // The exact flag is passed on: a faulting instruction is looked up at its own address, a return
  // address by the call before it.
  for (size_t i = 0; i < crash.frame_count && i < 8; ++i) addresses.push_back({crash.frames[i].pc, crash.frames[i].exact});
  std::vector<platform::CodeSymbol> symbols = platform::symbolize(addresses);
  std::string text = "code=" + std::to_string(crash.code) + " signal=" + std::to_string(crash.signal);
  text += crash.registers.rip != 0 && crash.registers.rsp != 0 ? " registers" : " no-registers";
  // The address in the report is that of the code, not of the data it touched, so for a signal it
  // must equal the instruction pointer. An escaped exception has signal 0 and skips this check.
  if (crash.signal != 0) text += crash.registers.rip == crash.address ? " rip=address" : " rip!=address";
  text += crash.thread == gMainThread ? " main-thread" : " other-thread";
  text += std::string(" type=") + crash.exception_type + " text=" + crash.exception_text;
  std::string path;
  uint32_t segment = 0;
  uint32_t offset = 0;
  if (platform::find_module_segment(crash.address, path, segment, offset)) text += " module=" + path;
  text += "\nframes:";
  for (const auto& symbol : symbols) text += " " + symbol.name + ";";
  text += "\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
}

// Faults a second time while the first crash is still being reported. The last line must never be
// printed.
void FaultingHook(const CrashState&) {
  std::fputs("hook entered\n", stderr);
  std::fflush(stderr);
  FaultInHere();
  std::fputs("hook survived\n", stderr);
}

class CrashChild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each child starts afresh, without the threads or handlers of earlier tests.
    previousStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  // The flag is global to the test program, so the style found at the start is put back for later
  // suites.
  static void TearDownTestSuite() { GTEST_FLAG_SET(death_test_style, previousStyle); }

  static inline std::string previousStyle;
};

}  // namespace

TEST(Crash, SignalsMapToTheirExceptionCodes) {
  using namespace platform;
  const uintptr_t sp = 0x7ffc00100000;
  struct Case {
    int signal;
    int detail;
    uintptr_t address;
    uint32_t code;
  } cases[] = {
      {SIGSEGV, SEGV_MAPERR, 0x10, kExceptionAccessViolation},
      {SIGSEGV, SEGV_ACCERR, 0x5555000, kExceptionAccessViolation},
      {SIGSEGV, SEGV_MAPERR, sp - 8, kExceptionStackOverflow},
      {SIGSEGV, SEGV_ACCERR, sp - 4096, kExceptionStackOverflow},
      {SIGSEGV, SEGV_MAPERR, sp + 12, kExceptionStackOverflow},
      {SIGSEGV, SEGV_MAPERR, sp + 0x20000, kExceptionAccessViolation},
      {SIGSEGV, SEGV_MAPERR, sp - 0x20000, kExceptionAccessViolation},
      {SIGSEGV, SI_USER, sp - 8, kExceptionAccessViolation},
      {SIGBUS, BUS_ADRALN, 0x1001, kExceptionDatatypeMisalignment},
      {SIGBUS, BUS_ADRERR, 0x7000000, kExceptionInPageError},
      {SIGILL, ILL_ILLOPC, 0, kExceptionIllegalInstruction},
      {SIGILL, ILL_PRVOPC, 0, kExceptionPrivilegedInstruction},
      {SIGFPE, FPE_INTDIV, 0, kExceptionIntDivideByZero},
      {SIGFPE, FPE_INTOVF, 0, kExceptionIntOverflow},
      {SIGFPE, FPE_FLTDIV, 0, kExceptionFloatDivideByZero},
      {SIGFPE, FPE_FLTOVF, 0, kExceptionFloatOverflow},
      {SIGFPE, FPE_FLTUND, 0, kExceptionFloatUnderflow},
      {SIGFPE, FPE_FLTRES, 0, kExceptionFloatInexactResult},
      {SIGFPE, FPE_FLTINV, 0, kExceptionFloatInvalidOperation},
      {SIGFPE, FPE_FLTSUB, 0, kExceptionArrayBoundsExceeded},
      {SIGABRT, SI_TKILL, 0, kExceptionFatalAppExit},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exception_code_for_signal(c.signal, c.detail, c.address, sp), c.code)
        << "signal " << c.signal << " detail " << c.detail;
  }
}

TEST(Crash, MemoryIsReadOnlyWhereItIsMapped) {
  const uint64_t words[2] = {0x1122334455667788u, 0x99AABBCCDDEEFF00u};
  uint64_t copy[2] = {};
  ASSERT_TRUE(platform::read_memory(reinterpret_cast<uintptr_t>(words), copy, sizeof copy));
  EXPECT_EQ(copy[1], words[1]);
  // Address 16 is in the unmapped first page: the read must report failure instead of faulting.
  EXPECT_FALSE(platform::read_memory(16, copy, sizeof copy));
  EXPECT_EQ(copy[0], words[0]) << "a failed read leaves the buffer alone or copies nothing new";
}

TEST(Crash, CodeAddressesNameTheirModuleAndFunction) {
  const auto start = reinterpret_cast<uintptr_t>(&SymbolTarget);
  std::string path;
  uint32_t segment = 0;
  uint32_t offset = 0;
  ASSERT_TRUE(platform::find_module_segment(start + 4, path, segment, offset));
  EXPECT_EQ(path, platform::executable_path());
  EXPECT_GE(segment, 1u);
  EXPECT_FALSE(platform::find_module_segment(16, path, segment, offset));

  // An exact address is looked up as it is; a return address by the call before it, while the
  // displacement stays the distance of the address given.
  std::vector<platform::CodeSymbol> symbols =
      platform::symbolize({{start + 4, true}, {start + 1, false}, {16, true}});
  // The second address is start + 1 and not exact, so the lookup uses a byte before it, which is
  // still inside the function, yet the displacement stays 1. The third belongs to no module and
  // gives an empty name but keeps its place in the result.
  ASSERT_EQ(symbols.size(), 3u);
  EXPECT_NE(symbols[0].name.find("SymbolTarget(int volatile*)"), std::string::npos) << symbols[0].name;
  EXPECT_EQ(symbols[0].displacement, 4u);
  EXPECT_NE(symbols[1].name.find("SymbolTarget"), std::string::npos) << symbols[1].name;
  EXPECT_EQ(symbols[1].displacement, 1u);
  EXPECT_TRUE(symbols[2].name.empty());
  // Source lines come from the debug information through addr2line where the build has both.
  if (!symbols[0].file.empty()) {
    EXPECT_NE(symbols[0].file.find("Crash_test.cpp"), std::string::npos) << symbols[0].file;
    EXPECT_GT(symbols[0].line, 0);
  }
}

TEST(Crash, TheStackIsCapturedFromTheCaller) {
  platform::CrashFrame frames[8];
  size_t count = CaptureHere(frames, 8);
  ASSERT_GE(count, 2u);
  // Both captured frames hold return addresses, hence not exact.
  std::vector<platform::CodeSymbol> symbols = platform::symbolize({{frames[0].pc, false}, {frames[1].pc, false}});
  EXPECT_NE(symbols[0].name.find("CaptureHere"), std::string::npos) << symbols[0].name;
  EXPECT_NE(symbols[1].name.find("TheStackIsCapturedFromTheCaller"), std::string::npos) << symbols[1].name;
  // The stack grows downwards, so the callee's frame has the lower address.
  EXPECT_LT(frames[0].frame, frames[1].frame);
}

TEST(Crash, NamesAreDemangledWhenMangled) {
  std::string out = "unchanged";
  EXPECT_TRUE(platform::demangle("_ZN5Gleam12CrashHandler11BuildReportEv", out));
  EXPECT_EQ(out, "Gleam::CrashHandler::BuildReport()");
  // Neither name can be demangled: the first lacks the _Z prefix, the second has it but does not
  // parse. The output string must stay as it was.
  out = "unchanged";
  EXPECT_FALSE(platform::demangle("main", out));
  EXPECT_FALSE(platform::demangle("_Zbogus", out));
  EXPECT_EQ(out, "unchanged");
}

TEST(Crash, AHeadlessVideoDriverMeansNoDisplay) {
  const char* saved = std::getenv("SDL_VIDEODRIVER");
  // Copied because the pointer from getenv may not survive the setenv below.
  std::string previous = saved != nullptr ? saved : "";
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_FALSE(platform::crash_display_available());
  // An unset variable is unset again, not left as an empty string.
  if (saved != nullptr) {
    ::setenv("SDL_VIDEODRIVER", previous.c_str(), 1);
  } else {
    ::unsetenv("SDL_VIDEODRIVER");
  }
}

TEST_F(CrashChild, AnAccessViolationIsHandedOverAndEndsTheProcess) {
  // 3221225477 is 0xC0000005. The name pattern cannot cross a semicolon, so the faulting function
  // must be the very first frame.
  EXPECT_EXIT(
      {
        gMainThread = platform::current_thread_id();
        platform::install_crash_hook(ReportToStandardError);
        FaultInHere();
      },
      ::testing::KilledBySignal(SIGSEGV),
      "code=3221225477 signal=11 registers rip=address main-thread .*module=.*\nframes: [^;]*FaultInHere\\(\\)");
}

TEST_F(CrashChild, AnAbortIsHandedOverWithTheCallerOnTheStack) {
  // 1073741845 is 0x40000015. Library frames of abort itself come first, so the pattern lets other
  // frames precede the caller.
  EXPECT_EXIT(
      {
        gMainThread = platform::current_thread_id();
        platform::install_crash_hook(ReportToStandardError);
        AbortInHere();
      },
      ::testing::KilledBySignal(SIGABRT), "code=1073741845 signal=6 registers .*frames:.* [^;]*AbortInHere\\(\\)" CLONE_SUFFIX ";");
}

TEST_F(CrashChild, AnExceptionEscapingAThreadIsReportedOnThatThread) {
  // 3765269347 is 0xE06D7363, the code Visual C++ uses for its exceptions. The report carries
  // signal 0 although SIGABRT then ends the process.
  EXPECT_EXIT(
      {
        gMainThread = platform::current_thread_id();
        platform::install_crash_hook(ReportToStandardError);
        std::thread([] { ThrowInHere(); }).join();
      },
      ::testing::KilledBySignal(SIGABRT),
      "code=3765269347 signal=0 registers other-thread type=std::runtime_error text=the level file is gone "
      "module=.*\nframes:.* [^;]*ThrowInHere\\(\\)" CLONE_SUFFIX ";");
}

TEST_F(CrashChild, TheRequestedAccessViolationIsARealFault) {
  EXPECT_EXIT(
      {
        gMainThread = platform::current_thread_id();
        platform::install_crash_hook(ReportToStandardError);
        platform::raise_access_violation();
      },
      ::testing::KilledBySignal(SIGSEGV), "code=3221225477 signal=11 .*frames: [^;]*raise_access_violation\\(\\)" CLONE_SUFFIX ";");
}

TEST_F(CrashChild, AStackOverflowIsReportedFromTheAlternateStack) {
  // The exhausted stack has no room for a signal handler, so the report depends on a separate one.
  // 3221225725 is 0xC00000FD.
  EXPECT_EXIT(
      {
        gMainThread = platform::current_thread_id();
        platform::install_crash_hook(ReportToStandardError);
        RecurseWithoutEnd(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "code=3221225725 signal=11 .*frames: [^;]*RecurseWithoutEnd\\(int\\)" CLONE_SUFFIX ";");
}

TEST_F(CrashChild, AFaultDuringTheReportEndsTheProcessAtOnce) {
  // The anchors make this the whole output: the hook is entered once, is not entered again for its
  // own fault, and never gets past it.
  EXPECT_EXIT(
      {
        platform::install_crash_hook(FaultingHook);
        FaultInHere();
      },
      ::testing::KilledBySignal(SIGSEGV), "^hook entered\n$");
}
