/*
 * Turns a captured crash into a text report, saves it and shows it. The static handler object
 * installs CrashFilter as the platform's hook; the filter hides the main window and calls
 * BuildReport, which carries one string through composing, the clipboard, map-file names, the file
 * and the window. Stack frames come from the unwinder or, failing that, from the saved frame
 * pointers. The map-file step finds addresses purely by their printed form, so the formats used
 * while composing and the pattern searched for in AnnotateWithMap must change together.
 */
#include "framework/app/CrashHandler.h"

#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>
#include <utility>
#include <vector>

#include "framework/common/Common.h"
#include "framework/app/GleamAppBase.h"
#include "platform/Crash.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace Gleam {
namespace {

// Nothing here refers to this object by name. Its constructor installs the hook, so removing it as
// unused would turn crash reports off.
CrashHandler gCrashHandler;

struct ExceptionName {
  uint32_t code;
  const char* name;
};

// Searched in this order; the first matching code names the exception.
constexpr ExceptionName kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

constexpr const char* kReportCaption = "Fatal Error!";
constexpr const char* kReportMessage = "An unexpected error has occured!";
constexpr const char* kReportButton = "Close Now";
// A bare name, so the first attempt lands in the current folder; the fallback puts a folder in
// front of it.
constexpr const char* kReportFile = "crash.txt";
// Under the user's data folder when no application has named its own folder there.
constexpr const char* kCompanyFolder = "Vantorel41";

// %llX takes an unsigned long long, and uintptr_t may be a different type of the same size, so
// addresses pass through this cast before formatting.
unsigned long long Hex(uintptr_t value) { return static_cast<unsigned long long>(value); }

// The file part of a module path.
std::string ModuleFilePart(const std::string& path) {
  // Either kind of slash ends the folder part, and a path without one comes back whole.
  size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The session text comes with the line ends of the system it was written for.
std::string PlainLineEnds(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Drops a carriage return only directly before a line feed: "a\r\nb" becomes "a\nb", while a
    // lone one stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

// Reads exactly count hex digits of either case, so "00A0" gives 160. A field running past the end
// or holding another character fails and leaves value untouched. The callers ask for 4 or 8
// digits, which fit 32 bits.
bool ParseHexField(const std::string& text, size_t start, size_t count, uint32_t& value) {
  if (start + count > text.size()) return false;
  uint32_t result = 0;
  for (size_t i = start; i < start + count; ++i) {
    char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      return false;
    }
    result = result * 16 + digit;
  }
  value = result;
  return true;
}

using MapKey = std::pair<uint32_t, uint32_t>;

// The entry at or before the address in the same section; none when the section has no entry
// at or below it.
template <typename Value>
const std::pair<const MapKey, Value>* FindEnclosing(const std::map<MapKey, Value>& table, const MapKey& key) {
  // lower_bound gives the first entry not below the key, so without an exact match the wanted
  // entry is the one before. With entries at 1:10 and 1:40, the key 1:25 lands on 1:40 and steps
  // back to 1:10.
  auto it = table.lower_bound(key);
  if (it != table.begin() && (it == table.end() || it->first != key)) --it;
  // Stepping back can cross into a lower section, and at the start of the table there is nothing
  // to step back to; both cases are rejected here, as is an empty table.
  if (it == table.end() || it->first.first != key.first || it->first.second > key.second) return nullptr;
  return &*it;
}

}  // namespace

CrashHandler::CrashHandler() { platform::install_crash_hook(CrashFilter); }

CrashHandler::~CrashHandler() { platform::remove_crash_hook(); }

const char* GetExceptionName(uint32_t code) {
  for (const ExceptionName& entry : kExceptionNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

void RaiseAccessViolation() { platform::raise_access_violation(); }

void CrashFilter(const platform::CrashState& crash) {
  GleamAppBase* app = gCrashApp;
  // An exception out of here would only end the process before the report is out.
  try {
    if (app != nullptr) app->HideMainWindow();
  } catch (...) {
  }
  // A block of its own, so the report is still built when hiding the window throws.
  try {
    CrashHandler::BuildReport(crash, app);
  } catch (...) {
  }
}

void CrashHandler::BuildReport(const platform::CrashState& crash, GleamAppBase* app) {
  std::string report = ComposeReport(crash, app);
  if (app != nullptr && platform::crash_display_available()) app->CopyToClipboard(report);
  AnnotateWithMapFile(report);
  std::string where = WriteReportFile(report);
  // Comes after the file has been written, so trouble while closing the demo cannot cost the saved
  // report.
  if (app != nullptr) app->CloseDemoAfterCrash();
  // The note about where the report went is added to a copy, for the window; the file is already
  // written without it.
  std::string shown = report;
  if (where.empty()) {
    shown += "\nThis report could not be saved.\n";
  } else {
    shown += "\nThis report is saved in ";
    shown += where;
    shown += '\n';
  }
  ShowReportWindow(shown);
}

std::string CrashHandler::ComposeReport(const platform::CrashState& crash, GleamAppBase* app) {
  std::string report = DescribeException(crash);

  std::string module;
  uint32_t section = 0;
  uint32_t offset = 0;
  // When no module holds the address, the initial values stay and the report shows an empty module
  // name and 0000:00000000.
  FindModuleSection(crash.address, module, section, offset);
  report += "Module: " + ModuleFilePart(module) + "\n";
  // Four hex digits, a colon and eight more are the form AnnotateWithMap looks for: section 1,
  // offset 0x1234 prints as 0001:00001234.
  report += FormatString("Logical Address: %04X:%08X\n", section, offset);
  report += "\n";

  std::string stack = WalkStackSymbolic(crash);
  // Empty text means the capture held no usable first frame; the chain is then followed from the
  // registers.
  if (stack.empty()) stack = WalkFramePointers(crash.registers.rip, crash.registers.rbp);
  report += stack;
  report += "\n";

  report += DescribeRegisters(crash);
  report += "\n";

  report += DescribeSystem(app);
  if (app != nullptr) {
    std::string session = app->BuildSessionInfo();
    // Appended in two steps: GCC 12 at -O3 warns falsely (-Wrestrict) about "\n" + text.
    if (!session.empty()) {
      report += '\n';
      report += PlainLineEnds(session);
    }
  }
  return report;
}

std::string CrashHandler::DescribeException(const platform::CrashState& crash) {
  std::string text;
  if (const char* name = GetExceptionName(crash.code)) {
    text = FormatString("Exception: %s (code 0x%x) at address %016llX in thread %X\n", name, crash.code,
                        Hex(crash.address), crash.thread);
  } else {
    text = FormatString("Unknown exception: (code 0x%x) at address %016llX in thread %X\n", crash.code,
                        Hex(crash.address), crash.thread);
  }
  // An escaping C++ exception says what it was; its code alone does not.
  if (crash.exception_type[0] != '\0') text += std::string("Exception Type: ") + crash.exception_type + "\n";
  if (crash.exception_text[0] != '\0') text += std::string("Exception Text: ") + crash.exception_text + "\n";
  return text;
}

bool CrashHandler::FindModuleSection(uintptr_t address, std::string& moduleName, uint32_t& section,
                                     uint32_t& offset) {
  return platform::find_module_segment(address, moduleName, section, offset);
}

std::string CrashHandler::WalkStackSymbolic(const platform::CrashState& crash) {
  std::vector<platform::CodeAddress> addresses;
  for (size_t i = 0; i < crash.frame_count && i < platform::kMaxCrashFrames; ++i) {
    const platform::CrashFrame& frame = crash.frames[i];
    // Stopping at the first empty frame, rather than skipping it, keeps index i on the same frame
    // in addresses, crash.frames and symbols.
    if (frame.frame == 0 || frame.pc == 0) break;
    addresses.push_back({frame.pc, frame.exact});
  }
  // The loop below relies on getting one symbol per address, in the same order.
  std::vector<platform::CodeSymbol> symbols = platform::symbolize(addresses);

  std::string text;
  for (size_t i = 0; i < addresses.size(); ++i) {
    const platform::CrashFrame& frame = crash.frames[i];
    const platform::CodeSymbol& symbol = symbols[i];
    if (!symbol.name.empty()) {
      text += FormatString("%016llX %016llX %s+%llX\n", Hex(frame.frame), Hex(frame.pc), symbol.name.c_str(),
                           Hex(symbol.displacement));
      if (!symbol.file.empty()) text += FormatString("    %s line %d\n", symbol.file.c_str(), symbol.line);
    } else {
      // A frame without a name is printed as section:offset, which a map file can still turn into
      // a name.
      std::string module;
      uint32_t section = 0;
      uint32_t offset = 0;
      FindModuleSection(frame.pc, module, section, offset);
      text += FormatString("%016llX %016llX %04X:%08X %s\n", Hex(frame.frame), Hex(frame.pc), section, offset,
                           ModuleFilePart(module).c_str());
    }
    text += FormatString("Params: %016llX %016llX %016llX %016llX\n", Hex(frame.params[0]), Hex(frame.params[1]),
                         Hex(frame.params[2]), Hex(frame.params[3]));
    text += "\n";
  }
  return text;
}

std::string CrashHandler::WalkFramePointers(uintptr_t pc, uintptr_t frame) {
  std::string text;
  // The chain only climbs, so it ends; the bound keeps a report of a huge recursion readable.
  for (int count = 0; count < 256; ++count) {
    std::string module;
    uint32_t section = 0;
    uint32_t offset = 0;
    FindModuleSection(pc, module, section, offset);
    // Printed before the frame is read, so the starting program counter appears even if its frame
    // pointer is useless.
    text += FormatString("%016llX  %016llX  %04X:%08X %s\n", Hex(pc), Hex(frame), section, offset,
                         ModuleFilePart(module).c_str());
    uintptr_t words[2];
    // With frame pointers kept, a frame starts with the caller's saved frame pointer, followed by
    // the return address.
    if (!platform::read_memory(frame, words, sizeof words)) break;
    uintptr_t nextFrame = words[0];
    uintptr_t nextPc = words[1];
    if (nextFrame % sizeof(uintptr_t) != 0 || nextFrame <= frame) break;
    // Only a probe: it keeps an unreadable caller frame out of the report. It overwrites words,
    // which is why both values were copied out first; the next round reads them again.
    if (!platform::read_memory(nextFrame, words, sizeof words)) break;
    pc = nextPc;
    frame = nextFrame;
  }
  return text;
}

std::string CrashHandler::DescribeRegisters(const platform::CrashState& crash) {
  const platform::CrashRegisters& r = crash.registers;
  std::string text;
  // AnnotateWithMap passes over the colons in this block, because labels such as "RAX", "R10" or
  // "Flags" never put four hex digits before one.
  text += FormatString("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\n", Hex(r.rax),
                       Hex(r.rbx), Hex(r.rcx), Hex(r.rdx), Hex(r.rsi), Hex(r.rdi));
  text += FormatString("R8:%016llX R9:%016llX R10:%016llX R11:%016llX\n", Hex(r.r8), Hex(r.r9), Hex(r.r10),
                       Hex(r.r11));
  text += FormatString("R12:%016llX R13:%016llX R14:%016llX R15:%016llX\n", Hex(r.r12), Hex(r.r13), Hex(r.r14),
                       Hex(r.r15));
  text += FormatString("RIP:%016llX RSP:%016llX  RBP:%016llX\n", Hex(r.rip), Hex(r.rsp), Hex(r.rbp));
  text += FormatString("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\n", r.cs, r.ss, r.ds, r.es, r.fs, r.gs);
  text += FormatString("Flags:%08X\n", r.eflags);
  return text;
}

std::string CrashHandler::DescribeSystem(GleamAppBase* app) {
  platform::SystemVersion version = platform::system_version();
  std::string text = (version.name.empty() ? std::string("System") : version.name) + " Ver: " + version.release +
                     " " + version.version + " " + version.machine + "\n";
  if (app != nullptr) {
    for (const auto& [name, driverVersion] : platform::driver_versions()) {
      text += name + " Ver: " + driverVersion + "\n";
    }
  }
  return text;
}

void CrashHandler::AnnotateWithMapFile(std::string& report) {
  for (const platform::FolderEntry& entry : platform::list_folder("*.map")) {
    if (entry.info.folder) continue;
    std::ifstream map(entry.name, std::ios::binary);
    if (map) AnnotateWithMap(report, map);
    // The first entry that is not a folder settles it: if it cannot be opened, no other map is
    // tried and the report keeps its numeric addresses.
    return;
  }
}

void CrashHandler::AnnotateWithMap(std::string& report, std::istream& map) {
  // Both tables are ordered by section, then offset, which is what lets FindEnclosing step back to
  // the nearest lower address.
  std::map<MapKey, std::string> symbols;
  std::map<MapKey, std::pair<std::string, int>> lines;
  std::string sourceFile;
  std::string line;
  while (std::getline(map, line)) {
    if (line.size() > 4096) line.resize(4096);
    // A map written on Windows keeps its carriage returns here.
    if (!line.empty() && line.back() == '\r') line.pop_back();

    // " 0001:00001234       ?Name@@YAXXZ   ..." : a public symbol.
    if (line.size() > 22 && line[5] == ':') {
      uint32_t section = 0;
      uint32_t offset = 0;
      // The columns are fixed: section in 1 to 4, offset in 6 to 13, a blank in 20, the name from
      // 21 to the next space. The sample line above stores "?Name@@YAXXZ" under section 1, offset
      // 0x1234.
      if (ParseHexField(line, 1, 4, section) && ParseHexField(line, 6, 8, offset) && line[20] == ' ') {
        size_t end = line.find(' ', 21);
        // Where two symbols share an address, the one read last is kept.
        if (end != std::string::npos) symbols[{section, offset}] = line.substr(21, end - 21);
      }
      continue;
    }
    if (line.compare(0, 12, "Line numbers") == 0) {
      size_t open = line.find('(');
      size_t close = line.rfind(')');
      if (open == std::string::npos) {
        // Without a source name, the number records that follow are skipped until another heading
        // supplies one.
        sourceFile.clear();
      } else {
        // The name runs from the first "(" to the last ")", so parentheses inside the path
        // survive; with no closing one it runs to the end of the line.
        size_t end = close == std::string::npos || close < open ? line.size() : close;
        sourceFile = line.substr(open + 1, end - open - 1);
      }
      continue;
    }
    // Four records of "  line ssss:oooooooo" to a line.
    if (!sourceFile.empty() && line.size() == 80) {
      for (size_t record = 0; record < 80; record += 20) {
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!ParseHexField(line, record + 7, 4, section) || !ParseHexField(line, record + 12, 8, offset)) continue;
        int number = std::atoi(line.substr(record, 6).c_str());
        lines[{section, offset}] = {sourceFile, number};
      }
    }
  }
  // Line numbers are added only beside a symbol name, so without symbols there is nothing to
  // replace.
  if (symbols.empty()) return;

  size_t position = 0;
  while ((position = report.find(':', position)) != std::string::npos) {
    uint32_t section = 0;
    uint32_t offset = 0;
    // The position test comes first because position - 4 is unsigned and would wrap near the start
    // of the report.
    if (position < 4 || !ParseHexField(report, position - 4, 4, section) ||
        !ParseHexField(report, position + 1, 8, offset)) {
      ++position;
      continue;
    }
    const MapKey key{section, offset};
    const auto* symbol = FindEnclosing(symbols, key);
    // An address below the first symbol of its section, or in a section the map does not list,
    // stays as a number.
    if (symbol == nullptr) {
      ++position;
      continue;
    }
    std::string replacement;
    // A name that cannot be demangled is shown as the map spells it.
    if (!platform::demangle(symbol->second, replacement)) replacement = symbol->second;
    // With a symbol at offset 0x1200, the address 0x1234 becomes its name followed by "+0x34"; an
    // exact hit gets no suffix.
    if (uint32_t distance = offset - symbol->first.second; distance != 0) replacement += FormatString("+0x%X", distance);
    if (const auto* source = FindEnclosing(lines, key)) {
      replacement += FormatString("\n    %s line %d +0x%X", source->second.first.c_str(), source->second.second,
                                  offset - source->first.second);
    }
    // 13 characters are the whole address: 4 digits, the colon and 8 digits.
    report.replace(position - 4, 13, replacement);
    // The search resumes behind the inserted text, so colons inside it, as in "A::B" or a drive
    // letter, are not examined.
    position = position - 4 + replacement.size();
  }
}

std::string CrashHandler::WriteReportFile(const std::string& report) {
  const std::string text = report + "\n";
  if (platform::write_file_atomically(kReportFile, text)) {
    std::string here = platform::current_folder();
    // BuildReport takes an empty answer as a failure, so when the current folder is unknown the
    // bare file name is returned instead.
    return here.empty() ? std::string(kReportFile) : RemoveTrailingSlash(here) + "/" + kReportFile;
  }
  // An installed program's folder is often not the user's to write.
  std::string folder = GetAppDataFolder();
  // The parts are joined without a separator, so the user data folder is expected to end in one.
  if (folder.empty()) folder = platform::user_data_folder() + kCompanyFolder;
  folder = RemoveTrailingSlash(folder);
  // The result is not checked here: if the folder could not be made, the write below fails and the
  // answer is empty.
  MakeDirectories(folder);
  std::string fallback = folder + "/" + kReportFile;
  return platform::write_file_atomically(fallback, text) ? fallback : std::string();
}

void CrashHandler::ShowReportWindow(const std::string& report) {
  platform::show_crash_report(kReportCaption, kReportMessage, report, kReportButton);
}

}  // namespace Gleam
