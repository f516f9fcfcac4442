/*
 * Checks the crash report from its single sections up to whole reports of processes that really
 * crash. The first tests fill a CrashState by hand and compare the text that CrashHandler makes of
 * it; others annotate addresses from a map file and write the report to disk. The last group
 * crashes a child process on purpose, matches what it printed on standard error, and then reads
 * the crash.txt it left in a folder shared through the environment. The current folder, the
 * environment and the death test style are process-wide, so the helpers put them back afterwards.
 */
#include "framework/app/CrashHandler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "framework/common/Common.h"
#include "framework/app/GleamAppBase.h"
#include "platform/Crash.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

using Gleam::CrashHandler;
using Gleam::FormatString;
using platform::CrashState;

namespace {

// Not inlined, so that the function keeps a frame of its own and the report can name it.
__attribute__((noinline)) void SegfaultInTheLevelLoader() {
  // Volatile hides the address from the optimiser, which could otherwise see a store to a constant
  // bad address and drop or replace it.
  static volatile uintptr_t target = 40;
  *reinterpret_cast<volatile int*>(target) = 7;
  // A compiler barrier after the store, so that the store is not the last thing in the function.
  asm volatile("" ::: "memory");
}

__attribute__((noinline)) void AbortInTheSaveWriter() {
  std::abort();
}

// Nothing catches this on the thread that calls it, so the runtime goes through std::terminate to
// std::abort and the process ends with SIGABRT.
__attribute__((noinline)) void ThrowFromTheLoadingThread() {
  throw std::runtime_error("no such level: 12");
}

// Deep enough to run out of any stack; the store after the call keeps it a real recursion.
__attribute__((noinline)) int RecurseInTheLoader(int depth) {
  // At least 512 bytes a call: the limit of 2^30 calls would need 512 GiB, so the stack ends long
  // before the recursion does.
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  int result = depth < (1 << 30) ? RecurseInTheLoader(depth + 1) : 0;
  frame[1] = 0;
  return result + frame[0];
}

// Carries the endless recursion into the application's loading thread, so that the overflow
// happens on a stack other than the main one.
class OverflowingLoader : public Gleam::GleamAppBase {
 public:
  void LoadingThreadWork() override { RecurseInTheLoader(0); }
};

// Never called here; the stack test only needs its address and the name that belongs to it.
__attribute__((noinline)) int KnownFunction(int value) {
  return value * 7 + 3;
}

// Gives the line at a zero-based index. Past the end the result is empty if the text ends with a
// line break; without one the last line read stays in place, so an index too large can still give
// text.
std::string Line(const std::string& text, size_t index) {
  std::istringstream lines(text);
  std::string line;
  for (size_t i = 0; i <= index && std::getline(lines, line); ++i) {
  }
  return line;
}

// Sixteen upper-case digits with leading zeros, the form in which the report writes addresses; it
// serves for addresses that differ from run to run.
std::string Hex16(uintptr_t value) { return FormatString("%016llX", static_cast<unsigned long long>(value)); }

// Runs the test body in a folder of its own, as the crashed children do.
class InFolder {
 public:
  // The old folder has to be read before the change, as the destructor goes back to it.
  explicit InFolder(const std::string& path) : previous(platform::current_folder()) {
    platform::set_current_folder(path);
  }
  // The tests declare this object after their TempFolder, so it is destroyed first and the process
  // has left the folder before the TempFolder goes.
  ~InFolder() { platform::set_current_folder(previous); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string previous;
};

}  // namespace

// The code alone selects the wording: a code found in the table gives "Exception:" and a name, any
// other "Unknown exception:" without one. The address is padded to sixteen digits, while the code
// and the thread are not, as 0x0 and 1F2E show.
TEST(CrashHandler, TheFirstLineNamesTheExceptionFromTheTable) {
  struct Case {
    uint32_t code;
    const char* line;
  } cases[] = {
      {0xC0000005, "Exception: Access Violation (code 0xc0000005) at address 00000000004012A0 in thread 1F2E"},
      {0xC00000FD, "Exception: Stack Overflow (code 0xc00000fd) at address 00000000004012A0 in thread 1F2E"},
      {0xC0000094, "Exception: Integer Divide by Zero (code 0xc0000094) at address 00000000004012A0 in thread 1F2E"},
      {0x80000002, "Exception: Data Type Misalignment (code 0x80000002) at address 00000000004012A0 in thread 1F2E"},
      {0x00000000, "Exception: Wait 0 (code 0x0) at address 00000000004012A0 in thread 1F2E"},
      {0xC000013A, "Exception: Ctrl+C Exit (code 0xc000013a) at address 00000000004012A0 in thread 1F2E"},
      {0x40000015, "Unknown exception: (code 0x40000015) at address 00000000004012A0 in thread 1F2E"},
      {0xE06D7363, "Unknown exception: (code 0xe06d7363) at address 00000000004012A0 in thread 1F2E"},
  };
  auto crash = std::make_unique<CrashState>();
  crash->address = 0x4012A0;
  crash->thread = 0x1F2E;
  for (const Case& c : cases) {
    crash->code = c.code;
    EXPECT_EQ(CrashHandler::DescribeException(*crash), std::string(c.line) + "\n");
  }
}

// The two extra lines follow the first one only when a type and a text are stored; the cases above
// leave them unset and expect a single line.
TEST(CrashHandler, AnEscapingExceptionAddsItsTypeAndText) {
  auto crash = std::make_unique<CrashState>();
  crash->code = platform::kExceptionCxx;
  crash->address = 0x10;
  crash->thread = 7;
  std::snprintf(crash->exception_type, sizeof crash->exception_type, "std::out_of_range");
  std::snprintf(crash->exception_text, sizeof crash->exception_text, "vector::at");
  EXPECT_EQ(CrashHandler::DescribeException(*crash),
            "Unknown exception: (code 0xe06d7363) at address 0000000000000010 in thread 7\n"
            "Exception Type: std::out_of_range\n"
            "Exception Text: vector::at\n");
}

// The general registers all hold different values, so a swapped pair would show up. They take
// sixteen digits, the segments four and the flags eight; DS and ES are expected as 0000 although
// no value is set for them.
TEST(CrashHandler, RegistersAreWrittenInFixedColumns) {
  auto crash = std::make_unique<CrashState>();
  platform::CrashRegisters& r = crash->registers;
  r.rax = 0x1;
  r.rbx = 0x22;
  r.rcx = 0x333;
  r.rdx = 0x4444;
  r.rsi = 0xABCDEF0123456789;
  r.rdi = 0x6;
  r.r8 = 0x8;
  r.r9 = 0x9;
  r.r10 = 0x10;
  r.r11 = 0x11;
  r.r12 = 0x12;
  r.r13 = 0x13;
  r.r14 = 0x14;
  r.r15 = 0x15;
  r.rip = 0x55D4C3A2B1C0;
  r.rsp = 0x7FFC1000;
  r.rbp = 0x7FFC1040;
  r.cs = 0x33;
  r.ss = 0x2B;
  r.fs = 0;
  r.gs = 0;
  r.eflags = 0x10246;
  EXPECT_EQ(CrashHandler::DescribeRegisters(*crash),
            "RAX:0000000000000001 RBX:0000000000000022 RCX:0000000000000333 RDX:0000000000004444 "
            "RSI:ABCDEF0123456789 RDI:0000000000000006\n"
            "R8:0000000000000008 R9:0000000000000009 R10:0000000000000010 R11:0000000000000011\n"
            "R12:0000000000000012 R13:0000000000000013 R14:0000000000000014 R15:0000000000000015\n"
            "RIP:000055D4C3A2B1C0 RSP:000000007FFC1000  RBP:000000007FFC1040\n"
            "CS:0033 SS:002B DS:0000 ES:0000 FS:0000 GS:0000\n"
            "Flags:00010246\n");
}

TEST(CrashHandler, StackFramesShowNamesOrModuleAndOffset) {
  auto crash = std::make_unique<CrashState>();
  const auto known = reinterpret_cast<uintptr_t>(&KnownFunction);
  // Three bytes into the function, so the line must end in "+3" after the demangled name. The
  // second value is the frame address, which is printed first.
  crash->frames[0] = {known + 3, 0x7FFC2000, {1, 2, 3, 4}, true};
  // 0x20 belongs to no module: the name stays empty and the section and offset are written as
  // zeros.
  crash->frames[1] = {0x20, 0x7FFC2040, {}, false};
  // A frame without a frame address ends the walk.
  crash->frames[2] = {known, 0, {}, false};
  crash->frame_count = 3;
  std::string stack = CrashHandler::WalkStackSymbolic(*crash);

  std::string first = Line(stack, 0);
  EXPECT_EQ(first, "000000007FFC2000 " + Hex16(known + 3) + " (anonymous namespace)::KnownFunction(int)+3");
  // Whether a source line follows the name depends on the line information in the binary. If an
  // indented line is there it is checked and skipped, so next is the index of the "Params:" line,
  // 1 or 2.
  size_t next = 1;
  if (Line(stack, 1).rfind("    ", 0) == 0) {
    EXPECT_NE(Line(stack, 1).find("CrashHandler_test.cpp line "), std::string::npos) << Line(stack, 1);
    next = 2;
  }
  EXPECT_EQ(Line(stack, next), "Params: 0000000000000001 0000000000000002 0000000000000003 0000000000000004");
  EXPECT_EQ(Line(stack, next + 1), "");
  EXPECT_EQ(Line(stack, next + 2), "000000007FFC2040 0000000000000020 0000:00000000 ");
  EXPECT_EQ(Line(stack, next + 3), "Params: 0000000000000000 0000000000000000 0000000000000000 0000000000000000");
  EXPECT_EQ(Line(stack, next + 4), "");
  // The third frame has the function's exact address and would have printed "+0"; its absence
  // shows that the walk stopped before it, although frame_count is 3.
  EXPECT_EQ(stack.find("(anonymous namespace)::KnownFunction(int)+0"), std::string::npos);

  crash->frame_count = 0;
  EXPECT_EQ(CrashHandler::WalkStackSymbolic(*crash), "");
}

// A frame is a pair of words: the saved frame pointer at its address and the return address just
// above it.
TEST(CrashHandler, TheFramePointerWalkFollowsTheChainUpwards) {
  // Three frames of saved frame pointer and return address, each above the one before; the
  // outermost one points back down, which ends the walk.
  alignas(16) uintptr_t stack[12] = {};
  const auto at = [&](int index) { return reinterpret_cast<uintptr_t>(&stack[index]); };
  stack[0] = at(4);
  stack[1] = 0x111;
  stack[4] = at(8);
  stack[5] = 0x222;
  stack[8] = at(2);
  stack[9] = 0x333;
  // The first line shows the two arguments. The words at index 0 and 1 then give at(4) and 0x111,
  // those at 4 and 5 give at(8) and 0x222. The link at index 8 leads down to at(2), so 0x333 is
  // not printed.
  const std::string lines = CrashHandler::WalkFramePointers(0x100, at(0));
  EXPECT_EQ(lines, "0000000000000100  " + Hex16(at(0)) + "  0000:00000000 \n" + "0000000000000111  " +
                       Hex16(at(4)) + "  0000:00000000 \n" + "0000000000000222  " + Hex16(at(8)) +
                       "  0000:00000000 \n");

  // A misaligned link ends it too, and so does a frame that cannot be read.
  stack[4] = at(8) + 2;
  // The bad link is found while the second frame is read, so its return address 0x222 is dropped
  // with it.
  EXPECT_EQ(CrashHandler::WalkFramePointers(0x100, at(0)).find("0000000000000222"), std::string::npos);
  // With a frame pointer of 0 there is nothing to follow, but the starting address still gets its
  // line.
  EXPECT_EQ(CrashHandler::WalkFramePointers(0x100, 0), "0000000000000100  0000000000000000  0000:00000000 \n");
}

// The fields left unset are expected to read as empty, so there are no frames and the flags are
// zero. Address 0x30 lies in no module, which leaves the module name blank and the logical address
// zero.
TEST(CrashHandler, TheReportFollowsItsSectionsWithoutAnApplication) {
  auto crash = std::make_unique<CrashState>();
  crash->code = platform::kExceptionAccessViolation;
  crash->address = 0x30;
  crash->thread = 0xABC;
  crash->registers.rip = 0x30;
  crash->registers.rbp = 0;
  const std::string report = CrashHandler::ComposeReport(*crash, nullptr);
  // rfind with position 0 can match only at the start, so a result of 0 means that the report
  // begins with this text.
  EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address 0000000000000030 in thread ABC\n"
                         "Module: \n"
                         "Logical Address: 0000:00000000\n"
                         "\n"
                         // Nothing unwound: the frame-pointer walk stands in.
                         "0000000000000030  0000000000000000  0000:00000000 \n"
                         "\n"
                         "RAX:",
                         0),
            0u)
      << report;
  EXPECT_NE(report.find("\nFlags:00000000\n\n" + platform::system_version().name + " Ver: "), std::string::npos)
      << report;
  // The second search starts just behind the first hit, so this holds only if the system's own
  // version is the single " Ver: " in the report.
  EXPECT_EQ(report.find(" Ver: ", report.find(" Ver: ") + 1), std::string::npos) << "no driver lines";
  EXPECT_EQ(report.find("Product: "), std::string::npos);
  EXPECT_EQ(report.find('\r'), std::string::npos);
}

