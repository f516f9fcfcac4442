#pragma once
// The display device: one per application, made with the first main window and kept for the
// application's whole life. Init opens DirectDraw for the window, windowed or full screen (or
// leaves the screen to Direct3D), publishes the display's pixel format with its clamp and
// conversion tables (its NativeDisplay part), and owns the screen image into which every frame is
// drawn; Redraw presents the frame. Its result codes decide the application's retries and
// fall-backs. The display lock guards surfaces, images and textures across threads.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/graphics/DirectDraw.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/common/Ratio.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/WindowHandle.h"

namespace Gleam {

class CriticalSection;
class D3DInterface;
class DDImage;
class BaseCursorDrawer;
class GraphicsHost;
class Image;
class MemoryImage;

// Set by every surface creation: the display's channels lie blue below green below red, which
// lets the blitters take their fixed 565, 555 and 32-bit loops.
extern std::atomic<bool> gRgbOrderedDisplay;
inline std::atomic<bool>& gDisplayRGBOrder = gRgbOrderedDisplay;

class DDInterface : public NativeDisplay {
 public:
  enum Result {
    RESULT_OK = 0,
    RESULT_FAIL = 1,
    RESULT_DD_CREATE_FAIL = 2,
    RESULT_SURFACE_FAIL = 3,
    RESULT_EXCLUSIVE_FAIL = 4,
    RESULT_DISPCHANGE_FAIL = 5,
    RESULT_INVALID_COLORDEPTH = 6,
    RESULT_UNKNOWN = 7,
  };

  // Takes DirectDraw from the library the application holds (or the program's own without one).
  explicit DDInterface(GraphicsHost* application);
  DDInterface(GraphicsHost* application, const DirectDrawLibrary& library);
  DDInterface(const DDInterface&) = delete;
  DDInterface& operator=(const DDInterface&) = delete;
  ~DDInterface() override;

  // Releases whatever an earlier call built, then sets the display up for the window; answers a
  // Result. A failed call leaves what it built so far for the next call or the destructor.
  int Init(WindowHandle window, bool isWindowed);
  static std::string ResultText(int code);
  // Presents the screen image, or only the given part of it; false when nothing was shown, with
  // the failed step in errorText.
  bool Redraw(const Rect* updateRect = nullptr);
  DDImage* GetScreenImage() const;
  // Rebuilds the screen image on the draw buffer or, when on and possible, on a buffer in video
  // memory.
  void SetVideoMemoryDrawing(bool flag);
  // Every surface of the display is made here, under the display lock; refuses with
  // DDERR_INVALIDPIXELFORMAT while the primary surface is neither 16 nor 32 bits per pixel.
  DDResult CreateSurface(DDSurfaceDesc* desc, DirectDrawSurface** out);
  // Both under the display lock.
  void AddDDImage(DDImage* image);
  void RemoveDDImage(DDImage* image);
  // Hands the image to the Direct3D device, which forgets its texture pieces; without a Direct3D
  // device there is nothing to forget.
  void DropTexture(MemoryImage* image);
  // use3D becomes the application's wish, unless Direct3D already failed to set up in this run;
  // answers true.
  bool TakeWanted3D();
  // False for a success code; for a failure, errorText becomes "call: error name" and the answer
  // is true.
  bool CheckResult(DDResult result, const char* callName);
  void ReleaseDevices();

  // Software cursor. The cursor thread reports the pointer here; without a cursor drawer nothing
  // is painted and only the position is kept. With DirectDraw the background under the painted
  // cursor is kept in the old cursor area, so that the cursor can move between frames without a
  // redraw; the positions are the cursor's centre in draw-buffer coordinates.
  // A null image removes the drawer; any other gets a drawer of its own. True when it changed.
  bool SetCursorImage(Image* image);
  // False when the drawer is set already.
  bool SetCursorDrawer(std::shared_ptr<BaseCursorDrawer> drawer);
  void SetCursorPos(int x, int y);
  // The painting steps of the present and of SetCursorPos, under the display lock. With
  // screenCoordinates the destinations lie on the visible surface, moved by the window's origin.
  void PaintCursor(DirectDrawSurface* surface, bool screenCoordinates);
  void RestoreCursorBackground(DirectDrawSurface* surface, bool screenCoordinates);
  void MoveDrawnCursor(DirectDrawSurface* surface, bool screenCoordinates, int x, int y);
  // The 3D present's step: the drawer draws onto the finished frame at the cursor position.
  void DrawCursorOnScreenImage();
  // What the cursor thread takes from the last present, read under the display lock.
  struct DrawnCursor {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t millisPerRefresh = 16;
  };
  DrawnCursor GetDrawnCursor();

