#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "framework/media/BassMusicInterface.h"
#include "framework/common/Common.h"
#include "framework/common/CriticalSection.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/PakInterface.h"
#include "framework/media/ImageLib.h"
#include "framework/media/ImageLinkCache.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ResourceManager.h"
#include "framework/media/SysFont.h"
#include "framework/graphics/SharedImageHandle.h"
#include "framework/raster16/SpanWalkers16.h"
#include "framework/surface/SurfaceSoftware.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/Debug.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/Text.h"
#include "platform/ThreadInfo.h"
#include "platform/Window.h"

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
  auto [it, added] = ids.try_emplace(name, static_cast<uint32_t>(0xC000 + ids.size()));
  (void)added;
  return it->second;
}

std::string UpperCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

class DisplayLockGuard {
 public:
  explicit DisplayLockGuard(CriticalSection& lock) : held(lock) { held.Enter(); }
  ~DisplayLockGuard() { held.Leave(); }
  DisplayLockGuard(const DisplayLockGuard&) = delete;
  DisplayLockGuard& operator=(const DisplayLockGuard&) = delete;

 private:
  CriticalSection& held;
};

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
  gApp = this;
  SetGraphicsHost(this);
  SetWidgetHost(this);
  SetMediaHost(this);
  // Without 3D the surface images fill, line and blit straight into their surfaces.
  InstallSurfaceSoftware();
  impl = std::make_unique<Impl>();
  // The standard widgets and dialogs take system fonts of this application.
  impl->previousFontMaker = SetSystemFontMaker([this](const SystemFontRequest& request) -> std::unique_ptr<Font> {
    return std::make_unique<SysFont>(this, request.face, request.pointSize, request.charSet, request.bold,
                                     request.italic, request.underline);
  });

  std::string programFile = platform::executable_path();
  productVersion = GetProductVersion(programFile);
  workingFolder = GetFileDir(programFile);

  impl->timeLoaded = platform::tick_count_ms();
  impl->lastDrawTime = impl->timeLoaded;
  impl->nextDrawTime = impl->timeLoaded;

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
  ImageLib::LoadJ2kCodec();

  gCrashApp = this;
}

GleamAppBase::~GleamAppBase() {
  Shutdown();
  // The cursor thread reaches into the display device; it ends before anything goes.
  ReleaseCursorThread();

  if (impl->changed3D) {
    // The read answers nothing that matters, but a demo records and replays it like any other.
    bool stored = false;
    ReadRegistryBool("Is3D", stored);
    WriteRegistryBool("Is3D", Is3DAccelerated());
  }
  // Last of the records: the registry answers above belong to the recording.
  SaveDemoRecording();

  DeleteAllDialogs();
  DestroyAppWindow(GetInvisibleWindow());

  impl->widgetManager.reset();
  impl->resourceManager.reset();

  // Its images live on the display device and in the image set: they go while both still exist.
  impl->overlays.reset();

  {
    DisplayLockGuard lock(impl->displayLock);
    for (auto it = impl->sharedImages.begin(); it != impl->sharedImages.end();) {
      delete it->second.image;
      it = impl->sharedImages.erase(it);
    }
  }

  impl->displayDevice.reset();
  impl->musicInterface.reset();
  impl->soundManager.reset();

  // Only now: the display device presented into it until it was deleted.
  DestroyAppWindow(GetMainWindow());

  WaitForLoadingThread();
  DestroyAppCursors();
  // A shut-down asked for from another thread only raised its flag; nothing runs after this.
  impl->shuttingDown = true;
  if (impl->loadingThread.joinable()) impl->loadingThread.join();

  // Deletions still queued when no loop ran any more have nobody left to run them.
  std::vector<std::pair<int, Widget*>> left;
  left.swap(impl->deferred);
  for (auto& entry : left) delete entry.second;

  gApp = nullptr;
  if (GetGraphicsHost() == this) SetGraphicsHost(nullptr);
  if (GetWidgetHost() == this) SetWidgetHost(nullptr);
  if (GetMediaHost() == this) SetMediaHost(nullptr);
  SetSystemFontMaker(std::move(impl->previousFontMaker));
  // A crash after the application is gone must not report through a freed object.
  if (gCrashApp == this) gCrashApp = nullptr;
  impl->instanceMutex.reset();
}

// --- Virtual defaults that the pacing, window, display and cursor code fill in ---

BassMusicInterface* GleamAppBase::CreateMusicInterface(WindowHandle window) { return new BassMusicInterface(window); }

