/*
 * Carries an application from start-up to exit. The constructor builds the managers and default
 * texts, Init reads the settings, claims the instance name and creates window and sound, and Start
 * runs the main loop until Shutdown raises its flag. Init has to precede Start, because it records
 * the primary thread that Shutdown compares with. The loading and cursor threads talk to the
 * primary one through flags in impl, while the image tables are guarded by the display lock.
 * Settings pass through the registry methods, which refuse to work while registryKey is empty.
 */
#include "framework/GleamAppBase.h"

#include "framework/GleamAppBaseImpl.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "framework/BassMusicInterface.h"
#include "framework/Common.h"
#include "framework/CriticalSection.h"
#include "framework/DDImage.h"
#include "framework/DDInterface.h"
#include "framework/DSoundManager.h"
#include "framework/ImageLinkCache.h"
#include "framework/MemoryImage.h"
#include "framework/ResourceManager.h"
#include "framework/SharedImageHandle.h"
#include "framework/Widget.h"
#include "framework/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Debug.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"
#include "platform/ThreadInfo.h"

namespace Gleam {

GleamAppBase* gApp = nullptr;
GleamAppBase* gCrashApp = nullptr;

namespace {

// The fatal ends of start-up report failure: a script or launcher must not take a program that
// could not run for one that ran.
constexpr int kFatalExitCode = 1;
constexpr int kNoCursorType = 11;

// Window messages registered by name get ids from 0xC000 up, the same id for the same name.
uint32_t RegisterWindowMessageId(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, uint32_t> ids;
  std::lock_guard lock(mutex);
  // The size is read before the insertion, so the first name gets 0xC000 and the second 0xC001.
  // For a known name try_emplace ignores the new number and the old id is returned.
  auto [it, added] = ids.try_emplace(name, static_cast<uint32_t>(0xC000 + ids.size()));
  (void)added;
  return it->second;
}

// Changes ASCII letters alone and leaves other bytes as they are, whatever the locale. The shared
// image table uses the result as its key, so "a.png" and "A.PNG" meet in one record.
std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Holds the display lock for a scope, so that an early return or an exception releases it as well.
class DisplayLockGuard {
 public:
  explicit DisplayLockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~DisplayLockGuard() { held.Leave(); }
  DisplayLockGuard(const DisplayLockGuard&) = delete;
  DisplayLockGuard& operator=(const DisplayLockGuard&) = delete;

 private:
  CriticalSection& held;
};

// A function-local static is built on first use, so it can be reached before this file's globals
// would be ready. Callers hold AppDataMutex while they use this string or the cached folder.
std::string& AppDataSubFolder() {
  static std::string folder;
  return folder;
}

std::string& AppDataFolderCache() {
  static std::string folder;
  return folder;
}

std::mutex& AppDataMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace


GleamAppBase::GleamAppBase() {
  // Set before the managers are built, so code that runs inside their constructors already finds
  // the application.
  gApp = this;
  impl = std::make_unique<Impl>();

  std::string programFile = platform::executable_path();
  productVersion = GetProductVersion(programFile);
  workingFolder = GetFileDir(programFile);

  impl->timeLoaded = platform::tick_count_ms();
  impl->lastDrawTime = impl->timeLoaded;
  impl->nextDrawTime = impl->timeLoaded;

  // Each entry holds its own index capped at 255: entry 200 holds 200, and entries from 255
  // upwards all hold 255. Looking up a sum of bytes thus saturates instead of wrapping.
  for (size_t i = 0; i < saturatingAddTable.size(); ++i)
    saturatingAddTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);

  impl->strings = {
      {"DIALOG_BUTTON_OK", u"OK"},
      {"DIALOG_BUTTON_CANCEL", u"CANCEL"},
      {"UPDATE_CHECK_TITLE", u"Update Check"},
      {"UPDATE_CHECK_BODY", u"Checking if there are any updates available for this product ..."},
      {"UP_TO_DATE_TITLE", u"Up to Date"},
      {"UP_TO_DATE_BODY", u"There are no updates available for this product at this time."},
      {"NEW_VERSION_TITLE", u"New Version"},
      {"NEW_VERSION_BODY",
       u"There is an update available for this product.  Would you like to visit the web site to download it?"},
  };

  impl->widgetManager = std::make_unique<WidgetManager>(this);
  impl->resourceManager = std::make_unique<ResourceManager>(this);

