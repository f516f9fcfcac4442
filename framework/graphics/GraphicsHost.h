#pragma once
// What the graphics core needs of the program it runs in. The images register with it, the
// display device asks it for the wanted display and reports back to it; the application object
// implements it, and tests give a small host of their own, so that the graphics core builds and
// runs without the application.
#include <cstdint>
#include <string>

namespace Gleam {

class CriticalSection;
class DDInterface;
class Image;
class MemoryImage;
class Ratio;
class Rect;
struct DirectDrawLibrary;

// What the program asks of its display.
struct DisplayRequest {
  int width = 0;
  int height = 0;
  bool want3D = false;
  // Bits per pixel asked of a full-screen display.
  int colourDepth = 32;
  // Full screen flips a back buffer; off, every present copies to the visible surface.
  bool pageFlipping = true;
};

class GraphicsHost {
 public:
  GraphicsHost() = default;
  GraphicsHost(const GraphicsHost&) = delete;
  GraphicsHost& operator=(const GraphicsHost&) = delete;

  // --- The image set ---
  virtual void RegisterMemoryImage(MemoryImage* image) = 0;
  virtual void UnregisterMemoryImage(MemoryImage* image) = 0;
  virtual void DropImageTexture(MemoryImage* image) = 0;
  // An image that was a window into the atlas image is gone.
  virtual void ForgetCachedImage(Image* atlas) = 0;
  // A shared image's last handle let go.
  virtual void SetSharedImagesReleased() = 0;
  // Entry i is min(i, 255): adds two channel values with saturation in one look-up.
  virtual const uint8_t* GetSaturatingAddTable() const = 0;

  // --- The display ---
  virtual DDInterface* GetDisplayDevice() const = 0;
  virtual bool Is3DAccelerated() const = 0;
  virtual DisplayRequest GetDisplayRequest() const = 0;
  // Guards the surfaces and the image set between the main thread and the cursor thread.
  virtual CriticalSection& GetDisplayLock() = 0;
  // The DirectDraw entry points a display device is made with.
  virtual const DirectDrawLibrary& GetDirectDrawLibrary() const = 0;
  virtual void OnDisplayInitStarting() {}
  virtual void SetPresentRect(const Rect& rect) = 0;
  // The picture's intended aspect.
  virtual Ratio GetAspectCorrection() const = 0;
  // The display cannot keep to the vertical blank: vertical sync stays off for the run.
  virtual void MarkVSyncBroken() = 0;
  // Takes the wanted 3D state; with reinitialise the display is set up again at once.
  virtual void Set3DAcceleration(bool on, bool reinitialise) = 0;
  virtual bool IsWaitingForVSync() const = 0;
  // A system message box is shown over a full-screen display: presents must not flip it away.
  virtual bool IsSystemPopupShowing() const = 0;
  // The window is an icon: the 3D device draws nothing until it is restored.
  virtual bool IsWindowMinimisedForDrawing() const = 0;
  // The settings store, where the 3D device leaves the reason it gave up.
  virtual bool WriteRegistryString(const std::string& name, const std::string& text) = 0;

 protected:
  ~GraphicsHost() = default;
};

// The program's host, from the start of its construction to the end of its destruction; images
// and display devices made without one of their own use it.
GraphicsHost* GetGraphicsHost();
void SetGraphicsHost(GraphicsHost* host);

}  // namespace Gleam