// --- Registry settings ---

void GleamAppBase::WriteSettingsToRegistry() {
  // Rounded: most fractions are not exact in binary, and 0.29 x 100 cut off would be 28.
  // One write of the file for all of them, none when it holds them already (the second call of
  // a normal end).
  const bool ok = WriteRegistryInts({
      {"MusicVolume", static_cast<int32_t>(std::lround(impl->musicVolume * 100))},
      {"SfxVolume", static_cast<int32_t>(std::lround(impl->sfxVolume * 100))},
      {"Muted", impl->muteCount > impl->autoMuteCount ? 1 : 0},
      {"PreferredX", preferredX},
      {"PreferredY", preferredY},
      {"CustomCursors", impl->customCursors ? 1 : 0},
      {"InProgress", 0},
      {"WaitForVSync", waitForVSync ? 1 : 0},
  });
  if (!ok && !registryKey.empty())
    platform::debug_output("Settings could not be written to " +
                           platform::settings_file(RemoveTrailingSlash(registryKey)) + "\n");
}

void GleamAppBase::ReadSettingsFromRegistry() {
  registryKey = ToNarrowString(GetString("RegistryKey", ToWideString(registryKey)));
  if (registryKey.empty()) return;
  impl->settingsRead = true;

  int32_t value = 0;
  if (ReadRegistryInt("MusicVolume", value)) impl->musicVolume = value / 100.0;
  if (ReadRegistryInt("SfxVolume", value)) impl->sfxVolume = value / 100.0;
  // Written as 0 or 1; anything else is a damaged or hand-edited value, and a huge count would
  // never unmute.
  if (ReadRegistryInt("Muted", value)) impl->muteCount = value > 0 ? 1 : 0;
  if (ReadRegistryInt("PreferredX", value)) preferredX = value;
  if (ReadRegistryInt("PreferredY", value)) preferredY = value;
  if (ReadRegistryInt("CustomCursors", value) && value != 0) EnableCustomCursors(true);
  ReadRegistryBool("WaitForVSync", waitForVSync);

  if (!IsScreenSaverMode()) WriteRegistryInt("InProgress", 1);
}

// --- Deferred deletion ---

void GleamAppBase::DeleteLater(Widget* object) { impl->deferred.emplace_back(impl->nestingDepth, object); }

void GleamAppBase::DeleteDeferredObjects() {
  // Whatever an outer step queued stays while a nested loop runs: that step may still use it.
  std::vector<Widget*> due;
  auto& list = impl->deferred;
  for (auto it = list.begin(); it != list.end();) {
    if (it->first < impl->nestingDepth) {
      ++it;
    } else {
      due.push_back(it->second);
      it = list.erase(it);
    }
  }
  for (Widget* object : due) delete object;
}

// --- Life cycle ---

void GleamAppBase::HideMainWindow() {
  // Hidden silences the music when the volume is applied; the user's volume stays what it was,
  // so the settings written at the end keep it.
  impl->hidden = true;
  SetMusicVolume(impl->musicVolume);
  if (impl->mainWindow != kNoWindow) platform::show_window(impl->mainWindow, platform::SW_HIDE);
  ApplyCursor();
}

