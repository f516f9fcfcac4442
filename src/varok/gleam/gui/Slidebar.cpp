#include "src/varok/gleam/gui/Slidebar.h"

#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/gui/WidgetRegistry.h"

namespace varok::gleam {

namespace {

using SlidebarRegistry = impl::WidgetRegistry<Slidebar, impl::Listener>;

// The thumb is looked up before the slider exists: a missing one throws with nothing registered.
Gleam::Image* skin_thumb(const std::string& path) { return skin().image(path + "/thumb"); }

// A whole percent set as percent / 100 often has no exact binary fraction: 0.29 times 100 gives
// 28.999999999999996, which truncates to 28, and a volume shown and reported back would lose one
// each time. The margin lets such a value reach its percent; it is far below what a pixel of any
// slider moves, so a fraction between two percents still truncates to the lower one.
int percent_of(double fraction) { return static_cast<int>(fraction * 100.0 + 1e-9); }

}  // namespace

Slidebar::Slidebar(Gleam::WidgetContainer& host, const std::string& path)
    : Slidebar(host, skin().find_image(path + "/track"), skin_thumb(path)) {
  const math::Point2<int> at = skin().position(path);
  const math::Dimensions2 size = skin().dimensions(path);
  Resize(at.x, at.y, size.width, size.height);
}

Slidebar::Slidebar(Gleam::WidgetContainer& host, Gleam::Image* track, Gleam::Image* thumb)
    : Gleam::Slider(track, thumb, SlidebarRegistry::instance().register_control(this), SlidebarRegistry::instance().listener()) {
  host.AddWidget(this);
}

Slidebar::~Slidebar() {
  SlidebarRegistry::instance().unregister(Gleam::Slider::id);
  if (parent != nullptr) parent->RemoveWidget(this);
}

int Slidebar::value() const { return percent_of(Gleam::Slider::value); }

void impl::Listener::OnSliderValue(int id, double value) {
  Slidebar* bar = SlidebarRegistry::instance().find(id);
  if (bar != nullptr && bar->m_on_change) bar->m_on_change(percent_of(value));
}

}  // namespace varok::gleam