  // Set last, when everything the constructor makes is in place.
  gCrashApp = this;
}

GleamAppBase::~GleamAppBase() {
  // Does nothing if Shutdown has already run. Otherwise it stops the cursor thread and saves the
  // settings while the managers still exist.
  Shutdown();

  if (impl->changed3D) {
    // The read answers nothing that matters, but a demo records and replays it like any other.
    bool stored = false;
    ReadRegistryBool("Is3D", stored);
    // Asked while the display device is still there; after its reset further down, Is3DAccelerated
    // would answer false.
    WriteRegistryBool("Is3D", Is3DAccelerated());
  }

  impl->widgetManager.reset();
  impl->resourceManager.reset();

  {
    // The shared images go before the display device, whatever their use count, because the
    // destructor of a DDImage calls RemoveDDImage on its device. The inner scope gives the lock
    // back before the device is destroyed.
    DisplayLockGuard lock(impl->displayLock);
    for (auto it = impl->sharedImages.begin(); it != impl->sharedImages.end();) {
      delete it->second.image;
      it = impl->sharedImages.erase(it);
    }
  }

  impl->displayDevice.reset();
  impl->musicInterface.reset();
  impl->soundManager.reset();

  WaitForLoadingThread();
  // A shut-down asked for from another thread only raised its flag; nothing runs after this.
  impl->shuttingDown = true;
  // The wait above watches a flag that the thread sets just before it returns, so the thread may
  // still be ending. Destroying a std::thread that has not been joined would terminate the
  // program.
  if (impl->loadingThread.joinable()) impl->loadingThread.join();
  if (impl->cursorThread.joinable()) impl->cursorThread.join();

  // Deletions still queued when no loop ran any more have nobody left to run them.
  std::vector<std::pair<int, Widget*>> left;
  // The list is swapped out first, so a destructor that calls DeleteLater does not grow the vector
  // being walked.
  left.swap(impl->deferred);
  for (auto& entry : left) delete entry.second;

  gApp = nullptr;
  // Released last, so the instance name stays claimed until the settings are saved and the devices
  // are gone.
  impl->instanceMutex.reset();
}

// --- Virtual defaults that the pacing, window, display and cursor code fill in ---

bool GleamAppBase::PaceFrame(bool /*allowSleep*/) { return true; }

// PumpAndUpdateStep compares updateCount before and after pacing to learn whether an update ran,
// so an override has to count its updates too, most simply by calling this one.
void GleamAppBase::UpdateOnce() {
  ++impl->updateCount;
  if (impl->musicInterface) impl->musicInterface->Update();
  ReleaseUnusedSharedImages();
}

bool GleamAppBase::RunUpdate() {
  // The loading thread only sets its finished flag; the reaction to it runs here, on the thread
  // that updates, and once, because HandleLoadingCompletion sets the second flag.
  if (impl->loadingThreadFinished && !impl->loadingCompletionHandled) HandleLoadingCompletion();
  UpdateOnce();
  return true;
}

void GleamAppBase::UpdateFraction(float /*fraction*/) {}

void GleamAppBase::CreateMainWindow() {}

void GleamAppBase::ApplyCursor() {}

void GleamAppBase::RestoreAllImages() {}

void GleamAppBase::FreeAllNativeImageData() {}

void GleamAppBase::FreeAllDerivedImageData() {}

// The caller owns the result: Init puts it straight into a unique_ptr.
BassMusicInterface* GleamAppBase::CreateMusicInterface(WindowHandle window) { return new BassMusicInterface(window); }

// --- Registry settings ---

void GleamAppBase::WriteSettingsToRegistry() {
  // Volumes are stored as whole hundredths: 0.5 becomes 50, and ReadSettingsFromRegistry divides
  // by 100.0 to get 0.5 back.
  bool ok = WriteRegistryInt("MusicVolume", static_cast<int32_t>(impl->musicVolume * 100));
  // The write stands left of "&& ok" so that it is carried out even after an earlier one failed;
  // the other way round, the first failure would skip all the rest.
  ok = WriteRegistryInt("SfxVolume", static_cast<int32_t>(impl->sfxVolume * 100)) && ok;
  // Automatic mutes are not remembered. With muteCount 2 and autoMuteCount 1 a mute of the user's
  // remains and 1 is stored; with 1 and 1 the value is 0.
  ok = WriteRegistryInt("Muted", impl->muteCount > impl->autoMuteCount ? 1 : 0) && ok;
  ok = WriteRegistryInt("PreferredX", preferredX) && ok;
  ok = WriteRegistryInt("PreferredY", preferredY) && ok;
  ok = WriteRegistryInt("CustomCursors", impl->customCursors ? 1 : 0) && ok;
  // Takes back the 1 that ReadSettingsFromRegistry wrote. A 1 found in the store therefore means
  // that a run began and has not yet saved its settings.
  ok = WriteRegistryInt("InProgress", 0) && ok;
  ok = WriteRegistryBool("WaitForVSync", waitForVSync) && ok;
  if (!ok && !registryKey.empty())
    platform::debug_output("Settings could not be written to " +
                           platform::settings_file(RemoveTrailingSlash(registryKey)) + "\n");
}

void GleamAppBase::ReadSettingsFromRegistry() {
  // The text table can replace the key set by the program. This comes first because every read
  // below uses registryKey.
  registryKey = ToNarrowString(GetString("RegistryKey", ToWideString(registryKey)));
  if (registryKey.empty()) return;
  // Shutdown saves only when this is set, so a run that ends before reading its settings does not
  // overwrite the stored ones with defaults.
  impl->settingsRead = true;

  int32_t value = 0;
  // A failed read leaves value alone and the if skips the assignment, so a missing setting keeps
  // the member's present value.
  if (ReadRegistryInt("MusicVolume", value)) impl->musicVolume = value / 100.0;
  if (ReadRegistryInt("SfxVolume", value)) impl->sfxVolume = value / 100.0;
  if (ReadRegistryInt("Muted", value)) impl->muteCount = value;
  if (ReadRegistryInt("PreferredX", value)) preferredX = value;
  if (ReadRegistryInt("PreferredY", value)) preferredY = value;
  if (ReadRegistryInt("CustomCursors", value) && value != 0) EnableCustomCursors(true);
  ReadRegistryBool("WaitForVSync", waitForVSync);

  if (!IsScreenSaverMode()) WriteRegistryInt("InProgress", 1);
}

// --- Dialogs and boxes ---

// Dialogs are widgets; until the widget toolkit makes them there is nothing to make.
Dialog* GleamAppBase::MakeDialog(int /*dialogId*/, bool /*modal*/, const std::u16string& /*header*/,
                                 const std::u16string& /*lines*/, const std::u16string& /*footer*/,
                                 int /*buttonMode*/) {
  return nullptr;
}

void GleamAppBase::PrepareForSystemPopup() {}

void GleamAppBase::RestoreAfterSystemPopup() {}

int GleamAppBase::ShowMessageBoxW(const std::u16string& text, const std::u16string& caption, unsigned type) {
  // Screen saver mode shows no box: the text is passed to AppendErrorLog and the caller gets the
  // answer OK at once.
  if (IsScreenSaverMode()) {
    AppendErrorLog(WideToString(text));
    return platform::kIdOk;
  }
  PrepareForSystemPopup();
  // The box takes UTF-8. Text that cannot be converted becomes an empty string, so the box still
  // appears and still returns an answer.
  int answer = platform::message_box(platform::from_utf16(text, platform::kCodePageUtf8).value_or(""),
                                     platform::from_utf16(caption, platform::kCodePageUtf8).value_or(""), type);
  RestoreAfterSystemPopup();
  return answer;
}

int GleamAppBase::ShowMessageBoxA(const std::string& text, const std::string& caption, unsigned type) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(text);
    return platform::kIdOk;
  }
  PrepareForSystemPopup();
  int answer = platform::message_box(text, caption, type);
  RestoreAfterSystemPopup();
  return answer;
}