std::string GleamAppBase::BuildSessionInfo() {
  uint32_t seconds = (platform::tick_count_ms() - impl->timeLoaded) / 1000;
  std::string info = "Product: " + productName + "\r\n";
  info += "Version: " + productVersion + "\r\n";
  info += FormatString("Time Loaded: %02d:%02d:%02d", static_cast<int>(seconds / 3600),
                       static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  info += std::string("\r\nFullscreen: ") + (windowedWanted ? "No" : "Yes");
  info += FormatString("\r\nPrimary ThreadId: %X", impl->primaryThreadId);
  info += "\r\n";
  return info;
}

void GleamAppBase::Shutdown() {
  if (impl->primaryThreadId != 0 && std::this_thread::get_id() != impl->primaryThread) {
    impl->shutdownRequested = true;
    return;
  }
  if (impl->shuttingDown.exchange(true)) return;
  impl->leaveNestedLoops = true;

  OnShuttingDown();

  WaitForCursorThread(kCursorThreadStopLimitMs);

  if (impl->musicInterface) impl->musicInterface->StopAllMusic();

  if (!impl->windowedNow && impl->displayDevice && impl->displayDevice->directDraw != nullptr)
    impl->displayDevice->directDraw->RestoreDisplayMode();
  // The window lingers until the destructor; it must not sit there frozen meanwhile.
  if (impl->mainWindow != kNoWindow) platform::show_window(impl->mainWindow, platform::SW_HIDE);

  if (impl->settingsRead) WriteSettingsToRegistry();
  ImageLib::FreeJ2kCodec();
}

void GleamAppBase::OnAlreadyRunning() {
  if (!singleInstance) return;
  if (impl->notifyMessage != 0 && impl->instanceMutex) impl->instanceMutex->signal_owner();
  // A start that ends without a word looks like a program that does not work, and a copy the user
  // cannot see (a window on another desktop, a box left behind) would stay a mystery: the box
  // names the copy that runs.
  const int owner = impl->instanceMutex ? impl->instanceMutex->owner_process() : 0;
  const std::string name = productName.empty() ? std::string("The program") : productName;
  std::string text = name + " is already running";
  if (owner > 0) text += FormatString(" as process %d", owner);
  text += ". Switch to its window, or close it before starting " + name + " again.";
  ShowMessageBoxA(text, name, platform::kMbOk | platform::kMbIconInformation);
  // The first copy takes over; this one has done what it was started for.
  RestoreDisplayAndExit(0);
}

void GleamAppBase::Start() {
  if (IsShuttingDown()) return;
  StartCursorThread();
  if (loadingThreadAutoStart) StartLoadingThread();

  // The window was made hidden, so that nothing half set up was ever seen.
  if (impl->mainWindow != kNoWindow) {
    platform::show_window(impl->mainWindow, platform::SW_SHOW);
    platform::set_foreground_window(impl->mainWindow);
  }

  impl->startTime = platform::tick_count_ms();
  impl->mainLoopRunning = true;
  impl->lastInputTime = impl->startTime;
  impl->lastTimerTick = impl->startTime;

  RunMainLoop();

  DeleteDeferredObjects();
  impl->mainLoopRunning = false;
  WaitForLoadingThread();

  double seconds = (platform::tick_count_ms() - impl->startTime) / 1000.0;
  std::string stats = FormatString("Seconds       = %g\r\n", seconds);
  stats += FormatString("Sleep Count   = %d\r\n", impl->sleepCount);
  stats += FormatString("Update Count  = %d\r\n", impl->updateCount.load());
  stats += FormatString("Draw Count    = %d\r\n", impl->drawCount.load());
  stats += FormatString("Draw Time     = %d\r\n", static_cast<int>(impl->totalDrawTime));
  stats += FormatString("Screen Blt    = %d\r\n", static_cast<int>(impl->lastPresentDuration));
  uint32_t busy = impl->totalDrawTime + impl->lastPresentDuration;
  if (busy > 0) stats += FormatString("Avg FPS       = %d\r\n", static_cast<int>(impl->drawCount * 1000 / busy));
  platform::debug_trace(stats);

  OnBeforeExit();
  WriteSettingsToRegistry();
}

void GleamAppBase::Init() {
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

  OnBeforeInit();
  // Software triangles (rotated and matrix-drawn images without 3D) need the walker table.
  InstallSoftwareTriangles();

  if (IsWindowsVistaOrLater()) {
    std::string common = platform::special_folder(platform::kFolderCommonAppData);
    if (!common.empty()) {
      SetCommonAppDataFolder(RemoveTrailingSlash(common) + "/" + companyName + "/" + productName + "/");
      // A name with a drive, a "..\" start or a root of its own is not placed in the folder.
      bool placed =
          demoFileName.size() >= 2 && (demoFileName[1] == ':' || (demoFileName.size() >= 3 && demoFileName[2] == '\\'));
      if (!placed && !demoFileName.empty() && demoFileName[0] != '/')
        demoFileName = GetCommonAppDataFolder() + demoFileName;
    }
  }

  if (!impl->commandLineParsed) ParseCommandLine();
  if (IsScreenSaverMode()) singleInstance = false;
  if (!KeepWorkingDirectory(workingFolder)) platform::set_current_folder(workingFolder);
  // The archive beside the program serves every data file it holds; without one, files come
  // from the disk.
  if (gPakInterface != nullptr) gPakInterface->AddPakFile("main.pak");

  impl->notifyMessage = RegisterWindowMessageId("Notify" + productName);
  impl->instanceMutex = std::make_unique<platform::SingleInstance>(productName + "Mutex", GetAppDataFolder());
  if (impl->instanceMutex->already_running()) OnAlreadyRunning();

  randomSeed = platform::tick_count_ms();
  if (IsDemoPlaying()) {
    std::string error;
    if (!LoadDemoRecording(error)) {
      impl->demoPlaying = false;
      ShowFatalErrorA(error);
      // A demo that cannot be played is a failed start, not a run that ended well.
      RestoreDisplayAndExit(kFatalExitCode);
    }
  }
  // A played demo brings the seed of its recording, so that the game draws the same numbers.
  platform::srand(randomSeed);
  // Only once the command line is known: a recording keeps the answers of the settings store, and
  // a played demo answers from them without reading or writing the store of the machine it plays on.
  ReadSettingsFromRegistry();

  // The music interface is bound to the invisible window, so it must exist before the sound.
  RegisterWindowClasses();
  CreateAppCursors();

  OnBeforeCreateWindow();
  if (impl->beforeFirstMainWindow && !impl->ranBeforeFirstMainWindow) {
    impl->ranBeforeFirstMainWindow = true;
    impl->beforeFirstMainWindow();
  }
  impl->widgetManager->SetMouseMapping(Rect(0, 0, width, height), Rect(0, 0, width, height));
  CreateMainWindow();
  // The display records the recording wrote as its window was made: the window mode is kept for
  // the next display set-up, the refresh rate paces the updates.
  while (IsDemoPlaying() && TakeDemoRecord(DemoLongRecord::DisplaySettings)) ReplayDemoRecord();

  if (!impl->soundManager) impl->soundManager = std::make_unique<DSoundManager>(impl->mainWindow, false);
  SetSfxVolume(impl->sfxVolume);
  impl->musicInterface.reset(CreateMusicInterface(impl->invisibleWindow));
  SetMusicVolume(impl->musicVolume);

  if (IsScreenSaverMode()) impl->cursorType = kNoCursorType;

  OnInitCompleted();
  impl->initialised = true;
}

// --- Images ---

double GleamAppBase::GetLoadingProgress() {
  if (impl->loadingCompletionHandled) return 1.0;
  if (!impl->loadingThreadStarted || impl->loadingTaskCount == 0) return 0.0;
  double progress = static_cast<double>(impl->loadingTasksDone) / impl->loadingTaskCount;
  return progress > 1.0 ? 1.0 : progress;
}

MemoryImage* GleamAppBase::LoadImageFromFile(const std::string& path, bool analyse) {
  if (MemoryImage* linked = GetImageLinkCache().GetLinkedImage(path, analyse)) return linked;
  std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageFile(path, true));
  if (!decoded) return nullptr;
  auto* image = new DDImage(impl->displayDevice.get());
  image->filePath = path;
  const int w = decoded->GetWidth(), h = decoded->GetHeight();
  image->TakeBits(decoded->ReleasePixels(), w, h, analyse);
  return image;
}

