/*
 * Holds the one process-wide font maker in a function-local static, built on first use, so
 * installing one during static initialisation works in any order.
 */
#include "framework/widgets/WidgetFont.h"

#include <utility>

#include "framework/graphics/Font.h"

namespace Gleam {

namespace {

// Main thread only, like every widget.
SystemFontMaker& Maker() {
  static SystemFontMaker maker;
  return maker;
}

}  // namespace

SystemFontMaker SetSystemFontMaker(SystemFontMaker maker) { return std::exchange(Maker(), std::move(maker)); }

std::unique_ptr<Font> MakeSystemFont(const SystemFontRequest& request) { return Maker() ? Maker()(request) : nullptr; }

}  // namespace Gleam
