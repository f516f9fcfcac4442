/*
 * Runs a hosted Flash control from construction through playback and rendering to teardown. Areas
 * reported to Invalidate gather in pendingRect, Update marks the widget dirty while needsRender is
 * set, and Draw brings renderImage up to date before copying it out. Nothing shows before the
 * first Resize, which creates that image. Playback rests on two shared values: state says whether
 * the movie runs or has ended, and pauseCount lets pauses overlap, including the one Update takes
 * while the application is inactive.
 */
#include "framework/widgets/FlashWidget.h"

#include <algorithm>
#include <utility>

#include "framework/common/Common.h"
#include "framework/widgets/ControlSite.h"
#include "framework/graphics/DDImage.h"
#include "framework/widgets/FlashControl.h"
#include "framework/widgets/FlashSink.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Text.h"
#include "platform/WinMessages.h"

namespace Gleam {

namespace {

constexpr int kFlashWidgetArrowCursor = 0;
constexpr int kHandCursor = 1;

// Turns position and size into edges: x 10 and width 30 give left 10 and right 40.
ole::WinRect FlashWidgetEdgesOf(const Rect& r) { return ole::WinRect{r.x, r.y, r.x + r.width, r.y + r.height}; }

// Smallest rectangle around both, including any gap between them: (0, 0, 10, 10) with (20, 5, 10,
// 10) gives (0, 0, 30, 15).
Rect Union(const Rect& a, const Rect& b) {
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return Rect(left, top, right - left, bottom - top);
}

// Lets go of a counted object; one that others still hold forgets the widget first.
template <typename Counted>
void ReleaseFromWidget(Counted*& object) {
  if (object == nullptr) return;
  // The member is null before Detach or Release runs, so code they reach cannot pick the object up
  // again through the widget.
  Counted* held = std::exchange(object, nullptr);
  if (held->refCount > 1) held->Detach();
  held->Release();
}

}  // namespace

FlashWidget::FlashWidget(int widgetId, FlashEventListener* eventListener)
    : FlashWidget(widgetId, eventListener, CreateFlashControl()) {}

FlashWidget::FlashWidget(int widgetId, FlashEventListener* eventListener, std::unique_ptr<FlashControl> hosted)
    : id(widgetId), listener(eventListener), control(std::move(hosted)) {
  // The site is made even without a control, while the sink then stays null, which the destructor
  // allows for.
  site = new ControlSite(this);
  site->AddRef();
  if (!control) return;

  void* clientSite = nullptr;
  if (site->QueryInterface(ole::InterfaceId::OleClientSite, &clientSite) == ole::kOk) {
    auto* asClientSite = static_cast<ole::OleClientSite*>(clientSite);
    control->SetClientSite(asClientSite);
    // Transparent: the control draws over whatever the widget put under it.
    control->PutWindowMode(u"Transparent");
    control->DoVerb(FlashControl::kVerbInPlaceActivate, asClientSite);
    // Gives back the reference that QueryInterface adds by COM rules; the widget's own from AddRef
    // remains.
    asClientSite->Release();
  }
  sink = new FlashSink(this);
  sink->AddRef();
  sink->Connect(control.get());
}

// The sink stops listening before the control closes, and the site, which the control was given,
// is let go only after the control is destroyed.
FlashWidget::~FlashWidget() {
  renderImage.reset();
  if (sink != nullptr) sink->Disconnect();
  ReleaseFromWidget(sink);
  if (control) control->Close(false);
  control.reset();
  ReleaseFromWidget(site);
}

// Without a manager there is no focus to ask about, so the widget counts as active.
bool FlashWidget::AppIsActive() const { return manager == nullptr || manager->appHasFocus; }

void FlashWidget::SetCursor(int type) {
  if (manager != nullptr && manager->app != nullptr) manager->app->SetCursorType(type);
}

bool FlashWidget::LoadMovie(const std::string& path) {
  if (!control) return false;
  const std::string fullPath = GetFullPath(path);
  control->PutMovie(platform::to_utf16(fullPath, platform::kCodePageAnsi).value_or(u""));
  movieLoaded = true;
  if (pauseCount == 0 && control->Play() != ole::kOk) return false;
  if (isOver && manager != nullptr) {
    // SendMouseMessage adds the origin back, so it is taken off here: with the widget at (100, 50)
    // and the mouse at (130, 70), (30, 20) goes in and (130, 70) is packed.
    const Point origin = GetManagerPosition();
    SendMouseMessage(platform::WM_MOUSEMOVE, 0, manager->lastMouseX - origin.x, manager->lastMouseY - origin.y);
  }
  state = kPlaying;
  return true;
}

void FlashWidget::SuspendPlayback() {
  ++pauseCount;
  // An ended movie stays ended, but the pause is already counted, so its resume still balances.
  if (state == kEnded) return;
  state = kNotPlaying;
  if (pauseCount == 1 && control) control->StopPlay();
}

void FlashWidget::ResumePlayback() {
  if (pauseCount == 0) return;  // a resume without its pause
  if (--pauseCount != 0 || state == kEnded) return;
  // Nothing to play until a movie is loaded; playing nothing would count as its end.
  if (!movieLoaded) return;
  state = kPlaying;
  if (control) control->Play();
}

void FlashWidget::Update() {
  Widget::Update();
  // The inactivity pause is one more count beside the owner's. If the owner has paused once,
  // losing the focus makes it 2 and regaining it returns to 1, so the movie stays stopped.
  if (pauseWhileInactive) {
    if (!AppIsActive()) {
      if (!pausedForInactivity) {
        SuspendPlayback();
        pausedForInactivity = true;
      }
      // Neither the end check nor the dirty mark below is reached while inactive; pendingRect
      // keeps collecting until the focus returns.
      return;
    }
    if (pausedForInactivity) {
      ResumePlayback();
      pausedForInactivity = false;
    }
  }
  if (state == kPlaying && control) {
    bool playing = true;
    if (control->IsPlaying(&playing) == ole::kOk && !playing) {
      // Set before the callback, so the end is reported once and a listener that loads another
      // movie from it keeps the new state.
      state = kEnded;
      if (listener != nullptr && pauseCount == 0) listener->OnMovieEnded(id);
    }
  }
  if (needsRender) MarkDirty();
}

void FlashWidget::Invalidate(const Rect& area) {
  if (needsRender) {
    pendingRect = Union(pendingRect, area);
  } else {
    // What pendingRect holds now was already rendered, so it is replaced, not joined.
    pendingRect = area;
    needsRender = true;
  }
}

void FlashWidget::InvalidateWhole() {
  pendingRect = GetRect();
  needsRender = true;
}

void FlashWidget::NotifyColourSchemeChanged() {
  InvalidateWhole();
  MarkDirty();
}

void FlashWidget::CreateRenderImage() {
  // A widget outside a manager falls back on the global host; with no host at all the image gets a
  // null device.
  WidgetHost* app = manager != nullptr && manager->app != nullptr ? manager->app : GetWidgetHost();
  renderImage = std::make_unique<DDImage>(app != nullptr ? app->GetDisplayDevice() : nullptr);
  renderImage->CreateBlank(width, height);
  renderImage->ForceAlphaFlags(false, false);
}

void FlashWidget::Resize(int newX, int newY, int newWidth, int newHeight) {
  Widget::Resize(newX, newY, newWidth, newHeight);
  // The new image is blank: all of it must be rendered.
  pendingRect = Rect(x, y, width, height);
  needsRender = true;
  CreateRenderImage();
  if (control) control->SetObjectRects(FlashWidgetEdgesOf(GetRect()), FlashWidgetEdgesOf(GetRect()));
}

void FlashWidget::DrawBackground(Graphics* g) {
  if (backgroundColor.alpha != 0) {
    g->SetColor(backgroundColor);
    g->FillRect(0, 0, width, height);
  }
  if (backgroundImage != nullptr) {
    if (backgroundRect.width > 0 && backgroundRect.height > 0)
      g->DrawImage(backgroundImage, 0, 0, backgroundRect);
    else
      g->DrawImage(backgroundImage, 0, 0);
  }
}

void FlashWidget::Draw(Graphics* g) {
  if (needsRender && renderImage) {
    // The pending area is in the widget rectangle's coordinates; the image starts at the widget.
    const Rect clip(pendingRect.x - x, pendingRect.y - y, pendingRect.width, pendingRect.height);
    // A widget at (100, 50) with the pending area (110, 60, 20, 20) renders the part (10, 10, 20,
    // 20) of the image.
    Graphics target(renderImage.get());
    // Only the pending area is rendered again, so only there may the background cover the old
    // rendering.
    target.ClipRect(clip);
    DrawBackground(&target);
    if (control && control->HasView())
      control->Draw(FlashControl::kAspectContent, 1, renderImage.get(), clip, ole::WinRect{0, 0, width, height});
    needsRender = false;
  }
  if (renderImage) g->DrawImage(renderImage.get(), 0, 0);
}

void FlashWidget::SendMouseMessage(uint32_t message, uintptr_t keys, int mouseX, int mouseY) {
  if (!control) return;
  const Point origin = GetManagerPosition();
  intptr_t result = 0;
  control->OnWindowMessage(message, keys, platform::make_lparam(mouseX + origin.x, mouseY + origin.y), &result);
}

// Any kind other than the arrow shows as a hand; kNoCursor leaves both the cursor and customCursor
// as they were.
void FlashWidget::SyncCursor() {
  if (!control) return;
  const int kind = control->CursorKind();
  if (kind == FlashControl::kArrowCursor) {
    customCursor = false;
    SetCursor(kFlashWidgetArrowCursor);
  } else if (kind != FlashControl::kNoCursor) {
    customCursor = true;
    SetCursor(kHandCursor);
  }
}

void FlashWidget::MouseMove(int mouseX, int mouseY) {
  Widget::MouseMove(mouseX, mouseY);
  SendMouseMessage(platform::WM_MOUSEMOVE, 0, mouseX, mouseY);
  if (isOver) SyncCursor();
}

void FlashWidget::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseDown(mouseX, mouseY, button, clickCount);
  if (button != 0) return;
  SendMouseMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, mouseX, mouseY);
  SyncCursor();
}

void FlashWidget::MouseUp(int mouseX, int mouseY, int button, int clickCount) {
  Widget::MouseUp(mouseX, mouseY, button, clickCount);
  if (button != 0) return;
  SendMouseMessage(platform::WM_LBUTTONUP, 0, mouseX, mouseY);
  SyncCursor();
}

void FlashWidget::MouseDrag(int mouseX, int mouseY) {
  Widget::MouseDrag(mouseX, mouseY);
  // The message below claims a held left button, so drags with other buttons alone stop here.
  if (manager == nullptr || !manager->IsLeftButtonHeld()) return;
  SendMouseMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, mouseX, mouseY);
  SyncCursor();
}

void FlashWidget::MouseLeave() {
  Widget::MouseLeave();
  if (control) {
    // Off the control altogether, wherever the widget is.
    intptr_t result = 0;
    // Sent directly, because SendMouseMessage would add the origin: for a widget at (100, 50) the
    // control would get (99, 49).
    control->OnWindowMessage(platform::WM_MOUSEMOVE, 0, platform::make_lparam(-1, -1), &result);
  }
  customCursor = false;
  SetCursor(kFlashWidgetArrowCursor);
}

}  // namespace Gleam