// The loading time is compared only up to the minutes, since the seconds depend on how long the
// test takes.
TEST(CrashHandler, AnApplicationAddsDriverVersionsAndItsSession) {
  Gleam::GleamAppBase app;
  app.productName = "Hidden Halls";
  app.productVersion = "1.0.4";
  auto crash = std::make_unique<CrashState>();
  crash->code = platform::kExceptionAccessViolation;
  const std::string report = CrashHandler::ComposeReport(*crash, &app);
  EXPECT_NE(report.find("\nSDL Ver: "), std::string::npos) << report;
  EXPECT_NE(report.find("\n\nProduct: Hidden Halls\nVersion: 1.0.4\nTime Loaded: 00:00:"), std::string::npos)
      << report;
  EXPECT_EQ(report.back(), '\n');
  EXPECT_EQ(report.find('\r'), std::string::npos);
}

// Recording and playing are tried one after the other on the same application and file name. The
// file must exist after the first close, which shows that closing writes the recording instead of
// dropping it.
TEST(CrashHandler, ACrashSavesTheRecordingAndSwitchesDemoRecordingAndPlaybackOff) {
  testing_support::TempFolder folder;
  Gleam::GleamAppBase app;
  app.demoFileName = folder / "crashed.dmo";
  app.HandleCommandLineParam("-record", "");
  ASSERT_TRUE(app.IsDemoRecording());
  app.CloseDemoAfterCrash();
  EXPECT_FALSE(app.IsDemoRecording());
  EXPECT_TRUE(std::filesystem::exists(app.demoFileName)) << "what was recorded up to the crash is kept";
  app.HandleCommandLineParam("-play", "");
  ASSERT_TRUE(app.IsDemoPlaying());
  app.CloseDemoAfterCrash();
  EXPECT_FALSE(app.IsDemoPlaying());
}

