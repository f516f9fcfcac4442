#pragma once
// The application object: exactly one per process. It owns the windows, the display device, the
// widget manager, the resource manager, the sound manager and the music interface, keeps the
// registry settings and the set of memory images, and runs the main loop. The application layer
// derives from it and customises it through the virtual operations below (kept in the order of
// their slots) and by setting the public fields in its constructor before Init runs.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/graphics/GraphicsHost.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/WindowHandle.h"
#include "framework/media/ResourceHost.h"

namespace platform {
struct SettingWrite;
}

namespace Gleam {

class BassMusicInterface;
class Buffer;
class CriticalSection;
class DDImage;
class DDInterface;
class Dialog;
class DSoundManager;
class Image;
class MemoryImage;
class Ratio;
class Rect;
struct DirectDrawLibrary;
class ResourceManager;
class SharedImageHandle;
class Widget;
class WidgetManager;
class GleamAppBase;

// The application, valid from the start of its construction until its destructor ends.
extern GleamAppBase* gApp;
// Set as the last step of construction and never cleared: the crash handler reports through it
// even while the application is being torn down.
extern GleamAppBase* gCrashApp;

// Value types of the registry, with their Windows numbers.
inline constexpr uint32_t kRegString = 1;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

enum class RegistryRoot { CurrentUser, LocalMachine };

// A named place in a demo file that playback can jump to.
struct DemoMarker {
  std::string name;
  int32_t update = 0;
};

class GleamAppBase : public ButtonListener,
                     public DialogListener,
                     public GraphicsHost,
                     public WidgetHost,
                     public ResourceHost {
 public:
  GleamAppBase();
  GleamAppBase(const GleamAppBase&) = delete;
  GleamAppBase& operator=(const GleamAppBase&) = delete;

  // --- Virtual operations, in slot order (the seven button operations come first). ---
  virtual bool PaceFrame(bool allowSleep);
  virtual void UpdateOnce();
  virtual bool RunUpdate();
  virtual void UpdateFraction(float fraction);
  virtual void CreateMainWindow();
  virtual void ApplyCursor();
  virtual void RestoreAllImages();
  virtual void FreeAllNativeImageData();
  virtual void FreeAllDerivedImageData();
  virtual void OnLoadingThreadCompleted() {}
  ~GleamAppBase() override;
  virtual BassMusicInterface* CreateMusicInterface(WindowHandle window);
  virtual void OnInitCompleted() {}
  virtual void OnShuttingDown() {}
  virtual void OnBeforeExit() {}
  virtual void LoadingThreadWork() {}
  virtual void WriteSettingsToRegistry();
  virtual void ReadSettingsFromRegistry();
  virtual Dialog* MakeDialog(int dialogId, bool modal, const std::u16string& header, const std::u16string& lines,
                             const std::u16string& footer, int buttonMode);
  virtual void OnBeforeCreateWindow() {}
  virtual void PrepareForSystemPopup();
  virtual void RestoreAfterSystemPopup();
  virtual int ShowMessageBoxW(const std::u16string& text, const std::u16string& caption, unsigned type);
  virtual int ShowMessageBoxA(const std::string& text, const std::string& caption, unsigned type);
  virtual void ShowFatalErrorW(const std::u16string& text);
  void ShowFatalErrorA(const std::string& text) override;
  virtual void AppendErrorLog(const std::string& text);
  virtual void DeleteLater(Widget* object);
  virtual void OnUrlOpenFailed(const std::string& url);
  virtual void OnUrlOpened(const std::string& url);
  virtual bool OpenUrl(const std::string& url, bool shutdownAfter);
  virtual std::string GetProductVersion(const std::string& filePath);
  virtual void HideMainWindow();
  virtual std::string BuildSessionInfo();
  virtual void AddCrashReportFields() {}
  virtual void Shutdown();
  virtual void ParseCommandLine();
  virtual void SplitCommandLine(const std::string& parameters);
  virtual void HandleCommandLineParam(const std::string& name, const std::string& value);
  virtual void HandleNotifyMessage(uintptr_t wParam, intptr_t lParam);
  virtual void OnAlreadyRunning();
  virtual void Start();
  virtual void Init();
  virtual void OnBeforeDisplayInit() {}
  virtual void OnAfterDisplayInit() {}
  virtual bool KeepWorkingDirectory(const std::string& /*folder*/) { return false; }
  virtual void PlaySoundAtPan(int soundId, int pan);
  virtual void PlaySoundById(int soundId);
  virtual double GetMasterVolume();
  virtual double GetMusicVolume();
  virtual double GetSfxVolume();
  virtual bool IsMuted();
  virtual void SetMasterVolume(double volume);
  virtual void SetMusicVolume(double volume);
  virtual void SetSfxVolume(double volume);
  virtual void Mute(bool automatic);
  virtual void Unmute(bool automatic);
  virtual double GetLoadingProgress();
  MemoryImage* LoadImageFromFile(const std::string& path, bool analyse) override;
  SharedImageHandle GetImageByPath(const std::string& path, const std::string& variant,
                                   bool* created = nullptr) override;
  virtual void SwitchScreenMode(bool windowed, bool use3D, bool force);
  virtual void SetWindowed(bool windowed);
  virtual void ReapplyScreenMode();
  virtual void SetVideoMemoryDrawing(bool on);
  virtual Dialog* ShowDialog(int dialogId, bool modal, const std::u16string& header, const std::u16string& lines,
                             const std::u16string& footer, int buttonMode);
  virtual Dialog* GetDialog(int dialogId);
  virtual void AddDialogWidget(Dialog* dialog);
  virtual void AddDialog(int dialogId, Dialog* dialog);
  virtual bool RemoveDialogWidget(Dialog* dialog);
  bool RemoveDialogById(int dialogId) override;
  virtual bool RemoveDialog(int dialogId, bool removeWidget, bool deleteWidget);
  virtual int GetDialogCount();
  virtual void OnModalDialogOpened() {}
  virtual void OnModalDialogClosed() {}
  virtual void OnGotFocus() {}
  virtual void OnLostFocus() {}
  virtual bool IsReservedAltKey(int character);
  virtual bool HandleDeveloperKey(int virtualKey);
  virtual bool HandleDeveloperKeyEx(int /*virtualKey*/, bool /*ctrl*/, bool /*alt*/) { return false; }
  virtual void OnCloseRequested() {}
  void OnDisplayInitStarting() override {}
  virtual std::string GetExtraCrashInfo() { return {}; }
  // Nothing asks it; it keeps its slot so that the operations after it keep theirs.
  virtual bool SpareQuery(int /*a*/, int /*b*/) { return false; }
  virtual bool DrawFrame();
  virtual void PresentFrame(const Rect* updateRect);
  virtual void OnBeforeInit() {}
  virtual void RunMainLoop();
  bool PumpAndUpdateStep(bool* updated) override;
  virtual bool UpdateApp();
  virtual bool AllowRestoreFromIcon();
  // The player's input (keys, typed characters, the mouse and its wheel) as window messages in
  // window coordinates, live or from a played demo, each once and in the order the widgets get
  // it. An application layer that reads input of its own takes it here, so that a demo brings
  // it back.
  virtual void OnInputMessage(uint32_t /*message*/, uintptr_t /*wParam*/, intptr_t /*lParam*/) {}
  // A recorded close of the window, played back: true lets the program end there. An application
  // that asks the player before closing asks again here, so that the played run meets the same
  // question at the same update.
  virtual bool OnReplayedClose() { return true; }
  // Recording: a close of the window that the application took up itself (it asked the player
  // instead of letting the window close) still goes into the demo.
  void RecordCloseTakenUp();

  // Dialog buttons 1000 and 1001 become button ids 2000 + dialog and 3000 + dialog.
  void OnDialogButtonPress(int dialogId, int buttonId) override;
  void OnDialogButtonDepress(int dialogId, int buttonId) override;
  // Takes every dialog out of the widget manager and deletes it at once (the destructor's step,
  // before the widget manager goes).
  void DeleteAllDialogs();

  // --- Run state ---
  void DeleteDeferredObjects();
  // The cursor thread follows the mouse every 10 ms and hands its position to the display device.
  void StartCursorThread();
  static void CursorThreadEntry(GleamAppBase* app);
  void CursorThreadLoop();
  // What the cursor thread keeps between its passes: the position it last saw the cursor drawn
  // at, and the draw count when it took it.
  struct CursorFollower {
    int referenceX = 0;
    int referenceY = 0;
    int drawCount = 0;
    uint32_t millisPerRefresh = 16;
  };
  // One pass of the cursor thread with the mouse at (mouseX, mouseY) in client coordinates: a
  // present that is due soon paints the cursor there; otherwise the thread moves it itself.
  void FollowCursor(CursorFollower& follower, int mouseX, int mouseY);
  bool IsCursorThreadRunning() const;
  // Waits at most limitMs (by the clock) for the cursor thread to end; true when it has ended.
  // Shut-down waits this long: a cursor thread held up (by the display lock, say) must not hang
  // the program's end.
  static constexpr uint32_t kCursorThreadStopLimitMs = 3000;
  bool WaitForCursorThread(uint32_t limitMs);
  void StartLoadingThread();
  static void LoadingThreadEntry(GleamAppBase* app);
  void WaitForLoadingThread();
  bool IsLoadingThreadFinished() const;
  bool IsLoadingCompletionHandled() const;
  bool IsMainThreadYielding() const;
  // The main thread's side of the loading handshake: runs once the loading thread has finished.
  void HandleLoadingCompletion();
  // The window message that a later instance sends the first one (0 until Init registered it).
  uint32_t GetNotifyMessage() const;
  // Delivers the notify message once for every later instance that signalled since the last
  // call; the message pump asks it.
  void HandleInstanceSignals();
  int GetUpdateCount() const;
  int GetDrawCount() const;
  int GetUpdateNestingDepth() const;
  bool IsInitialised() const;
  bool IsShuttingDown() const;
  bool IsShutdownRequested() const;
  bool IsMainLoopRunning() const;
  bool IsScreenSaverMode() const;
  // Ends the process with the code; static destructors and exit handlers run.
  [[noreturn]] void RestoreDisplayAndExit(int code);

  uint32_t GetPrimaryThreadId() const;

  // --- Windows and queued messages ---
  // Registers the window classes and opens the invisible window (a step of Init).
  void RegisterWindowClasses();
  // Runs once in Init, after the window classes exist and the configuration is read, right
  // before the first main window is made: what the window classes still need (an icon from the
  // data folder) is given there, so that the first window already has it and the display is not
  // set up a second time for a new window.
  void SetBeforeFirstMainWindow(std::function<void()> work);
  // Whether Init ran that work (and so made its first main window after it).
  bool RanBeforeFirstMainWindow() const;
  // Clears the window's user data and destroys it.
  void DestroyAppWindow(WindowHandle window);
  // Handles queued window messages from the front, only the first with oneOnly; answers whether
  // messages are still queued.
  bool HandleQueuedMessage(bool oneOnly);
  size_t GetQueuedMessageCount() const;
  // Focus is being active and not minimised; a change mutes or unmutes and tells the widgets.
  void RecomputeFocus();
  bool HasFocus() const;
  void ClearKeyStates();
  bool AreDeveloperKeysEnabled() const;
  // Shows the video statistics (developer key).
  void BuildPerformanceInfo();
  // Clipboard text in the ANSI code page.
  void CopyToClipboard(const std::string& text) override;
  std::string GetClipboardText() override;

  // --- Display set-up ---
  // Initialises the display device for the current main window and answers its result code
  // (DDInterface::Init); a code other than 0 is for the caller to answer.
  int InitDisplay();
  // Takes the wanted 3D state; with reinitialise the display is set up again at once, falling
  // back to no 3D when that fails.
  void Set3DAcceleration(bool on, bool reinitialise) override;
  // The draw buffer centred in the application area, as the last display set-up left it.
  Rect GetScreenBounds() const;
  // Where the display device last placed the draw buffer in the window.
  Rect GetPresentRect() const;
  void SetPresentRect(const Rect& rect) override;
  // The picture's intended aspect, logged by the display set-up.
  Ratio GetAspectCorrection() const override;
  bool IsWindowedNow() const;
  bool IsVideoMemoryDrawing() const;
  // A system message box is shown over a full-screen display: presents must not flip it away.
  bool IsSystemPopupShowing() const override;
  // Windowed presents wait for the vertical blank: the setting is on and not suspended.
  bool IsWaitingForVSync() const override;
  // The DirectDraw entry points the display device is made with.
  const DirectDrawLibrary& GetDirectDrawLibrary() const override;

  // --- Developer outputs ---
  // The next numbered PNG of the current frame in "_screenshots" below the common folder.
  void TakeScreenshot();
  // "_dump" below the common folder, written anew: an HTML list of every image with its memory,
  // each image as PNG and a 64 x 64 JPEG thumbnail.
  void WriteImageListDump();

  // --- Frame pacing ---
  // Starts the account of real time not yet covered by updates afresh, now.
  void ResetFrameTimer();
  // Adds the time since the last accounting, holding the backlog at 200 ms.
  void AccumulateFrameTime();
  // Once broken, vertical sync stays off for the run: the display either cannot say how fast it
  // refreshes or presents faster than it says.
  void MarkVSyncBroken() override;
  bool IsVSyncBroken() const;
  // The developer overlay in the corner: kind 0 the frame rate, 1 the mouse position. Showing it
  // starts the frame-rate measurement afresh.
  void SetDebugOverlay(bool shown, int kind);

  // --- Demo record stream (the loop's part of it) ---
  // Takes the records of a played demo that are due at the current update.
  void StepDemoPlayback();
  // Playback: takes the next record header when one is needed; answers whether its record is due.
  bool ReadDemoRecordHeader();
  // Recording: starts a record at the current update.
  void WriteDemoUpdateDelta();
  bool IsDemoPlaying() const;
  bool IsDemoRecording() const;
  // The crash report's end of a demo: a recording is closed with a filler record; recording and
  // playback are off afterwards.
  void CloseDemoAfterCrash();
  // Reads the demo file named by demoFileName; on failure, error says why for the user.
  bool LoadDemoRecording(std::string& error);
  // Writes the recording to demoFileName (nothing unless recording); a file that cannot be
  // written is silently skipped.
  void SaveDemoRecording();
  // Data the program gets from outside: a recording keeps it, playback replaces it.
  void ExchangeDemoBlock(Buffer& buffer);
  std::string ExchangeDemoText(const std::string& text);
  const std::vector<DemoMarker>& GetDemoMarkers() const;
  // Typed characters steer a playing demo: speed, pause, single steps, jumps, sound.
  void HandleDemoControlKey(char16_t character);
  // The update a played demo fast-forwards to, and the update count stored in its file.
  int GetDemoJumpTarget() const;
  void SetDemoJumpTarget(int update);
  int GetDemoEndUpdate() const;
  // Records what the display device now runs at (and, while recording, keeps it in the demo).
  void NoteDisplaySettings();

  // --- Command line ---
  // The largest n of the files named prefix + n + ".dmo" (0 when there are none); with
  // deleteOldest, the file of the smallest n goes once keepCount numbers are taken.
  int FindDemoFileNumber(const std::string& prefix, int keepCount, bool deleteOldest);

  // --- Strings ---
  std::u16string GetString(const std::string& key, const std::u16string& defaultText) const;
  void SetString(const std::string& key, const std::u16string& text);

  // --- Registry settings (a settings file per registry key). Every operation does nothing and
  // answers false while the registry key is empty. A value name with a backslash names a sub key.
  bool WriteRegistryValue(const std::string& name, uint32_t type, const void* data, uint32_t size);
  bool WriteRegistryString(const std::string& name, const std::string& text) override;
  bool WriteRegistryInt(const std::string& name, int32_t value);
  bool WriteRegistryBool(const std::string& name, bool value);
  // Integers written together: the store is rewritten at most once for all of them, and not at all
  // when it holds them already. Each keeps its own record in a demo; true when all were written.
  bool WriteRegistryInts(const std::vector<std::pair<std::string, int32_t>>& values);
  bool ReadRegistryValue(const std::string& name, uint32_t& type, void* data, uint32_t& size,
                         RegistryRoot root = RegistryRoot::CurrentUser);
  bool ReadRegistryInt(const std::string& name, int32_t& value);
  bool ReadRegistryBool(const std::string& name, bool& value);
  void EraseRegistryValue(const std::u16string& name);

  // --- Cursors ---
  void EnableCustomCursors(bool enabled);
  bool AreCustomCursorsEnabled() const;
  void SetCursorType(int type) override;
  int GetCursorType() const;
  // A system cursor (a platform cursor id) shown in place of the type's cursor while set; 0 clears.
  void SetOverrideCursor(uintptr_t cursor);
  uintptr_t GetOverrideCursor() const;

  // --- Images ---
  // Every memory image enters the set on construction and leaves it on destruction, under the
  // display lock.
  void RegisterMemoryImage(MemoryImage* image) override;
  void UnregisterMemoryImage(MemoryImage* image) override;
  void DropImageTexture(MemoryImage* image) override;
  size_t GetMemoryImageCount() const;
  bool IsMemoryImageRegistered(const MemoryImage* image) const;
  bool Is3DAccelerated() const override;
  bool Is3DSupported() const { return true; }
  // The window is an icon: the Direct3D device draws nothing until it is restored.
  bool IsWindowMinimisedForDrawing() const override;
  // An image that was a window into the atlas image is gone.
  void ForgetCachedImage(Image* atlas) override;
  // A new surface image holding that part of the image, with the image's cells and animation; the
  // caller owns it.
  DDImage* CopyImageRect(Image* image, const Rect& rect);
  DDImage* CopyImage(Image* image);
  // The fonts' copy of a scaled glyph image.
  MemoryImage* CopyMediaImage(MemoryImage* image) override;
  // A shared image's last handle let go; the next update purges the unused ones.
  void SetSharedImagesReleased() override;
  bool AreSharedImagesReleased() const;
  void ReleaseUnusedSharedImages();
  size_t GetSharedImageCount() const;
  // The handles held on the shared image of the path and variant; -1 when there is no record.
  int GetSharedImageUseCount(const std::string& path, const std::string& variant) const;

  // The display lock guards the surfaces, the screen image, the image set and the shared images;
  // the application holds it until the display device takes it over.
  CriticalSection& GetDisplayLock() override;
  DDInterface* GetDisplayDevice() const override;
  // Entry i is min(i, 255): adds two channel values with saturation in one look-up.
  const uint8_t* GetSaturatingAddTable() const override { return saturatingAddTable.data(); }

  WidgetManager* GetWidgetManager() const;
  ResourceManager* GetResourceManager() const;
  DSoundManager* GetSoundManager() const override;
  BassMusicInterface* GetMusicInterface() const;
  WindowHandle GetMainWindow() const;
  WindowHandle GetInvisibleWindow() const;

  // What the display device is to set up: the fields below.
  DisplayRequest GetDisplayRequest() const override;
  DialogListener* GetDefaultDialogListener() override { return this; }

  // --- Fields the application layer sets before Init ---
  std::string companyName;
  std::string productName = "Product";
  std::u16string windowTitle = u"GleamApp";
  std::string registryKey;
  std::string workingFolder;
  std::string productVersion;
  std::string demoFilePrefix = "gleamapp";
  std::string demoFileName = "gleamapp.dmo";
  int width = 640;
  int height = 480;
  int preferredX = -1;
  int preferredY = -1;
  bool windowedWanted = true;
  bool want3D = true;
  int frameTime = 10;
  double updateMultiplier = 1.0;
  bool vsyncUpdateMode = false;
  bool waitForVSync = false;
  // Windowed with wait for vertical sync: the draw step waits out the refresh period itself.
  bool softVSync = false;
  // Hz; the display device's after every display initialisation.
  int refreshRate = 100;
  bool muteOnLostFocus = true;
  bool singleInstance = true;
  bool screenSaverMode = false;
  bool loadingThreadAutoStart = true;
  // Bits per pixel asked of a full-screen display.
  int colourDepth = 32;
  // Full screen flips a back buffer; off, every present copies to the visible surface.
  bool pageFlippingAllowed = true;
  uint32_t randomSeed = 0;

 protected:
  // Lets the window code (and tests that stand in for it) install the managers it makes.
  void SetDisplayDevice(std::unique_ptr<DDInterface> device);
  void SetMainWindow(WindowHandle window);
  void SetResourceManager(std::unique_ptr<ResourceManager> manager);
  // A sound manager set before Init is kept; Init makes one only when none is set.
  void SetSoundManager(std::unique_ptr<DSoundManager> manager);
  // Replaces the DirectDraw entry points; takes effect for a display device made afterwards.
  void SetDirectDrawLibrary(const DirectDrawLibrary& library);

  // Whether the display and sound back-ends could be loaded; Init refuses to run without them.
  // Ours are linked into the program, so both stay true unless a subclass knows better.
  bool displayLibraryLoaded = true;
  bool soundLibraryLoaded = true;

 private:
  friend void UpdateFpsOverlay();
  friend void UpdateMouseOverlay(int x, int y);
  friend void UpdateDemoTimeOverlay();
  friend void CheckScreenSaverIdle(uint32_t now);
  friend void ToggleSoundVolumes();
  friend intptr_t WindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  friend bool FilterScreenSaverMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                                       intptr_t& result);

