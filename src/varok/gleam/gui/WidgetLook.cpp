/*
 * Gives a widget the skin's place, size and colours for a path, first making entries 0 and 1
 * transparent and then setting just the entries whose element has a colour.
 */
#include "src/varok/gleam/gui/WidgetLook.h"

#include "framework/widgets/Widget.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::gleam::impl {

namespace {

void colour_from(Skin& s, const std::string& element, Gleam::Widget& widget, int entry) {
  if (s.value_exist(element, "color")) widget.SetColor(entry, s.color(element));
}

}  // namespace

void apply_widget_look(Gleam::Widget& widget, const std::string& path, bool has_background,
                       std::initializer_list<const char*> later) {
  Skin& s = skin();
  const math::Point2<int> at = s.position(path);
  const math::Dimensions2 size = s.dimensions(path);
  widget.Resize(at.x, at.y, size.width, size.height);
  widget.SetColor(0, Gleam::Color(0, 0, 0, 0));
  widget.SetColor(1, Gleam::Color(0, 0, 0, 0));
  if (!has_background) {
    colour_from(s, path + "/background", widget, 0);
    colour_from(s, path + "/border", widget, 1);
  }
  int entry = 2;
  // The entry number advances even when an element has no colour, so with two names the second is
  // entry 3 regardless of the first.
  for (const char* name : later) colour_from(s, path + "/" + name, widget, entry++);
}

}  // namespace varok::gleam::impl