TEST(CrashHandler, AMapFileNamesSectionOffsetAddresses) {
  // Columns as the linker writes them: publics, then four line records of 20 characters a line.
  const std::string map =
      " Preview\r\n"
      "  Address         Publics by Value              Rva+Base       Lib:Object\r\n"
      " 0001:00001000       _ZN5Gleam6Loader4LoadEv    00402000 f   Loader.obj\r\n"
      " 0001:00001200       ?Draw@Scene@@QAEXXZ        00402200 f   Scene.obj\r\n"
      " 0002:00000010       _gTable                    00405010     Table.obj\r\n"
      "Line numbers for .\\Release\\Scene.obj(c:\\src\\Scene.cpp) segment .text\r\n"
      "    40 0001:00001200    41 0001:00001210    42 0001:00001230    43 0001:00001240\r\n";
  struct Case {
    const char* report;
    const char* annotated;
  } cases[] = {
      {"Logical Address: 0001:00001234\n",
       "Logical Address: ?Draw@Scene@@QAEXXZ+0x34\n    c:\\src\\Scene.cpp line 42 +0x4\n"},
      {"x 0001:00001200 y", "x ?Draw@Scene@@QAEXXZ\n    c:\\src\\Scene.cpp line 40 +0x0 y"},
      {"0001:00001004", "Gleam::Loader::Load()+0x4"},
      // Before the first symbol of its section, in a section without symbols, or not an address.
      {"0001:00000FFF", "0001:00000FFF"},
      {"0003:00000010", "0003:00000010"},
      {"0002:0000002G", "0002:0000002G"},
      {"RAX:0000000000000001 RBX:0000000000000002\nCS:0033 SS:002B",
       "RAX:0000000000000001 RBX:0000000000000002\nCS:0033 SS:002B"},
      {"0001:00001000 0002:00000020", "Gleam::Loader::Load() _gTable+0x10"},
  };
  for (const Case& c : cases) {
    std::string report = c.report;
    // Annotating reads the stream, so each case gets a fresh one from the start.
    std::istringstream stream(map);
    CrashHandler::AnnotateWithMap(report, stream);
    EXPECT_EQ(report, c.annotated) << c.report;
  }
}

