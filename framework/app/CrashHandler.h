#pragma once
// The crash report. When a fault or an exception escapes every handler of any thread, the
// program writes what happened (the exception, the faulting module and logical address, the
// stack, the registers, the system and the application's session) to "crash.txt", puts it on
// the clipboard, writes out a demo being recorded and shows it in a window before it ends.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace platform {
struct CrashState;
}

namespace Gleam {

class GleamAppBase;

class CrashHandler {
 public:
  // The process-wide instance installs the handler during static initialisation and puts the
  // previous one back at exit.
  CrashHandler();
  ~CrashHandler();
  CrashHandler(const CrashHandler&) = delete;
  CrashHandler& operator=(const CrashHandler&) = delete;

  // Everything a crash leads to: the report, the clipboard, crash.txt, the demo and the window.
  // Every step that needs the application object is left out when app is null.
  static void BuildReport(const platform::CrashState& crash, GleamAppBase* app);
  // The report's text as it goes to the clipboard (before map-file names): the exception, the
  // module, the stack, the registers, the system and the session.
  static std::string ComposeReport(const platform::CrashState& crash, GleamAppBase* app);
  static std::string DescribeException(const platform::CrashState& crash);
  // The module holding the address (its full path), the 1-based number of its segment and the
  // offset in it; false, with the outputs untouched, when no module holds it.
  static bool FindModuleSection(uintptr_t address, std::string& moduleName, uint32_t& section, uint32_t& offset);
  // The unwound frames with their function names; empty when nothing could be unwound.
  static std::string WalkStackSymbolic(const platform::CrashState& crash);
  // The saved frame-pointer chain from a program counter and frame pointer; it stops at the
  // first frame that is misaligned, not above the one before or not readable.
  static std::string WalkFramePointers(uintptr_t pc, uintptr_t frame);
  static std::string DescribeRegisters(const platform::CrashState& crash);
  static std::string DescribeSystem(GleamAppBase* app);
  // Replaces the section:offset addresses of the report by names from the first "*.map" file
  // of the current folder, when there is one.
  static void AnnotateWithMapFile(std::string& report);
  static void AnnotateWithMap(std::string& report, std::istream& map);
  // Writes "crash.txt" in the current folder, replacing an earlier one (a link there is
  // replaced, not followed); where that folder takes no file, in the per-user folder. Answers
  // the path written, "" when the report could be written nowhere.
  static std::string WriteReportFile(const std::string& report);
  static void ShowReportWindow(const std::string& report);
};

// The hook the platform calls with a captured crash, on the thread that crashed: hides the
// main window and builds the report. The process ends after it.
void CrashFilter(const platform::CrashState& crash);

// The name of an exception code, or null for a code outside the table.
const char* GetExceptionName(uint32_t code);

// Hands the crash handler a real access violation on the calling thread (the "-crash" option).
void RaiseAccessViolation();

}  // namespace Gleam
