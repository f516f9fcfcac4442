// The application object's command line (demo recording and playback, the folder to work in, a
// deliberate crash, screen-saver mode) and the filter that makes the main window behave as a
// screen saver: it closes the program on the first real input.
#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include <climits>
#include <cstdint>
#include <set>
#include <string>

#include "framework/common/Common.h"
#include "framework/app/CrashHandler.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DirectDraw.h"
#include "platform/Clock.h"
#include "platform/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/ScreenSaverPassword.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace Gleam {

namespace {

// An unknown option is a failure of the start, not a run that ended well.
constexpr int kBadCommandLineExitCode = 1;
constexpr int kDefaultDemoFilesKept = 5;

// The system's own commands that would take the screen saver's place on the screen.
constexpr uintptr_t kScNextWindow = 0xF040;
constexpr uintptr_t kScPrevWindow = 0xF050;
constexpr uintptr_t kSysCommandMask = 0xFFF0;
constexpr int kMovesBeforeClosing = 3;
// Switching the monitor off and on again sends activation and mouse messages that are not the
// user's doing.
constexpr uint32_t kMonitorPowerGraceMs = 1000;

constexpr const char* kDesktopSettingsKey = "Control Panel\\Desktop";

// A name with a drive, a root of its own or a "..\" start stays where it points; any other name
// goes to the machine-wide folder (empty unless Init set it).
std::string MakeDemoPathAbsolute(const std::string& name) {
  bool placed = (name.size() >= 2 && name[1] == ':') || (name.size() >= 3 && (name[2] == '\\' || name[2] == '/')) ||
                (!name.empty() && name[0] == '/');
  return placed ? name : GetCommonAppDataFolder() + name;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// The number of a demo file named base + number + ".dmo"; false for any other name.
bool ReadDemoFileNumber(const std::string& name, const std::string& base, int& number) {
  if (name.size() < base.size() || !EqualsIgnoringCase(name.substr(0, base.size()), base)) return false;
  size_t i = base.size();
  bool negative = i < name.size() && name[i] == '-';
  if (negative) ++i;
  size_t digits = i;
  int64_t value = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && value <= INT_MAX) value = value * 10 + (name[i++] - '0');
  if (i == digits || value > INT_MAX || !EqualsIgnoringCase(name.substr(i), ".dmo")) return false;
  number = static_cast<int>(negative ? -value : value);
  return true;
}

// The integer the user's desktop settings keep under the name; 0 when there is none.
int ReadDesktopSettingInt(const char* name) {
  auto value = platform::read_setting(kDesktopSettingsKey, "", name);
  if (!value) return 0;
  if (value->type == platform::kSettingInt32 && value->data.size() == 4) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<uint8_t>(value->data[static_cast<size_t>(i)]);
    return static_cast<int>(n);
  }
  // The desktop keeps some of its switches as text ("1").
  if (value->type == platform::kSettingString) return LeadingDecimal(value->data);
  return 0;
}

int16_t LowWord(intptr_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF); }
int16_t HighWord(intptr_t value) { return static_cast<int16_t>((static_cast<uint32_t>(value) >> 16) & 0xFFFF); }

// The cursor where the main window sees it: positions to compare with those of mouse messages.
void CursorInWindow(WindowHandle window, int& x, int& y) {
  x = 0;
  y = 0;
  if (!platform::cursor_position(x, y)) return;
  if (window != kNoWindow) platform::screen_to_client(window, x, y);
}

}  // namespace

void GleamAppBase::ParseCommandLine() {
  std::string line = platform::command_line();
  size_t pathEnd = 0;
  bool unclosed = false;
  if (!line.empty() && line[0] == '"') {
    size_t quote = line.find('"', 1);
    unclosed = quote == std::string::npos;
    pathEnd = quote + 1;
  }
  if (!unclosed) {
    size_t space = line.find(' ', pathEnd);
    if (space != std::string::npos) SplitCommandLine(line.substr(space + 1));
  }
  impl->commandLineParsed = true;
}

void GleamAppBase::SplitCommandLine(const std::string& parameters) {
  std::string name;
  std::string value;
  bool inQuotes = false;
  bool seenEquals = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    char c = parameters[i];
    bool ends = false;
    if (c == '"') {
      inQuotes = !inQuotes;
      ends = !inQuotes;
    } else if (c == ' ' && !inQuotes) {
      ends = true;
    } else if (c == '=') {
      // Every equals sign is dropped, also a second one inside the value.
      seenEquals = true;
    } else {
      (seenEquals ? value : name) += c;
    }
    if (i + 1 == parameters.size()) ends = true;
    if (!ends) continue;
    if (!name.empty()) HandleCommandLineParam(name, value);
    name.clear();
    value.clear();
    seenEquals = false;
  }
}