TEST(CrashHandler, TheMapFileIsTakenFromTheCurrentFolder) {
  testing_support::TempFolder folder;
  InFolder inside(folder.path());
  std::string report = "Logical Address: 0001:00000010\n";
  // No map exists yet, so the report must come back unchanged; the same text is annotated after
  // game.map is written, when 0x10 past _main at 0 becomes +0x10.
  CrashHandler::AnnotateWithMapFile(report);
  EXPECT_EQ(report, "Logical Address: 0001:00000010\n");
  ASSERT_TRUE(platform::write_file_atomically(folder / "game.map",
                                              " 0001:00000000       _main                      00401000 f   main.obj\n"));
  CrashHandler::AnnotateWithMapFile(report);
  EXPECT_EQ(report, "Logical Address: _main+0x10\n");
}

TEST(CrashHandler, TheReportFileIsReplacedWithPlainLines) {
  testing_support::TempFolder folder;
  InFolder inside(folder.path());
  // The old content is longer than the new report, so any part of it left behind would show in the
  // comparison below, which also expects one line break added at the end.
  ASSERT_TRUE(platform::write_file_atomically(folder / "crash.txt", std::string(500, 'x')));
  EXPECT_EQ(CrashHandler::WriteReportFile("Exception: Access Violation\nModule: game\n"),
            platform::current_folder() + "/crash.txt");
  EXPECT_EQ(platform::read_whole_file(folder / "crash.txt").value_or(""),
            "Exception: Access Violation\nModule: game\n\n");
}

