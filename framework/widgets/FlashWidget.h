#pragma once
// Plays a Shockwave Flash movie inside the widget tree by hosting the player control windowless:
// the widget is the control's site, forwards mouse input to it as window messages, collects the
// areas it invalidates, has it render into an image of the widget's size and draws that image.
// Without a player on the system the widget has no control: it loads nothing and shows only its
// background.
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

namespace Gleam {

class ControlSite;
class DDImage;
class FlashControl;
class FlashSink;

class FlashEventListener {
 public:
  virtual ~FlashEventListener() = default;

  // Not while a pause is in force.
  virtual void OnMovieEnded(int /*widgetId*/) {}
  virtual void OnMovieCommand(int /*widgetId*/, const std::string& /*command*/, const std::string& /*arguments*/) {}
};

class FlashWidget : public Widget {
 public:
  static constexpr int kNotPlaying = 0;
  static constexpr int kPlaying = 1;
  static constexpr int kEnded = 2;

  // Finds the system's player (there is none here).
  FlashWidget(int widgetId, FlashEventListener* eventListener);
  // Hosts the given control; null is a system without a player.
  FlashWidget(int widgetId, FlashEventListener* eventListener, std::unique_ptr<FlashControl> hosted);
  ~FlashWidget() override;

  void Update() override;
  void Draw(Graphics* g) override;
  // The whole control renders again.
  void NotifyColourSchemeChanged() override;
  // Makes a new render image of the new size.
  void Resize(int newX, int newY, int newWidth, int newHeight) override;
  void MouseLeave() override;
  void MouseMove(int mouseX, int mouseY) override;
  void MouseDown(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseUp(int mouseX, int mouseY, int button, int clickCount) override;
  void MouseDrag(int mouseX, int mouseY) override;

  // Under the control's rendering: the colour (unless transparent), then the image.
  virtual void DrawBackground(Graphics* g);

  // False without a control or when the control will not play.
  bool LoadMovie(const std::string& path);
  // Nested: the movie plays again after the last resume.
  void SuspendPlayback();
  void ResumePlayback();
  bool HasControl() const { return control != nullptr; }

  // From the site: an area of the control (in the widget rectangle's coordinates) to render.
  void Invalidate(const Rect& area);
  void InvalidateWhole();

  int id;
  FlashEventListener* listener;
  int state = kNotPlaying;
  ControlSite* site = nullptr;
  FlashSink* sink = nullptr;
  std::unique_ptr<FlashControl> control;
  // The site and the sink while they exist.
  int liveObjects = 0;
  int pauseCount = 0;
  bool pauseWhileInactive = true;
  // A pause the widget took itself because the application lost the focus.
  bool pausedForInactivity = false;
  bool movieLoaded = false;
  bool needsRender = true;
  Rect pendingRect;
  std::unique_ptr<DDImage> renderImage;
  // Alpha 0: no fill.
  Color backgroundColor{0, 0, 0, 0};
  // Not owned; the rectangle (all 0 for the whole image) is the part drawn.
  Image* backgroundImage = nullptr;
  Rect backgroundRect;
  // The control shows a cursor of its own.
  bool customCursor = false;

 private:
  void CreateRenderImage();
  // Packs the position as the control's window messages do, in manager coordinates.
  void SendMouseMessage(uint32_t message, uintptr_t keys, int mouseX, int mouseY);
  void SyncCursor();
  void SetCursor(int type);
  bool AppIsActive() const;
};

}  // namespace Gleam