SharedImageHandle GleamAppBase::GetImageByPath(const std::string& path, const std::string& variant, bool* created) {
  std::pair<std::string, std::string> key(UpperCase(path), UpperCase(variant));
  SharedImageHandle handle;
  SharedImage* record = nullptr;
  bool enteredNow = false;
  {
    DisplayLockGuard lock(impl->displayLock);
    auto [it, added] = impl->sharedImages.try_emplace(key);
    record = &it->second;
    enteredNow = added;
    handle.Assign(record);
    if (added) {
      std::lock_guard loading(impl->loadingMutex);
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

// --- Plain members ---

uint32_t GleamAppBase::GetNotifyMessage() const { return impl->notifyMessage; }

void GleamAppBase::HandleInstanceSignals() {
  if (!impl->instanceMutex) return;
  for (int n = impl->instanceMutex->take_signals(); n > 0; --n) HandleNotifyMessage(0, 0);
}

int GleamAppBase::GetUpdateCount() const { return impl->updateCount; }

int GleamAppBase::GetUpdateNestingDepth() const { return impl->nestingDepth; }

bool GleamAppBase::IsInitialised() const { return impl->initialised; }

bool GleamAppBase::IsShuttingDown() const { return impl->shuttingDown; }

bool GleamAppBase::IsShutdownRequested() const { return impl->shutdownRequested; }

bool GleamAppBase::IsMainLoopRunning() const { return impl->mainLoopRunning; }

bool GleamAppBase::IsScreenSaverMode() const { return screenSaverMode; }

void GleamAppBase::RestoreDisplayAndExit(int code) { std::exit(code); }

uint32_t GleamAppBase::GetPrimaryThreadId() const { return impl->primaryThreadId; }

std::u16string GleamAppBase::GetString(const std::string& key, const std::u16string& defaultText) const {
  auto it = impl->strings.find(key);
  return it != impl->strings.end() ? it->second : defaultText;
}

void GleamAppBase::SetString(const std::string& key, const std::u16string& text) { impl->strings[key] = text; }

// --- Registry ---

namespace {

// The value name "Sub\Name" names the value Name of the sub key Sub.
void SplitValueName(const std::string& name, std::string& subKey, std::string& valueName) {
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
  platform::SettingWrite write;
  SplitValueName(name, write.sub_key, write.name);
  write.value = {type, std::string(static_cast<const char*>(data), size)};
  return WriteRegistryValues({write});
}

bool GleamAppBase::WriteRegistryValues(const std::vector<platform::SettingWrite>& values) {
  if (registryKey.empty()) return false;
  if (IsDemoPlaying()) {
    // The recording's answers stand in for the store, which a replay must not change.
    // Nothing recorded here (the run was ended from outside): nothing was written, nothing failed.
    bool all = true;
    for (size_t i = 0; i < values.size(); ++i) {
      if (impl->closedByUser || !TakeDemoRecord(DemoLongRecord::RegistryWrite)) continue;
      all = impl->demoBuffer.TakeBits(1, false) != 0 && all;
    }
    return all;
  }
  bool written = platform::write_settings(RemoveTrailingSlash(registryKey), values);
  if (IsDemoRecording()) {
    for (size_t i = 0; i < values.size(); ++i) {
      BeginDemoRecord(DemoLongRecord::RegistryWrite);
      impl->demoBuffer.PutBits(written ? 1 : 0, 1);
    }
  }
  return written;
}

bool GleamAppBase::WriteRegistryString(const std::string& name, const std::string& text) {
  return WriteRegistryValue(name, kRegString, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

bool GleamAppBase::WriteRegistryInt(const std::string& name, int32_t value) { return WriteRegistryInts({{name, value}}); }

bool GleamAppBase::WriteRegistryInts(const std::vector<std::pair<std::string, int32_t>>& values) {
  std::vector<platform::SettingWrite> writes;
  for (const auto& [name, value] : values) {
    platform::SettingWrite& write = writes.emplace_back();
    SplitValueName(name, write.sub_key, write.name);
    write.value.type = kRegDword;
    for (int i = 0; i < 4; ++i) write.value.data += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i) & 0xFF);
  }
  return WriteRegistryValues(writes);
}

bool GleamAppBase::WriteRegistryBool(const std::string& name, bool value) {
  return WriteRegistryInt(name, value ? 1 : 0);
}

bool GleamAppBase::ReadRegistryValue(const std::string& name, uint32_t& type, void* data, uint32_t& size,
                                     RegistryRoot root) {
  if (registryKey.empty()) return false;
  if (IsDemoPlaying()) return ReplayRegistryRead(type, data, size);
  std::optional<platform::SettingValue> value;
  // Only the user's own settings exist here; nothing is kept for the whole machine.
  if (root == RegistryRoot::CurrentUser) {
    std::string subKey, valueName;
    SplitValueName(name, subKey, valueName);
    value = platform::read_setting(RemoveTrailingSlash(registryKey), subKey, valueName);
  }
  uint32_t capacity = size;
  bool read = value.has_value() && value->data.size() <= capacity && (value->data.empty() || data != nullptr);
  if (value) {
    type = value->type;
    size = static_cast<uint32_t>(value->data.size());
  }
  if (read && size > 0) std::memcpy(data, value->data.data(), size);
  if (IsDemoRecording()) {
    Buffer& demo = impl->demoBuffer;
    BeginDemoRecord(DemoLongRecord::RegistryRead);
    demo.PutBits(read ? 1 : 0, 1);
    if (read) {
      demo.PutBits(type, 32);
      demo.PutBits(size, 32);
      for (uint32_t i = 0; i < size; ++i) demo.PutBits(static_cast<const uint8_t*>(data)[i], 8);
    }
  }
  return read;
}

bool GleamAppBase::ReplayRegistryRead(uint32_t& type, void* data, uint32_t& size) {
  if (impl->closedByUser || !TakeDemoRecord(DemoLongRecord::RegistryRead)) return false;
  Buffer& demo = impl->demoBuffer;
  if (demo.TakeBits(1, false) == 0) return false;
  type = demo.TakeBits(32, false);
  uint32_t length = demo.TakeBits(32, false);
  uint32_t capacity = size;
  size = length;
  bool fits = length <= capacity && (length == 0 || data != nullptr);
  // A value too long for the caller is still taken, so that the next record is found; the end
  // of the stream stops a length that a damaged file made up.
  for (uint32_t i = 0; i < length && !demo.ReadExhausted(); ++i) {
    auto byte = static_cast<uint8_t>(demo.TakeBits(8, false));
    if (fits) static_cast<uint8_t*>(data)[i] = byte;
  }
  return fits;
}

bool GleamAppBase::ReadRegistryInt(const std::string& name, int32_t& value) {
  uint32_t type = 0;
  uint8_t bytes[4] = {};
  uint32_t size = sizeof bytes;
  if (!ReadRegistryValue(name, type, bytes, size) || type != kRegDword || size != 4) return false;
  uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = n << 8 | bytes[i];
  value = static_cast<int32_t>(n);
  return true;
}

bool GleamAppBase::ReadRegistryBool(const std::string& name, bool& value) {
  int32_t n = 0;
  if (!ReadRegistryInt(name, n)) return false;
  value = n != 0;
  return true;
}

void GleamAppBase::EraseRegistryValue(const std::u16string& name) {
  if (registryKey.empty()) return;
  std::string subKey, valueName;
  SplitValueName(ToNarrowString(name), subKey, valueName);
  platform::erase_setting(RemoveTrailingSlash(registryKey), subKey, valueName);
}

// --- Image set ---

void GleamAppBase::RegisterMemoryImage(MemoryImage* image) {
  DisplayLockGuard lock(impl->displayLock);
  impl->images.insert(image);
}

void GleamAppBase::UnregisterMemoryImage(MemoryImage* image) {
  DisplayLockGuard lock(impl->displayLock);
  impl->images.erase(image);
  DropImageTexture(image);
}

void GleamAppBase::DropImageTexture(MemoryImage* image) {
  if (impl->displayDevice) impl->displayDevice->DropTexture(image);
}

size_t GleamAppBase::GetMemoryImageCount() const {
  DisplayLockGuard lock(impl->displayLock);
  return impl->images.size();
}

bool GleamAppBase::IsMemoryImageRegistered(const MemoryImage* image) const {
  DisplayLockGuard lock(impl->displayLock);
  return impl->images.count(image) != 0;
}

bool GleamAppBase::Is3DAccelerated() const { return impl->displayDevice && impl->displayDevice->use3D; }

bool GleamAppBase::IsWindowMinimisedForDrawing() const { return impl->windowMinimisedForDrawing; }

void GleamAppBase::ForgetCachedImage(Image* atlas) { GetImageLinkCache().ReleaseAtlasImage(atlas); }

void GleamAppBase::SetSharedImagesReleased() { impl->sharedImagesReleased = true; }

bool GleamAppBase::AreSharedImagesReleased() const { return impl->sharedImagesReleased; }

void GleamAppBase::ReleaseUnusedSharedImages() {
  if (!impl->sharedImagesReleased.exchange(false)) return;
  DisplayLockGuard lock(impl->displayLock);
  for (auto it = impl->sharedImages.begin(); it != impl->sharedImages.end();) {
    if (it->second.useCount == 0) {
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
  return it == impl->sharedImages.end() ? -1 : it->second.useCount.load();
}

CriticalSection& GleamAppBase::GetDisplayLock() { return impl->displayLock; }

DDInterface* GleamAppBase::GetDisplayDevice() const { return impl->displayDevice.get(); }

DisplayRequest GleamAppBase::GetDisplayRequest() const {
  return {width, height, want3D, colourDepth, pageFlippingAllowed};
}

WidgetManager* GleamAppBase::GetWidgetManager() const { return impl->widgetManager.get(); }

ResourceManager* GleamAppBase::GetResourceManager() const { return impl->resourceManager.get(); }

DSoundManager* GleamAppBase::GetSoundManager() const { return impl->soundManager.get(); }

BassMusicInterface* GleamAppBase::GetMusicInterface() const { return impl->musicInterface.get(); }

WindowHandle GleamAppBase::GetMainWindow() const { return impl->mainWindow; }

WindowHandle GleamAppBase::GetInvisibleWindow() const { return impl->invisibleWindow; }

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
  if (!cache.empty() || gApp == nullptr) return cache;
  std::string system = platform::special_folder(platform::kFolderAppData);
  if (system.empty() || AppDataSubFolder().empty()) return cache;
  std::string sub = AppDataSubFolder();
  for (char& c : sub)
    if (c == '\\') c = '/';
  cache = RemoveTrailingSlash(system) + sub;
  return cache;
}

}  // namespace Gleam