  // The kinds of demo records: a short record has one bit of type, a long one five.
  enum class DemoShortRecord : int;
  enum class DemoLongRecord : int;
  // Recording: a record's update delta and header; the caller writes its fields.
  void BeginDemoRecord(DemoShortRecord type);
  void BeginDemoRecord(DemoLongRecord type);
  // Playback: whether the next record is of the kind an operation asks for (a registry read or
  // write, a data block) and due now; when it is, its header is taken and the caller reads its
  // fields. Display records met on the way are acted on: each display set-up wrote one, and how
  // many set-ups a run makes depends on what its display could do.
  bool TakeDemoRecord(DemoLongRecord type);
  // Playback: the record whose header was read belongs to an operation, not to the loop.
  bool IsDemoOperationRecord() const;
  // Recording: what a queued window message brings from outside, before it is acted on.
  void RecordDemoMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  // The values' one write to the store, or their answers from the recording while a demo plays.
  bool WriteRegistryValues(const std::vector<platform::SettingWrite>& values);
  // Playback: a registry read answered from the recording.
  bool ReplayRegistryRead(uint32_t& type, void* data, uint32_t& size);
  // Playback: acts on the record whose header was just taken.
  void ReplayDemoRecord();
  // Playback: takes the fields of a registry or data record that no operation asked for.
  void SkipDemoRecordFields();