void GleamAppBase::HandleCommandLineParam(const std::string& name, const std::string& value) {
  if (name == "-play") {
    impl->demoPlaying = true;
    impl->demoRecording = false;
  } else if (name == "-record") {
    impl->demoRecording = true;
    impl->demoPlaying = false;
  } else if (name == "-demofile") {
    demoFileName = MakeDemoPathAbsolute(value);
  } else if (name == "-recnum") {
    int keep = LeadingDecimal(value);
    if (keep < 1) keep = kDefaultDemoFilesKept;
    // Numbered demos are counted, recorded and played in one folder: the one they are saved in.
    std::string prefix = MakeDemoPathAbsolute(demoFilePrefix);
    int number = 1 + FindDemoFileNumber(prefix, keep, true);
    demoFileName = prefix + std::to_string(number) + ".dmo";
    impl->demoRecording = true;
    impl->demoPlaying = false;
  } else if (name == "-playnum") {
    int back = LeadingDecimal(value) - 1;
    if (back < 0) back = 0;
    std::string prefix = MakeDemoPathAbsolute(demoFilePrefix);
    int number = FindDemoFileNumber(prefix, back, false) - back;
    demoFileName = prefix + std::to_string(number) + ".dmo";
    impl->demoPlaying = true;
    impl->demoRecording = false;
  } else if (name == "-crash") {
    // The crash handler reports it like any other fault of the main thread; nothing returns.
    RaiseAccessViolation();
  } else if (name == "-screensaver") {
    screenSaverMode = true;
  } else if (name == "-changedir") {
    workingFolder = value;
  } else {
    // The command line of this system is UTF-8.
    std::u16string shown = platform::to_utf16(name, platform::kCodePageUtf8).value_or(ToWideString(name));
    ShowFatalErrorW(GetString("INVALID_COMMANDLINE_PARAM", u"Invalid command line parameter: ") + shown);
    RestoreDisplayAndExit(kBadCommandLineExitCode);
  }
}

int GleamAppBase::FindDemoFileNumber(const std::string& prefix, int keepCount, bool deleteOldest) {
  std::vector<platform::FolderEntry> entries = platform::list_folder(prefix + "*.dmo");
  if (entries.empty()) return 0;
  // Listed names come without their folder; the prefix may bring one.
  size_t slash = prefix.find_last_of("/\\");
  std::string base = slash == std::string::npos ? prefix : prefix.substr(slash + 1);

  std::set<int> numbers;
  for (const platform::FolderEntry& entry : entries) {
    int number = 0;
    if (!entry.info.folder && ReadDemoFileNumber(entry.name, base, number)) numbers.insert(number);
  }
  if (numbers.empty()) return 0;
  if (deleteOldest && static_cast<int64_t>(numbers.size()) >= keepCount)
    platform::delete_file(prefix + std::to_string(*numbers.begin()) + ".dmo");
  return *numbers.rbegin();
}

bool FilterScreenSaverMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                              intptr_t& result) {
  using namespace platform;
  GleamAppBase* app = gApp;
  if (app == nullptr) return false;
  GleamAppBase::Impl& state = *app->impl;
  if (state.screenSaverClosing) return false;

  bool close = false;
  switch (message) {
    case WM_CREATE:
      if (!state.screenSaverFilterStarted) {
        state.screenSaverFilterStarted = true;
        CursorInWindow(state.mainWindow, state.screenSaverMouseX, state.screenSaverMouseY);
        // Here the user's own desktop settings say whether ending the screen saver asks for the
        // password; the system may have no check to offer, and then nobody is asked.
        if (ReadDesktopSettingInt("ScreenSaveUsePassword") != 0) {
          state.screenSaverPasswordCheck = load_screen_saver_password_check();
          if (state.screenSaverPasswordCheck) set_screen_saver_running(true);
        }
      }
      return false;
    case WM_SYSCOMMAND:
      switch (wParam & kSysCommandMask) {
        case SC_SCREENSAVE:
        case SC_CLOSE:
        case kScNextWindow:
        case kScPrevWindow:
          result = 0;
          return true;
        default:
          return false;
      }
    case WM_MOUSEMOVE: {
      int x = LowWord(lParam);
      int y = HighWord(lParam);
      if (x != state.screenSaverMouseX || y != state.screenSaverMouseY) {
        state.screenSaverMouseX = x;
        state.screenSaverMouseY = y;
        ++state.screenSaverMoves;
      }
      if (state.screenSaverMoves <= kMovesBeforeClosing) {
        result = 0;
        return true;
      }
      close = true;
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CLOSE:
      close = true;
      break;
    case WM_ACTIVATE:
    case WM_NCACTIVATE:
    case WM_ACTIVATEAPP:
      close = wParam == 0;
      break;
    default:
      break;
  }
  if (!close || window != state.mainWindow) return false;

  bool activationLike = message == WM_ACTIVATEAPP || message == WM_CLOSE || message == WM_ACTIVATE ||
                        message == WM_MOUSEMOVE || message == WM_NCACTIVATE;
  if (activationLike && state.monitorPowerTick != 0 &&
      tick_count_ms() - state.monitorPowerTick < kMonitorPowerGraceMs)
    return false;

  if (state.screenSaverPasswordCheck) {
    DDInterface* display = state.displayDevice.get();
    if (state.initialised && display != nullptr && display->directDraw != nullptr) {
      display->directDraw->FlipToGDISurface();
      state.systemPopupShowing = true;
    }
    state.screenSaverClosing = true;
    bool accepted = state.screenSaverPasswordCheck(state.mainWindow);
    state.screenSaverClosing = false;
    state.systemPopupShowing = false;
    // The prompt held the loop up; that time is not to be caught up.
    app->ResetFrameTimer();
    if (!accepted) {
      CursorInWindow(state.mainWindow, state.screenSaverMouseX, state.screenSaverMouseY);
      state.screenSaverMoves = 0;
      return false;
    }
    set_screen_saver_running(false);
    state.screenSaverPasswordCheck = nullptr;
  }

  state.screenSaverClosing = true;
  post_message(window, WM_CLOSE, 0, 0);
  return false;
}

}  // namespace Gleam