// The file behind the link must keep its content, and crash.txt must be a regular file afterwards:
// the report takes over the name and does not follow the link.
TEST(CrashHandler, TheReportReplacesALinkAtItsPlaceInsteadOfWritingThroughIt) {
  testing_support::TempFolder folder;
  InFolder inside(folder.path());
  ASSERT_TRUE(platform::write_file_atomically(folder / "saves.dat", "the player's saves"));
  std::filesystem::create_symlink(folder / "saves.dat", folder / "crash.txt");
  EXPECT_FALSE(CrashHandler::WriteReportFile("Exception: Access Violation\n").empty());
  EXPECT_EQ(platform::read_whole_file(folder / "saves.dat").value_or(""), "the player's saves");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "crash.txt"));
}

TEST(CrashHandler, AProgramFolderThatTakesNoFileSendsTheReportToTheUserFolder) {
  testing_support::TempFolder folder;
  // Points the user folder into the temporary one, so that the fallback does not write among the
  // real user's data.
  testing_support::ScopedEnv data("XDG_DATA_HOME", folder / "data");
  const std::string gone = folder / "program";
  std::filesystem::create_directory(gone);
  // The folder must be entered before it is removed: the process then stands in a folder that has
  // no place on disk, and creating crash.txt there fails.
  InFolder inside(gone);
  // Nothing can be created in a folder that no longer exists.
  std::filesystem::remove(gone);
  const std::string where = CrashHandler::WriteReportFile("Exception: Access Violation\n");
  EXPECT_EQ(where, folder / "data/Vantorel41/crash.txt");
  EXPECT_EQ(platform::read_whole_file(where).value_or(""), "Exception: Access Violation\n\n");
}