  // The hand and dragging cursors live from Init to the destructor.
  void CreateAppCursors();
  void DestroyAppCursors();
  // The destructor's end of the cursor thread: joined when it ends in time, else left behind.
  void ReleaseCursorThread();

  struct Impl;
  std::unique_ptr<Impl> impl;
  std::array<uint8_t, 512> saturatingAddTable{};
};

// The messages that GleamAppBase::OnInputMessage hands on: keys, typed characters, the mouse's
// moves and its buttons up to the middle one, the wheel.
bool IsPlayerInputMessage(uint32_t message);

// The window procedure of both window classes.
inline constexpr const char* kMainWindowClass = "MainWindow";
inline constexpr const char* kInvisibleWindowClass = "InvisWindow";
intptr_t WindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// In screen-saver mode the window procedure hands every message here first: true when the
// message is taken and the procedure must answer result. The first real input closes the program
// (after the password, where the user wants one); up to three mouse moves are forgiven.
bool FilterScreenSaverMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                              intptr_t& result);

// The developer overlays of the application (gApp), redrawn by the draw step before a frame.
void UpdateFpsOverlay();
void UpdateMouseOverlay(int x, int y);
void UpdateDemoTimeOverlay();
// The idle pause: while the windowed program has had no input for about as long as the system
// waits before its screen saver starts, it stops updating and presenting, so that the screen
// saver can start. The draw step asks at most once a second, with the timer's value.
void CheckScreenSaverIdle(uint32_t now);

// The playback controls' dialogs and sound switch, on the global application object. The dialogs
// answer -1 when their template cannot be built, else the dialog's result.
int ShowDemoMarkerList();
int ShowDemoJumpDialog();
void ToggleSoundVolumes();
// Rounds an address in a dialog template up to the next multiple of 4.
uintptr_t AlignToDword(uintptr_t address);

// The per-user folder: the user's application-data folder followed by the sub-folder that the
// game gives (it brings its own separators). Empty while no application exists or no sub-folder
// was given, so that a later call tries again.
void SetAppDataFolder(const std::string& subFolder);
std::string GetAppDataFolder();

}  // namespace Gleam
