/*
 * Paints debugging text and boxes onto a Graphics from what a GameDesktop holds at that moment.
 * The constructor reads three switches from the application's config, each off when its key is
 * absent. draw tests them one by one, leaves g untouched when none is set, and otherwise puts the
 * former colour back at the end.
 */
#include "Gui/DeveloperOverlays.h"

#include <memory>
#include <string>

#include "Gui/BasicRenderer.h"
#include "Gui/GameDesktop.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/Shape.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

DeveloperOverlays::DeveloperOverlays() {
  const gleam::Config& config = gleam::app_config();
  m_stats = config.get<bool>("debug/@draw_stats", false);
  m_shapes_rects = config.get<bool>("debug/@draw_shapes_rects", false);
  m_level_name = config.get<bool>("debug/@draw_level_name", false);
}

void DeveloperOverlays::draw(Gleam::Graphics& g, const GameDesktop& desktop) const {
  if (!any()) return;
  const Gleam::Color previous = g.GetColor();
  Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
  const auto text = [&g, font](const std::string& line, int x, int y) {
    // Without the font the texts are left out, while the boxes are still drawn.
    if (!font) return;
    g.SetFont(font);
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawString(to_wide(line), x, y);
  };
  if (m_stats) {
    text("Lifes: " + std::to_string(desktop.game().lives()), 30, 100);
    text("Points: " + std::to_string(desktop.game().points()), 30, 120);
  }
  if (m_shapes_rects) {
    g.SetColor(Gleam::Color(0, 0, 0));
    for (const std::shared_ptr<BasicGameRenderer>& renderer : desktop.renderers()) {
      // A renderer whose object is gone yields null here and is skipped like one whose object is
      // no MaterialObj.
      const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(renderer->obj().lock());
      if (!material || !material->shape()) continue;
      const logic::RectF box = material->shape()->box();
      // The casts cut fractions off: a left of 10.7 and a width of 20.9 are drawn as 10 and 20.
      g.DrawRect(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.width()),
                 static_cast<int>(box.height()));
    }
  }
  if (m_level_name) text(desktop.level_info().level_dir, 0, 20);
  g.SetColor(previous);
}

}  // namespace varok::game::gui