  GraphicsHost* app;
  // The Direct3D half, made with the device and kept for its whole life.
  std::unique_ptr<D3DInterface> d3d;
  // The display draws through Direct3D.
  std::atomic<bool> use3D{false};
  CriticalSection& displayLock;
  // The cursor thread leaves the cursor alone while a present is under way.
  std::atomic<bool> inRedraw{false};
  DirectDraw* directDraw = nullptr;
  DirectDraw* directDraw7 = nullptr;
  DirectDrawSurface* primarySurface = nullptr;
  // Full screen: the flip chain's back buffer; windowed: the video-memory draw buffer, if any.
  DirectDrawSurface* backSurface = nullptr;
  // The system-memory draw buffer.
  DirectDrawSurface* drawSurface = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  Ratio aspect;
  int32_t desktopWidth = 0;
  int32_t desktopHeight = 0;
  Ratio desktopAspect;
  int32_t displayWidth = 0;
  int32_t displayHeight = 0;
  Ratio displayAspect;
  // Where the draw buffer lands in the window.
  Rect presentRect;
  uint32_t fullScreenColourDepth = 0;
  uint32_t refreshRate = 60;
  uint32_t millisPerRefresh = 16;
  // Consecutive failures of the split windowed present.
  int32_t splitFailures = 0;
  // Entry i is min(i, channel maximum), 2 x maximum + 1 entries: a saturating add of two
  // channel values in one look-up.
  std::vector<uint32_t> redAddTable;
  std::vector<uint32_t> greenAddTable;
  std::vector<uint32_t> blueAddTable;
  // An 8-bit channel value placed into its bits of the display format.
  std::vector<uint32_t> redConvertTable;
  std::vector<uint32_t> greenConvertTable;
  std::vector<uint32_t> blueConvertTable;
  std::atomic<bool> initialised{false};
  WindowHandle window = kNoWindow;
  bool windowed = true;
  std::unique_ptr<DDImage> screenImage;
  // Every surface image bound to this display; not owned.
  std::set<DDImage*> surfaceImages;
  bool videoMemoryDrawing = false;
  // Completed set-ups.
  int initCount = 0;
  // A set-up found no Direct3D device here (none, or one refused): later set-ups draw in software
  // at once instead of trying again and setting the display up twice.
  bool direct3DFailed = false;

  int32_t cursorAreaWidth = 64;
  int32_t cursorAreaHeight = 64;
  std::atomic<int32_t> cursorX{0};
  std::atomic<int32_t> cursorY{0};
  int32_t drawnCursorX = 0;
  int32_t drawnCursorY = 0;
  bool cursorAreaSaved = false;
  DirectDrawSurface* oldCursorSurface = nullptr;
  DirectDrawSurface* newCursorSurface = nullptr;
  std::unique_ptr<DDImage> oldCursorImage;
  std::unique_ptr<DDImage> newCursorImage;
  std::shared_ptr<BaseCursorDrawer> cursorDrawer;

  std::string errorText;

 private:
  int InitWindowed();
  int InitFullScreen();
  int CreateDrawSurface(const char* failureName);
  int CreateClipperFor(const char* failureName);
  int CreateCursorAreas();
  int ReadPixelFormat();
  void BuildTables();
  void ReadRefreshRate();
  // The frame in two parts, each copied while the beam is in the other half, so that no tear
  // runs through the picture; false when the beam could not be followed, else the blits' result.
  bool SplitPresent(const DDRect& dest, const DDRect& source, const DDBltFx& fx, DDResult& result);
  int InitDirect3D();

  DirectDrawLibrary library;
};

}  // namespace Gleam