void GleamAppBase::ShowFatalErrorW(const std::u16string& text) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(WideToString(text));
    return;
  }
  PrepareForSystemPopup();
  // During shut-down the box is left out, but the two popup hooks are still called as a pair, so
  // whatever the first one changes can be undone by the second.
  if (!IsShuttingDown())
    platform::message_box(
        platform::from_utf16(text, platform::kCodePageUtf8).value_or(""),
        platform::from_utf16(GetString("FATAL_ERROR", u"FATAL ERROR"), platform::kCodePageUtf8).value_or(""),
        platform::kMbIconError);
  RestoreAfterSystemPopup();
}

void GleamAppBase::ShowFatalErrorA(const std::string& text) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(text);
    return;
  }
  PrepareForSystemPopup();
  if (!IsShuttingDown())
    platform::message_box(text, ToNarrowString(GetString("FATAL_ERROR", u"FATAL ERROR")), platform::kMbIconError);
  RestoreAfterSystemPopup();
}

void GleamAppBase::AppendErrorLog(const std::string& /*text*/) {}

Dialog* GleamAppBase::ShowDialog(int /*dialogId*/, bool /*modal*/, const std::u16string& /*header*/,
                                 const std::u16string& /*lines*/, const std::u16string& /*footer*/,
                                 int /*buttonMode*/) {
  return nullptr;
}

Dialog* GleamAppBase::GetDialog(int /*dialogId*/) { return nullptr; }

void GleamAppBase::AddDialogWidget(Dialog* /*dialog*/) {}

void GleamAppBase::AddDialog(int /*dialogId*/, Dialog* /*dialog*/) {}

bool GleamAppBase::RemoveDialogWidget(Dialog* /*dialog*/) { return false; }

bool GleamAppBase::RemoveDialogById(int /*dialogId*/) { return false; }

bool GleamAppBase::RemoveDialog(int /*dialogId*/, bool /*removeWidget*/, bool /*deleteWidget*/) { return false; }

int GleamAppBase::GetDialogCount() { return 0; }

// Turns two dialog buttons into ordinary button ids: for dialog 5, button 1000 becomes 2005 and
// button 1001 becomes 3005, and other buttons are ignored. Dialog ids must stay between 0 and 999
// to be told apart, since dialog 1000 with button 1000 would give 3000, the same as dialog 0 with
// button 1001. The release below uses the same mapping.
void GleamAppBase::OnDialogButtonPress(int dialogId, int buttonId) {
  if (buttonId == 1000)
    OnButtonPress(2000 + dialogId);
  else if (buttonId == 1001)
    OnButtonPress(3000 + dialogId);
}

void GleamAppBase::OnDialogButtonDepress(int dialogId, int buttonId) {
  if (buttonId == 1000)
    OnButtonDepress(2000 + dialogId);
  else if (buttonId == 1001)
    OnButtonDepress(3000 + dialogId);
}

// --- Deferred deletion ---

void GleamAppBase::DeleteLater(Widget* object) { impl->deferred.emplace_back(impl->nestingDepth, object); }

void GleamAppBase::DeleteDeferredObjects() {
  // Whatever an outer step queued stays while a nested loop runs: that step may still use it.
  std::vector<Widget*> due;
  auto& list = impl->deferred;
  for (auto it = list.begin(); it != list.end();) {
    // An object queued at depth 1 stays while a nested loop runs at depth 2, and goes once the
    // depth is 1 or less. One queued at depth 2 is also due at depth 1, because the loop that
    // queued it has ended.
    if (it->first < impl->nestingDepth) {
      ++it;
    } else {
      due.push_back(it->second);
      it = list.erase(it);
    }
  }
  // Deletion waits until the walk is over: a destructor may call DeleteLater, and the growing
  // vector would invalidate the iterator.
  for (Widget* object : due) delete object;
}

// --- URLs, versions, command line (filled in by their own code) ---

void GleamAppBase::OnUrlOpenFailed(const std::string& /*url*/) {}

void GleamAppBase::OnUrlOpened(const std::string& /*url*/) {}

bool GleamAppBase::OpenUrl(const std::string& /*url*/, bool /*shutdownAfter*/) { return false; }

std::string GleamAppBase::GetProductVersion(const std::string& /*filePath*/) { return {}; }

// Init parses only while this flag is unset, so a program may call this earlier itself without
// having the command line handled twice.
void GleamAppBase::ParseCommandLine() { impl->commandLineParsed = true; }

void GleamAppBase::SplitCommandLine(const std::string& /*parameters*/) {}

void GleamAppBase::HandleCommandLineParam(const std::string& /*name*/, const std::string& /*value*/) {}

void GleamAppBase::HandleNotifyMessage(uintptr_t /*wParam*/, intptr_t /*lParam*/) {}

// --- Life cycle ---

void GleamAppBase::HideMainWindow() {
  SetMusicVolume(0);
  impl->hidden = true;
  ApplyCursor();
}