// Real crashes in a child process. The child of a death test starts the test binary afresh, so
// the report folder reaches it through the environment.
class CrashReportChild : public ::testing::Test {
 protected:
  static constexpr const char* kFolderVariable = "GLEAM_CRASH_TEST_FOLDER";

  // The "threadsafe" style runs the child from a new start of the binary instead of a plain fork,
  // which suits tests that start threads. The flag is global, so the old value is kept for
  // TearDownTestSuite.
  static void SetUpTestSuite() {
    previousStyle = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  static void TearDownTestSuite() { GTEST_FLAG_SET(death_test_style, previousStyle); }

  // Runs in both processes. The parent finds no variable, makes the folder and publishes its path;
  // the child finds the variable and uses that folder, so that the parent can read the report
  // afterwards.
  void SetUp() override {
    if (const char* inherited = std::getenv(kFolderVariable)) {
      folder = inherited;
    } else {
      temp = std::make_unique<testing_support::TempFolder>();
      folder = temp->path();
      ::setenv(kFolderVariable, folder.c_str(), 1);
    }
  }
  // Only the process that made the folder clears the variable; if it stayed set, the next test
  // would take itself for a child and use a folder that is gone.
  void TearDown() override {
    if (temp) ::unsetenv(kFolderVariable);
  }

  // In the child: report into the folder, on standard error rather than a window.
  void PrepareChild() const {
    platform::set_current_folder(folder);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Gleam::gCrashApp = nullptr;
  }

  // A missing report reads as empty text, so the comparisons fail instead of the read.
  std::string Report() const { return platform::read_whole_file(folder + "/crash.txt").value_or(""); }

  std::string folder;
  // Set only in the parent, so the child never owns the folder.
  std::unique_ptr<testing_support::TempFolder> temp;
  static inline std::string previousStyle;
};

// The child must still die from the signal itself after the report is written, not leave through a
// normal exit. The pattern is anchored at the start, so nothing may be printed before the message.
// The parent then checks the file.
TEST_F(CrashReportChild, ASegmentationFaultWritesTheReport) {
  EXPECT_EXIT(
      {
        PrepareChild();
        SegfaultInTheLevelLoader();
      },
      ::testing::KilledBySignal(SIGSEGV),
      "^Fatal Error!\nAn unexpected error has occured!\n\nException: Access Violation \\(code 0xc0000005\\) at "
      "address [0-9A-F]{16} in thread [0-9A-F]+\nModule: gleam_app_test\nLogical Address: [0-9A-F]{4}:[0-9A-F]{8}\n");
  const std::string report = Report();
  EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
  EXPECT_EQ(Line(report, 1), "Module: gleam_app_test");
  // The first frame is the faulting function itself, at the faulting instruction.
  EXPECT_NE(Line(report, 4).find(" (anonymous namespace)::SegfaultInTheLevelLoader()+"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\nRAX:"), std::string::npos) << report;
  EXPECT_NE(report.find("\nRIP:"), std::string::npos) << report;
  EXPECT_NE(report.find("\nCS:"), std::string::npos) << report;
  EXPECT_NE(report.find("\nFlags:"), std::string::npos) << report;
  EXPECT_EQ(report.find('\r'), std::string::npos);
}

TEST_F(CrashReportChild, TheCrashOptionsAccessViolationIsReported) {
  EXPECT_EXIT(
      {
        PrepareChild();
        Gleam::RaiseAccessViolation();
      },
      ::testing::KilledBySignal(SIGSEGV), "Exception: Access Violation \\(code 0xc0000005\\)");
  const std::string report = Report();
  EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
  // The fault is in the platform's own writer; an optimised build may fold the option's
  // function into its caller, so only the faulting frame is certain.
  EXPECT_NE(Line(report, 4).find(" platform::raise_access_violation()+"), std::string::npos) << report;
}

// The abort is raised inside the C library, so the calling function is not the first frame and is
// searched for in the whole report.
TEST_F(CrashReportChild, AnAbortWritesTheReport) {
  EXPECT_EXIT(
      {
        PrepareChild();
        AbortInTheSaveWriter();
      },
      ::testing::KilledBySignal(SIGABRT), "Unknown exception: \\(code 0x40000015\\)");
  const std::string report = Report();
  EXPECT_EQ(report.rfind("Unknown exception: (code 0x40000015) at address ", 0), 0u) << report;
  EXPECT_NE(report.find(" (anonymous namespace)::AbortInTheSaveWriter()+"), std::string::npos) << report;
  EXPECT_NE(report.find("\nRIP:"), std::string::npos) << report;
}

TEST_F(CrashReportChild, AnEscapingExceptionWritesTheReportOfItsThread) {
  EXPECT_EXIT(
      {
        PrepareChild();
        std::thread([] { ThrowFromTheLoadingThread(); }).join();
      },
      ::testing::KilledBySignal(SIGABRT), "Unknown exception: \\(code 0xe06d7363\\)");
  const std::string report = Report();
  EXPECT_EQ(report.rfind("Unknown exception: (code 0xe06d7363) at address ", 0), 0u) << report;
  EXPECT_EQ(Line(report, 1), "Exception Type: std::runtime_error");
  EXPECT_EQ(Line(report, 2), "Exception Text: no such level: 12");
  EXPECT_EQ(Line(report, 3), "Module: gleam_app_test");
  EXPECT_NE(report.find(" (anonymous namespace)::ThrowFromTheLoadingThread()+"), std::string::npos) << report;
}

// The signal is SIGSEGV, as for a bad address, so the handler has to tell the two apart by itself.
// It also needs an alternate stack on the loading thread, because the normal one is used up and
// such a stack is set for each thread separately. PrepareChild comes after the application is
// built, so gCrashApp is null whatever the constructor did.
TEST_F(CrashReportChild, AStackOverflowOnTheLoadingThreadWritesTheReport) {
  EXPECT_EXIT(
      {
        OverflowingLoader app;
        PrepareChild();
        app.StartLoadingThread();
        app.WaitForLoadingThread();
      },
      ::testing::KilledBySignal(SIGSEGV), "Exception: Stack Overflow \\(code 0xc00000fd\\)");
  EXPECT_EQ(Report().rfind("Exception: Stack Overflow (code 0xc00000fd)", 0), 0u) << Report();
}
