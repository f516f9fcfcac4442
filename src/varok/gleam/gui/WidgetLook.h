#pragma once
// The look that the skin gives a widget-backed control by its path: its place and size, and its
// colour table. Entries 0 and 1 (background and border) stay transparent under a background
// picture, which is the control's own look; otherwise they, like the later entries, take the
// colour of their element when it names one and keep the framework's default when not.
#include <initializer_list>
#include <string>

namespace Gleam {
class Widget;
}

namespace varok::gleam::impl {

// `later` names the elements of entries 2, 3, ... in order.
void apply_widget_look(Gleam::Widget& widget, const std::string& path, bool has_background,
                       std::initializer_list<const char*> later);

}  // namespace varok::gleam::impl
