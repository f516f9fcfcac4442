#pragma once
// The application object: exactly one per process. It owns the windows, the display device, the
// widget manager, the resource manager, the sound manager and the music interface, keeps the
// registry settings and the set of memory images, and runs the main loop. The application layer
// derives from it and customises it through the virtual operations below (kept in the order of
// their slots) and by setting the public fields in its constructor before Init runs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/ButtonListener.h"
#include "framework/DialogListener.h"
#include "framework/WindowHandle.h"

namespace Gleam {

class BassMusicInterface;
class CriticalSection;
class DDImage;
class DDInterface;
class Dialog;
class DSoundManager;
class Image;
class MemoryImage;
class Rect;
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

class GleamAppBase : public ButtonListener, public DialogListener {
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
  virtual void ShowFatalErrorA(const std::string& text);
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
  virtual MemoryImage* LoadImageFromFile(const std::string& path, bool analyse);
  virtual SharedImageHandle GetImageByPath(const std::string& path, const std::string& variant,
                                           bool* created = nullptr);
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
  virtual bool RemoveDialogById(int dialogId);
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
  virtual void OnDisplayInitStarting() {}
  virtual std::string GetExtraCrashInfo() { return {}; }
  // Nothing asks it; it keeps its slot so that the operations after it keep theirs.
  virtual bool SpareQuery(int /*a*/, int /*b*/) { return false; }
  virtual bool DrawFrame();
  virtual void PresentFrame(const Rect* updateRect);
  virtual void OnBeforeInit() {}
  virtual void RunMainLoop();
  virtual bool PumpAndUpdateStep(bool* updated);
  virtual bool UpdateApp();
  virtual bool AllowRestoreFromIcon();

  // Dialog buttons 1000 and 1001 become button ids 2000 + dialog and 3000 + dialog.
  void OnDialogButtonPress(int dialogId, int buttonId) override;
  void OnDialogButtonDepress(int dialogId, int buttonId) override;

  // --- Run state ---
  void DeleteDeferredObjects();
  void StartCursorThread();
  void StartLoadingThread();
  void WaitForLoadingThread();
  bool IsLoadingThreadFinished() const;
  bool IsLoadingCompletionHandled() const;
  // The main thread's side of the loading handshake: runs once the loading thread has finished.
  void HandleLoadingCompletion();
  // The window message that a later instance sends the first one (0 until Init registered it).
  uint32_t GetNotifyMessage() const;
  // Delivers the notify message once for every later instance that signalled since the last
  // call; the message pump asks it.
  void HandleInstanceSignals();
  int GetUpdateCount() const;
  int GetUpdateNestingDepth() const;
  bool IsInitialised() const;
  bool IsShuttingDown() const;
  bool IsShutdownRequested() const;
  bool IsMainLoopRunning() const;
  bool IsScreenSaverMode() const;
  // Ends the process with the code; static destructors and exit handlers run.
  [[noreturn]] void RestoreDisplayAndExit(int code);

  uint32_t GetPrimaryThreadId() const;

  // --- Strings ---
  std::u16string GetString(const std::string& key, const std::u16string& defaultText) const;
  void SetString(const std::string& key, const std::u16string& text);

  // --- Registry settings (a settings file per registry key). Every operation does nothing and
  // answers false while the registry key is empty. A value name with a backslash names a sub key.
  bool WriteRegistryValue(const std::string& name, uint32_t type, const void* data, uint32_t size);
  bool WriteRegistryString(const std::string& name, const std::string& text);
  bool WriteRegistryInt(const std::string& name, int32_t value);
  bool WriteRegistryBool(const std::string& name, bool value);
  bool ReadRegistryValue(const std::string& name, uint32_t& type, void* data, uint32_t& size,
                         RegistryRoot root = RegistryRoot::CurrentUser);
  bool ReadRegistryInt(const std::string& name, int32_t& value);
  bool ReadRegistryBool(const std::string& name, bool& value);
  void EraseRegistryValue(const std::u16string& name);

  // --- Cursors ---
  void EnableCustomCursors(bool enabled);
  bool AreCustomCursorsEnabled() const;
  void SetCursorType(int type);
  int GetCursorType() const;

  // --- Images ---
  // Every memory image enters the set on construction and leaves it on destruction, under the
  // display lock.
  void RegisterMemoryImage(MemoryImage* image);
  void UnregisterMemoryImage(MemoryImage* image);
  void DropImageTexture(MemoryImage* image);
  size_t GetMemoryImageCount() const;
  bool IsMemoryImageRegistered(const MemoryImage* image) const;
  bool Is3DAccelerated() const;
  bool Is3DSupported() const { return true; }
  // An image that was a window into the atlas image is gone.
  void ForgetCachedImage(Image* atlas);
  // A shared image's last handle let go; the next update purges the unused ones.
  void SetSharedImagesReleased();
  bool AreSharedImagesReleased() const;
  void ReleaseUnusedSharedImages();
  size_t GetSharedImageCount() const;
  // The handles held on the shared image of the path and variant; -1 when there is no record.
  int GetSharedImageUseCount(const std::string& path, const std::string& variant) const;

  // The display lock guards the surfaces, the screen image, the image set and the shared images;
  // the application holds it until the display device takes it over.
  CriticalSection& GetDisplayLock();
  DDInterface* GetDisplayDevice() const;
  // Entry i is min(i, 255): adds two channel values with saturation in one look-up.
  const uint8_t* GetSaturatingAddTable() const { return saturatingAddTable.data(); }

  WidgetManager* GetWidgetManager() const;
  ResourceManager* GetResourceManager() const;
  DSoundManager* GetSoundManager() const;
  BassMusicInterface* GetMusicInterface() const;
  WindowHandle GetMainWindow() const;
  WindowHandle GetInvisibleWindow() const;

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
  bool muteOnLostFocus = true;
  bool singleInstance = true;
  bool screenSaverMode = false;
  bool loadingThreadAutoStart = true;
  uint32_t randomSeed = 0;

 protected:
  // Lets the window code (and tests that stand in for it) install the managers it makes.
  void SetDisplayDevice(std::unique_ptr<DDInterface> device);
  void SetMainWindow(WindowHandle window);
  void SetResourceManager(std::unique_ptr<ResourceManager> manager);

  // Whether the display and sound back-ends could be loaded; Init refuses to run without them.
  // Ours are linked into the program, so both stay true unless a subclass knows better.
  bool displayLibraryLoaded = true;
  bool soundLibraryLoaded = true;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
  std::array<uint8_t, 512> saturatingAddTable{};
};

// The per-user folder: the user's application-data folder followed by the sub-folder that the
// game gives (it brings its own separators). Empty while no application exists or no sub-folder
// was given, so that a later call tries again.
void SetAppDataFolder(const std::string& subFolder);
std::string GetAppDataFolder();

}  // namespace Gleam