std::string GleamAppBase::BuildSessionInfo() {
  uint32_t seconds = (platform::tick_count_ms() - impl->timeLoaded) / 1000;
  std::string info = "Product: " + productName + "\r\n";
  info += "Version: " + productVersion + "\r\n";
  // For 3725 seconds this prints 01:02:05: 3725 / 3600 is 1, 3725 / 60 % 60 is 2 and 3725 % 60 is
  // 5.
  info += FormatString("Time Loaded: %02d:%02d:%02d", static_cast<int>(seconds / 3600),
                       static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  info += std::string("\r\nFullscreen: ") + (windowedWanted ? "No" : "Yes");
  info += FormatString("\r\nPrimary ThreadId: %X", impl->primaryThreadId);
  info += "\r\n";
  return info;
}

void GleamAppBase::Shutdown() {
  // Another thread may only leave a request, because the steps below join threads and call hooks
  // that belong to the primary thread. Before Init the recorded id is 0 and a call from any thread
  // goes through.
  if (impl->primaryThreadId != 0 && std::this_thread::get_id() != impl->primaryThread) {
    impl->shutdownRequested = true;
    return;
  }
  // The exchange lets one caller through, so hooks and saving are not repeated when the destructor
  // calls again. The flag must be up before the wait below, since the cursor thread runs until it
  // sees it.
  if (impl->shuttingDown.exchange(true)) return;
  // Makes PumpAndUpdateStep return false, which brings back any nested UpdateApp that is still
  // waiting for an update.
  impl->leaveNestedLoops = true;

  OnShuttingDown();

  while (impl->cursorThreadRunning) platform::sleep_ms(10);
  // cursorThreadRunning falls as the last act of the thread, so this join has next to nothing left
  // to wait for.
  if (impl->cursorThread.joinable()) impl->cursorThread.join();

  if (impl->musicInterface) impl->musicInterface->StopAllMusic();

  if (impl->settingsRead) WriteSettingsToRegistry();
}

void GleamAppBase::OnAlreadyRunning() {
  // Programs that allow several copies simply go on with Init.
  if (!singleInstance) return;
  // The running copy collects this signal in HandleInstanceSignals and answers it in
  // HandleNotifyMessage. It has to be sent before the exit that follows.
  if (impl->notifyMessage != 0 && impl->instanceMutex) impl->instanceMutex->signal_owner();
  // The first copy takes over; this one has done what it was started for.
  RestoreDisplayAndExit(0);
}

void GleamAppBase::Start() {
  if (IsShuttingDown()) return;
  StartCursorThread();
  // Without automatic start the program calls StartLoadingThread itself when it is ready; until
  // then WaitForLoadingThread returns at once.
  if (loadingThreadAutoStart) StartLoadingThread();

  impl->startTime = platform::tick_count_ms();
  impl->mainLoopRunning = true;
  impl->lastInputTime = impl->startTime;
  impl->lastTimerTick = impl->startTime;

  RunMainLoop();

  // The loop has ended and no step is active, so objects queued at any depth are due now.
  DeleteDeferredObjects();
  impl->mainLoopRunning = false;
  // The loading thread must be finished before the closing figures and OnBeforeExit, which could
  // otherwise run while resources are still being loaded.
  WaitForLoadingThread();

  double seconds = (platform::tick_count_ms() - impl->startTime) / 1000.0;
  std::string stats = FormatString("Seconds       = %g\r\n", seconds);
  stats += FormatString("Sleep Count   = %d\r\n", impl->sleepCount);
  stats += FormatString("Update Count  = %d\r\n", impl->updateCount.load());
  stats += FormatString("Draw Count    = %d\r\n", impl->drawCount.load());
  stats += FormatString("Draw Time     = %d\r\n", static_cast<int>(impl->totalDrawTime));
  stats += FormatString("Screen Blt    = %d\r\n", static_cast<int>(impl->lastPresentDuration));
  uint32_t busy = impl->totalDrawTime + impl->lastPresentDuration;
  // Times are in milliseconds: 600 frames over 10,000 busy ms give 600 * 1000 / 10000 = 60. The
  // test before it avoids a division by zero when nothing was drawn.
  if (busy > 0) stats += FormatString("Avg FPS       = %d\r\n", static_cast<int>(impl->drawCount * 1000 / busy));
  platform::debug_output(stats);

  OnBeforeExit();
  // Shutdown may have saved already; saving again keeps what changed afterwards, for instance in
  // OnBeforeExit.
  WriteSettingsToRegistry();
}

void GleamAppBase::Init() {
  // Recorded before anything else, because from here on Shutdown tells the primary thread from the
  // others by it.
  impl->primaryThread = std::this_thread::get_id();
  impl->primaryThreadId = platform::current_thread_id();
  if (IsShuttingDown()) return;

  if (!displayLibraryLoaded || !soundLibraryLoaded) {
    std::u16string text = GetString("APP_REQUIRES_DIRECTX",
                                    u"This application requires DirectX to run.  You can get DirectX at "
                                    u"https://www.microsoft.com/directx");
    std::u16string caption = GetString("YOU_NEED_DIRECTX", u"You need DirectX");
    platform::message_box(platform::from_utf16(text, platform::kCodePageUtf8).value_or(""),
                          platform::from_utf16(caption, platform::kCodePageUtf8).value_or(""),
                          platform::kMbOk | platform::kMbIconError);
    RestoreDisplayAndExit(kFatalExitCode);
  }

  // This hook runs ahead of the settings, so an override can still supply the registryKey they are
  // read from.
  OnBeforeInit();
  ReadSettingsFromRegistry();

  if (IsWindowsVistaOrLater()) {
    std::string common = platform::special_folder(platform::kFolderCommonAppData);
    if (!common.empty()) {
      // The folder ends in a slash because the demo's file name is appended to it directly.
      SetCommonAppDataFolder(RemoveTrailingSlash(common) + "/" + companyName + "/" + productName + "/");
      // A name with a drive, a "..\" start or a root of its own is not placed in the folder.
      bool placed =
          demoFileName.size() >= 2 && (demoFileName[1] == ':' || (demoFileName.size() >= 3 && demoFileName[2] == '\\'));
      // Here placed means that the name already carries a location: "C:\a.dmo" has a colon at
      // index 1 and "..\a.dmo" a backslash at index 2, while "/a.dmo" is caught by its first
      // character. A bare "a.dmo" gets the folder in front.
      if (!placed && !demoFileName.empty() && demoFileName[0] != '/')
        demoFileName = GetCommonAppDataFolder() + demoFileName;
    }
  }

  if (!impl->commandLineParsed) ParseCommandLine();
  // Tested after the command line, so a mode switched on there counts. A screen saver then starts
  // even beside a running copy.
  if (IsScreenSaverMode()) singleInstance = false;
  if (!KeepWorkingDirectory(workingFolder)) platform::set_current_folder(workingFolder);

  // Must come before the instance check, since OnAlreadyRunning signals the other copy only when
  // this id is not 0.
  impl->notifyMessage = RegisterWindowMessageId("Notify" + productName);
  impl->instanceMutex = std::make_unique<platform::SingleInstance>(productName + "Mutex");
  // Checked before the window and the sound are made, so a second copy leaves without having shown
  // anything.
  if (impl->instanceMutex->already_running()) OnAlreadyRunning();

  randomSeed = platform::tick_count_ms();
  platform::srand(platform::tick_count_ms());

  OnBeforeCreateWindow();
  // Follows OnBeforeCreateWindow, which may still change width and height. The two rectangles are
  // equal, so mouse positions map one to one at first.
  impl->widgetManager->SetMouseMapping(Rect(0, 0, width, height), Rect(0, 0, width, height));
  CreateMainWindow();

  // Needs the main window, so it follows CreateMainWindow. A sound manager that is already there
  // is kept.
  if (!impl->soundManager) impl->soundManager = std::make_unique<DSoundManager>(impl->mainWindow, false);
  // The volumes were read before any sound object existed. Setting them again passes them on, or
  // passes 0 if the stored settings say muted.
  SetSfxVolume(impl->sfxVolume);
  impl->musicInterface.reset(CreateMusicInterface(impl->invisibleWindow));
  SetMusicVolume(impl->musicVolume);

  if (IsScreenSaverMode()) impl->cursorType = kNoCursorType;

  OnInitCompleted();
  // Set last, so IsInitialised answers true only when OnInitCompleted has returned too.
  impl->initialised = true;
}

// --- Sound and volume ---

void GleamAppBase::PlaySoundAtPan(int soundId, int pan) {
  // Sound is optional: without a manager, or without a free instance for this id, the call
  // silently plays nothing.
  if (!impl->soundManager) return;
  if (SoundInstance* instance = impl->soundManager->GetSoundInstance(soundId)) {
    instance->SetPan(pan);
    instance->Play(false, true);
  }
}

void GleamAppBase::PlaySoundById(int soundId) {
  if (!impl->soundManager) return;
  if (SoundInstance* instance = impl->soundManager->GetSoundInstance(soundId)) instance->Play(false, true);
}

double GleamAppBase::GetMasterVolume() { return impl->soundManager ? impl->soundManager->GetMasterVolume() : 0.0; }

double GleamAppBase::GetMusicVolume() { return impl->musicVolume; }

double GleamAppBase::GetSfxVolume() { return impl->sfxVolume; }

bool GleamAppBase::IsMuted() { return impl->muteCount > 0; }

void GleamAppBase::SetMasterVolume(double volume) {
  if (impl->soundManager) impl->soundManager->SetMasterVolume(volume);
}

void GleamAppBase::SetMusicVolume(double volume) {
  // The wanted volume is kept even while muted and only the device gets 0, so Unmute can bring the
  // old level back.
  impl->musicVolume = volume;
  if (impl->musicInterface) impl->musicInterface->SetVolume(IsMuted() ? 0.0 : volume);
}

void GleamAppBase::SetSfxVolume(double volume) {
  impl->sfxVolume = volume;
  if (impl->soundManager) impl->soundManager->SetVolume(IsMuted() ? 0.0 : volume);
}

// Mutes are counted, so two calls need two Unmute calls before sound returns. Passing the stored
// volumes to the setters changes no level; it makes them test IsMuted again and send 0 or the real
// value.
void GleamAppBase::Mute(bool automatic) {
  ++impl->muteCount;
  if (automatic) ++impl->autoMuteCount;
  SetMusicVolume(impl->musicVolume);
  SetSfxVolume(impl->sfxVolume);
}

// A call must pass the same automatic value as the Mute it undoes, because WriteSettingsToRegistry
// compares the two counters. With nothing muted the counters stay at their values.
void GleamAppBase::Unmute(bool automatic) {
  if (impl->muteCount > 0) {
    --impl->muteCount;
    if (automatic) --impl->autoMuteCount;
  }
  SetMusicVolume(impl->musicVolume);
  SetSfxVolume(impl->sfxVolume);
}

// --- Images ---

double GleamAppBase::GetLoadingProgress() {
  if (impl->loadingCompletionHandled) return 1.0;
  // Also keeps the division below from meeting a task count of 0. With 30 of 120 tasks done the
  // result is 0.25, and more tasks done than announced are capped at 1.0.
  if (!impl->loadingThreadStarted || impl->loadingTaskCount == 0) return 0.0;
  double progress = static_cast<double>(impl->loadingTasksDone) / impl->loadingTaskCount;
  return progress > 1.0 ? 1.0 : progress;
}

MemoryImage* GleamAppBase::LoadImageFromFile(const std::string& path, bool analyse) {
  if (MemoryImage* linked = GetImageLinkCache().GetLinkedImage(path, analyse)) return linked;
  // Decoding image files belongs to the codecs of the media layer; without them a file that no
  // link covers gives no image.
  return nullptr;
}

// Keeps one record for each pair of path and variant, compared without regard to ASCII case. The
// first caller enters the record and loads the image with no lock held; callers who come later
// wait until it is finished and share it. The variant takes part in the key but is not given to
// the loader.
SharedImageHandle GleamAppBase::GetImageByPath(const std::string& path, const std::string& variant, bool* created) {
  std::pair<std::string, std::string> key(UpperCase(path), UpperCase(variant));
  SharedImageHandle handle;
  SharedImage* record = nullptr;
  bool enteredNow = false;
  {
    DisplayLockGuard lock(impl->displayLock);
    auto [it, added] = impl->sharedImages.try_emplace(key);
    // The pointer is used after the lock is released, so sharedImages has to keep its records in
    // place while other entries come and go.
    record = &it->second;
    enteredNow = added;
    // Taken while the lock is held, so that ReleaseUnusedSharedImages cannot find the record
    // unused and erase it before the handle counts.
    handle.Assign(record);
    if (added) {
      std::lock_guard loading(impl->loadingMutex);
      // Marked as loading before the display lock is released. Otherwise a second thread could
      // find the record, see no loader and return with the image still null. Where both locks are
      // held, the display lock is taken first.
      impl->loadingRecords[record] = std::this_thread::get_id();
    }
  }
  if (created != nullptr) *created = enteredNow;

  if (!enteredNow) {
    std::unique_lock loading(impl->loadingMutex);
    impl->loadingDone.wait(loading, [&] {
      auto it = impl->loadingRecords.find(record);
      // A loader that asks for its own path again gets the record as it stands.
      return it == impl->loadingRecords.end() || it->second == std::this_thread::get_id();
    });
    return handle;
  }

  MemoryImage* image = nullptr;
  // Runs after success and after an exception alike. The image is stored first and the loading
  // mark removed next, so a waiter that wakes up sees the final pointer. After a failure that
  // pointer is null, and without this step the waiters would sleep for ever.
  auto finish = [&] {
    {
      DisplayLockGuard lock(impl->displayLock);
      record->image = image;
    }
    {
      std::lock_guard loading(impl->loadingMutex);
      impl->loadingRecords.erase(record);
    }
    impl->loadingDone.notify_all();
  };
  try {
    // A path that begins with '!' names no file: it gives a fresh DDImage, shared under that name.
    // Without a display device yet, the image is bound to none.
    if (!path.empty() && path[0] == '!')
      image = new DDImage(impl->displayDevice.get());
    else
      image = LoadImageFromFile(path, false);
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return handle;
}

void GleamAppBase::SwitchScreenMode(bool /*windowed*/, bool /*use3D*/, bool /*force*/) {}

void GleamAppBase::SetWindowed(bool /*windowed*/) {}

void GleamAppBase::ReapplyScreenMode() {}

void GleamAppBase::SetVideoMemoryDrawing(bool /*on*/) {}

// --- Window-level reactions ---

bool GleamAppBase::IsReservedAltKey(int character) {
  // Folds capitals first, so Alt+R is recognised with and without Shift; Enter is the other
  // reserved key.
  int c = (character >= 'A' && character <= 'Z') ? character - 'A' + 'a' : character;
  return c == '\r' || c == 'r';
}

bool GleamAppBase::HandleDeveloperKey(int /*virtualKey*/) { return false; }

bool GleamAppBase::DrawFrame() { return false; }

void GleamAppBase::PresentFrame(const Rect* /*updateRect*/) {}

// --- Main loop ---

void GleamAppBase::RunMainLoop() {
  while (!IsShuttingDown()) {
    // A request to leave nested loops makes UpdateApp return false, but it must not end this outer
    // loop. It is cleared before each pass, and shutting down alone stops the program.
    impl->leaveNestedLoops = false;
    UpdateApp();
  }
}

// Repeats steps until one of them has run an update and then returns true; false means that the
// loops were told to leave.
bool GleamAppBase::UpdateApp() {
  for (;;) {
    bool updated = false;
    if (!PumpAndUpdateStep(&updated)) return false;
    if (updated) return true;
  }
}

// Does one small piece of work per call. In pacing state 0 it handles signals and moves to state
// 1; later calls pace frames, or obey frameStepMode, until state 3 leads back to 0. A false return
// means leave the loop, not that nothing was updated.
bool GleamAppBase::PumpAndUpdateStep(bool* updated) {
  if (updated != nullptr) *updated = false;
  if (impl->leaveNestedLoops) return false;
  if (impl->pacingState == 3) impl->pacingState = 0;
  // DeleteLater tags objects with this depth. A loop started from inside a step runs one level
  // deeper, which is how DeleteDeferredObjects spares what the outer step queued.
  ++impl->nestingDepth;
  if (impl->pacingState == 0) {
    // The window messages are pumped and the queued ones handled here, one per step; with none
    // waiting the step goes on to pacing.
    HandleInstanceSignals();
    impl->pacingState = 1;
  } else if (impl->frameStepMode == 0) {
    // PaceFrame may decide that no update is due yet, so the counter, not its return value, tells
    // whether one ran.
    int before = impl->updateCount;
    PaceFrame(false);
    if (updated != nullptr) *updated = impl->updateCount != before;
  } else if (impl->frameStepMode == 2) {
    // Mode 2 holds the program still: it sleeps for one frame, then state 3 sends the next call
    // back to the signals, so a halted program still reacts to them.
    platform::sleep_ms(static_cast<uint32_t>(frameTime));
    impl->pacingState = 3;
  } else {
    // Any other mode runs exactly one update and one draw. Switching to mode 2 beforehand halts
    // the program again right after this frame.
    impl->frameStepMode = 2;
    RunUpdate();
    UpdateFraction(1.0f);
    DrawFrame();
  }
  --impl->nestingDepth;
  return true;
}

bool GleamAppBase::AllowRestoreFromIcon() { return !impl->disabled; }

// --- Plain members ---

void GleamAppBase::StartCursorThread() {
  // The flag goes up before the thread exists, so a second call returns at once and Shutdown knows
  // that there is a thread to wait for.
  if (impl->cursorThreadRunning.exchange(true)) return;
  platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
  impl->cursorThread = std::thread([this] {
    platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
    // The mouse position goes to the display device's software cursor here, every 10 ms.
    while (!impl->shuttingDown) platform::sleep_ms(10);
    impl->cursorThreadRunning = false;
  });
}

void GleamAppBase::StartLoadingThread() {
  if (impl->loadingThreadStarted) return;
  impl->mainThreadYielding = true;
  platform::set_current_thread_priority(platform::ThreadPriority::AboveNormal);
  // Set before the thread starts, so that WaitForLoadingThread cannot slip past while it is being
  // created. An exception that leaves LoadingThreadWork would terminate the program, as in any
  // std::thread.
  impl->loadingThreadStarted = true;
  impl->loadingThread = std::thread([this] {
    LoadingThreadWork();
    platform::debug_output(
        FormatString("Resource Loading Time: %d\r\n", static_cast<int>(platform::tick_count_ms() - impl->timeLoaded)));
    // Must stay the last step: once it is set, RunUpdate may call OnLoadingThreadCompleted on the
    // updating thread.
    impl->loadingThreadFinished = true;
  });
}

void GleamAppBase::WaitForLoadingThread() {
  while (impl->loadingThreadStarted && !impl->loadingThreadFinished) platform::sleep_ms(20);
}

bool GleamAppBase::IsLoadingThreadFinished() const { return impl->loadingThreadFinished; }

bool GleamAppBase::IsLoadingCompletionHandled() const { return impl->loadingCompletionHandled; }

void GleamAppBase::HandleLoadingCompletion() {
  // Set before the hook is called, so updates that run in a nested loop inside the hook do not
  // handle the completion a second time.
  impl->loadingCompletionHandled = true;
  // Undoes the raised priority that StartCursorThread and StartLoadingThread gave to the thread
  // that called them.
  platform::set_current_thread_priority(platform::ThreadPriority::Normal);
  impl->mainThreadYielding = false;
  OnLoadingThreadCompleted();
}

uint32_t GleamAppBase::GetNotifyMessage() const { return impl->notifyMessage; }

void GleamAppBase::HandleInstanceSignals() {
  if (!impl->instanceMutex) return;
  // The number is taken once, before the loop: three waiting signals give three calls, and one
  // that arrives meanwhile is left for a later step.
  for (int n = impl->instanceMutex->take_signals(); n > 0; --n) HandleNotifyMessage(0, 0);
}

int GleamAppBase::GetUpdateCount() const { return impl->updateCount; }

int GleamAppBase::GetUpdateNestingDepth() const { return impl->nestingDepth; }

bool GleamAppBase::IsInitialised() const { return impl->initialised; }

bool GleamAppBase::IsShuttingDown() const { return impl->shuttingDown; }

bool GleamAppBase::IsShutdownRequested() const { return impl->shutdownRequested; }

bool GleamAppBase::IsMainLoopRunning() const { return impl->mainLoopRunning; }

bool GleamAppBase::IsScreenSaverMode() const { return screenSaverMode; }

// std::exit does not unwind the stack, so an application object held in a local variable is not
// destroyed, and this call does not go through Shutdown.
void GleamAppBase::RestoreDisplayAndExit(int code) { std::exit(code); }

uint32_t GleamAppBase::GetPrimaryThreadId() const { return impl->primaryThreadId; }

std::u16string GleamAppBase::GetString(const std::string& key, const std::u16string& defaultText) const {
  auto it = impl->strings.find(key);
  // A missing key returns the caller's text without storing it, so a later SetString still takes
  // effect.
  return it != impl->strings.end() ? it->second : defaultText;
}

void GleamAppBase::SetString(const std::string& key, const std::u16string& text) { impl->strings[key] = text; }

// --- Registry ---

namespace {

// The value name "Sub\Name" names the value Name of the sub key Sub.
void SplitValueName(const std::string& name, std::string& subKey, std::string& valueName) {
  // Splits at the last backslash: "A\B\C" gives the sub key "A\B" and the name "C". Without a
  // backslash the sub key is empty and the value lies directly under registryKey.
  size_t slash = name.rfind('\\');
  if (slash == std::string::npos) {
    subKey.clear();
    valueName = name;
  } else {
    subKey = name.substr(0, slash);
    valueName = name.substr(slash + 1);
  }
}

}  // namespace

bool GleamAppBase::WriteRegistryValue(const std::string& name, uint32_t type, const void* data, uint32_t size) {
  if (registryKey.empty()) return false;
  std::string subKey, valueName;
  SplitValueName(name, subKey, valueName);
  // The bytes are copied by length, so zero bytes inside the data survive; data must point to at
  // least size readable bytes.
  platform::SettingValue value{type, std::string(static_cast<const char*>(data), size)};
  return platform::write_setting(RemoveTrailingSlash(registryKey), subKey, valueName, value);
}

bool GleamAppBase::WriteRegistryString(const std::string& name, const std::string& text) {
  // The terminating zero is stored too, as registry strings have it: "abc" takes 4 bytes.
  return WriteRegistryValue(name, kRegString, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

bool GleamAppBase::WriteRegistryInt(const std::string& name, int32_t value) {
  uint8_t bytes[4];
  // Writes the lowest byte first whatever the machine's own order: 258 becomes 02 01 00 00. The
  // cast to unsigned makes the shifts well defined for negative values.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  return WriteRegistryValue(name, kRegDword, bytes, 4);
}

bool GleamAppBase::WriteRegistryBool(const std::string& name, bool value) {
  return WriteRegistryInt(name, value ? 1 : 0);
}

bool GleamAppBase::ReadRegistryValue(const std::string& name, uint32_t& type, void* data, uint32_t& size,
                                     RegistryRoot root) {
  if (registryKey.empty()) return false;
  // Only the user's own settings exist here; nothing is kept for the whole machine.
  if (root != RegistryRoot::CurrentUser) return false;
  std::string subKey, valueName;
  SplitValueName(name, subKey, valueName);
  auto value = platform::read_setting(RemoveTrailingSlash(registryKey), subKey, valueName);
  if (!value) return false;
  // size goes in as the room in data and comes out as the length of the stored value. With room
  // for 4 and a value of 10 bytes the call returns false, size is 10, and the buffer is untouched.
  uint32_t capacity = size;
  type = value->type;
  size = static_cast<uint32_t>(value->data.size());
  if (size > capacity || (size > 0 && data == nullptr)) return false;
  if (size > 0) std::memcpy(data, value->data.data(), size);
  return true;
}

bool GleamAppBase::ReadRegistryInt(const std::string& name, int32_t& value) {
  uint32_t type = 0;
  uint8_t bytes[4] = {};
  uint32_t size = sizeof bytes;
  // Anything but a four-byte number is refused, and value keeps what it held, so callers can
  // preset a default.
  if (!ReadRegistryValue(name, type, bytes, size) || type != kRegDword || size != 4) return false;
  uint32_t n = 0;
  // Starts with the highest byte, the reverse of WriteRegistryInt: 02 01 00 00 gives 258 again.
  for (int i = 3; i >= 0; --i) n = n << 8 | bytes[i];
  value = static_cast<int32_t>(n);
  return true;
}

bool GleamAppBase::ReadRegistryBool(const std::string& name, bool& value) {
  int32_t n = 0;
  if (!ReadRegistryInt(name, n)) return false;
  // Every number except 0 counts as true. On failure value is left alone, which lets waitForVSync
  // keep its default.
  value = n != 0;
  return true;
}

void GleamAppBase::EraseRegistryValue(const std::u16string& name) {
  if (registryKey.empty()) return;
  std::string subKey, valueName;
  SplitValueName(ToNarrowString(name), subKey, valueName);
  platform::erase_setting(RemoveTrailingSlash(registryKey), subKey, valueName);
}

// --- Cursors ---

void GleamAppBase::EnableCustomCursors(bool enabled) {
  impl->customCursors = enabled;
  ApplyCursor();
}

bool GleamAppBase::AreCustomCursorsEnabled() const { return impl->customCursors; }

void GleamAppBase::SetCursorType(int type) {
  impl->cursorType = type;
  ApplyCursor();
}

int GleamAppBase::GetCursorType() const { return impl->cursorType; }

// --- Image set ---

void GleamAppBase::RegisterMemoryImage(MemoryImage* image) {
  DisplayLockGuard lock(impl->displayLock);
  impl->images.insert(image);
}

void GleamAppBase::UnregisterMemoryImage(MemoryImage* image) {
  DisplayLockGuard lock(impl->displayLock);
  impl->images.erase(image);
  // Done under the same lock as the removal, so the set and the device's textures change together
  // for other threads that take the lock.
  DropImageTexture(image);
}

void GleamAppBase::DropImageTexture(MemoryImage* image) {
  // Images can exist before the display device is made and after it is gone; then there is no
  // texture to drop.
  if (impl->displayDevice) impl->displayDevice->DropTexture(image);
}

size_t GleamAppBase::GetMemoryImageCount() const {
  DisplayLockGuard lock(impl->displayLock);
  return impl->images.size();
}

bool GleamAppBase::IsMemoryImageRegistered(const MemoryImage* image) const {
  DisplayLockGuard lock(impl->displayLock);
  // Looks up the address without following it, so the answer is also valid for a pointer whose
  // image has been destroyed.
  return impl->images.count(image) != 0;
}

bool GleamAppBase::Is3DAccelerated() const { return impl->displayDevice && impl->displayDevice->use3D; }

void GleamAppBase::ForgetCachedImage(Image* atlas) { GetImageLinkCache().ReleaseAtlasImage(atlas); }

void GleamAppBase::SetSharedImagesReleased() { impl->sharedImagesReleased = true; }

bool GleamAppBase::AreSharedImagesReleased() const { return impl->sharedImagesReleased; }

void GleamAppBase::ReleaseUnusedSharedImages() {
  // With nothing released, an update pays for one flag and no walk. The flag is cleared before the
  // walk, so a release that happens during it is picked up by the next update.
  if (!impl->sharedImagesReleased.exchange(false)) return;
  DisplayLockGuard lock(impl->displayLock);
  for (auto it = impl->sharedImages.begin(); it != impl->sharedImages.end();) {
    if (it->second.useCount == 0) {
      // Deleting a DDImage calls RemoveDDImage, which enters the display lock again on this
      // thread, so the lock has to be re-entrant.
      delete it->second.image;
      it = impl->sharedImages.erase(it);
    } else {
      ++it;
    }
  }
}

size_t GleamAppBase::GetSharedImageCount() const {
  DisplayLockGuard lock(impl->displayLock);
  return impl->sharedImages.size();
}

int GleamAppBase::GetSharedImageUseCount(const std::string& path, const std::string& variant) const {
  DisplayLockGuard lock(impl->displayLock);
  auto it = impl->sharedImages.find({UpperCase(path), UpperCase(variant)});
  // -1 means that there is no record, while 0 means that one exists, unused, until the next
  // clean-up.
  return it == impl->sharedImages.end() ? -1 : it->second.useCount.load();
}

CriticalSection& GleamAppBase::GetDisplayLock() { return impl->displayLock; }

DDInterface* GleamAppBase::GetDisplayDevice() const { return impl->displayDevice.get(); }

WidgetManager* GleamAppBase::GetWidgetManager() const { return impl->widgetManager.get(); }

ResourceManager* GleamAppBase::GetResourceManager() const { return impl->resourceManager.get(); }

DSoundManager* GleamAppBase::GetSoundManager() const { return impl->soundManager.get(); }

BassMusicInterface* GleamAppBase::GetMusicInterface() const { return impl->musicInterface.get(); }

WindowHandle GleamAppBase::GetMainWindow() const { return impl->mainWindow; }

WindowHandle GleamAppBase::GetInvisibleWindow() const { return impl->invisibleWindow; }

// Takes ownership and destroys the device held before. Images bound to that one must be gone
// first, because a DDImage calls its device from its destructor.
void GleamAppBase::SetDisplayDevice(std::unique_ptr<DDInterface> device) { impl->displayDevice = std::move(device); }

void GleamAppBase::SetMainWindow(WindowHandle window) { impl->mainWindow = window; }

void GleamAppBase::SetResourceManager(std::unique_ptr<ResourceManager> manager) {
  impl->resourceManager = std::move(manager);
}

// --- Per-user folder ---

void SetAppDataFolder(const std::string& subFolder) {
  std::lock_guard lock(AppDataMutex());
  // A folder computed for another sub-folder no longer answers.
  if (AppDataSubFolder() != subFolder) AppDataFolderCache().clear();
  AppDataSubFolder() = subFolder;
}

std::string GetAppDataFolder() {
  std::lock_guard lock(AppDataMutex());
  std::string& cache = AppDataFolderCache();
  // A folder found once is returned from the cache. An empty result is not remembered as final, so
  // a call made before the application or the sub-folder is set does not spoil later ones.
  if (!cache.empty() || gApp == nullptr) return cache;
  std::string system = platform::special_folder(platform::kFolderAppData);
  if (system.empty() || AppDataSubFolder().empty()) return cache;
  // A copy, so the stored sub-folder keeps its backslashes and SetAppDataFolder still recognises
  // the same name.
  std::string sub = AppDataSubFolder();
  for (char& c : sub)
    if (c == '\\') c = '/';
  // No separator is added, so the sub-folder must bring its own leading slash: "/data/" and
  // "\Games\One" give "/data/Games/One".
  cache = RemoveTrailingSlash(system) + sub;
  return cache;
}

}  // namespace Gleam
