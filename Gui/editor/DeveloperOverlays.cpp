/*
 * Draws the overlays that were switched on in the application configuration. The constructor reads
 * the switches once, and draw() then goes through them in a fixed order, later overlays covering
 * earlier ones. Object outlines come from the desktop's renderers, whose objects are held weakly,
 * so each is locked and checked before its shape is used. Texts need the skin's debug font and are
 * left out without it, while the shapes are still drawn.
 */
#include "Gui/editor/DeveloperOverlays.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Gui/scene/BasicRenderer.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/XmlValues.h"
#include "logic/Shape.h"
#include "src/varok/Bounded.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

DeveloperOverlays::DeveloperOverlays() {
  const gleam::Config& config = gleam::app_config();
  m_fps = config.get<bool>("debug/@draw_fps", false);
  // A place on the screen, clamped and reported as every number of the configuration.
  const std::string fps_pos_text = config.get<std::string>("debug/@fps_out_pos", "0;0");
  const Pair<int> fps_pos = bounded_pair<int>(std::optional<std::string_view>(fps_pos_text), Pair<int>{0, 0},
                                              bounds::place, bounds::place, Outside::clamp,
                                              ValueSource{gleam::app_config_name, "debug/@fps_out_pos"});
  m_fps_x = fps_pos.x;
  m_fps_y = fps_pos.y;
  m_shapes = config.get<bool>("debug/@draw_shapes", false);
  m_debug_out = config.get<bool>("debug/@debug_out", false);
  m_stats = config.get<bool>("debug/@draw_stats", false);
  m_shapes_rects = config.get<bool>("debug/@draw_shapes_rects", false);
  m_level_name = config.get<bool>("debug/@draw_level_name", false);
}

void DeveloperOverlays::draw(Gleam::Graphics& g, const GameDesktop& desktop) const {
  // With all switches off the frame costs one test: no font is looked up and the colour is left
  // alone.
  if (!any()) return;
  // The overlays set their own colours; this one is put back at the end so that later drawing on
  // the same context does not inherit them.
  const Gleam::Color previous = g.GetColor();
  Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
  const auto text = [&g, font](const std::string& line, int x, int y) {
    if (!font) return;
    g.SetFont(font);
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawString(to_wide(line), x, y);
  };
  if (m_fps) draw_fps(g);
  if (m_stats) {
    text("Lifes: " + std::to_string(desktop.game().lives()), 30, 100);
    text("Points: " + std::to_string(desktop.game().points()), 30, 120);
  }
  if (m_shapes) draw_shapes(g, desktop);
  if (m_shapes_rects) {
    g.SetColor(Gleam::Color(0, 0, 0));
    for (const std::shared_ptr<BasicGameRenderer>& renderer : desktop.renderers()) {
      // The lock gives null for an object that is gone, and the cast gives null both for that and
      // for an object that is not a MaterialObj, so one test covers them.
      const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(renderer->obj().lock());
      if (!material || !material->shape()) continue;
      const logic::RectF box = material->shape()->box();
      g.DrawRect(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.width()),
                 static_cast<int>(box.height()));
    }
  }
  if (m_level_name) text(desktop.level_info().level_dir, 0, 20);
  if (m_debug_out) {
    if (GameAppAccess* app = find_game_app_access()) app->draw_screens_data_debug(g);
  }
  g.SetColor(previous);
}

void DeveloperOverlays::draw_fps(Gleam::Graphics& g) const {
  Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
  if (!font) return;
  const GameAppAccess* app = find_game_app_access();
  // Without the application's access both rates are shown as 0.
  const float rates[2] = {app ? app->frame_rate() : 0.f, app ? app->frame_rate_min() : 0.f};
  const char16_t* labels[2] = {u"Fps:", u"fps_min:"};
  const char16_t* widest[2] = {u"Fps: 999", u"fps_min: 999"};
  g.SetFont(font);
  g.SetColor(Gleam::Color(255, 255, 255));
  for (int i = 0; i < 2; ++i) {
    // The second line lies one font height below the first.
    const int y = m_fps_y + i * font->GetHeight();
    g.DrawString(labels[i], m_fps_x, y);
    // The figure ends where the widest figure would, so that it stays put as it changes.
    const std::u16string figure = to_wide(std::to_string(static_cast<int>(std::lround(rates[i]))));
    // If the widest text is 60 pixels wide and the current figure 14, the figure starts 46 pixels
    // right of the label's start and ends at 60.
    g.DrawString(figure, m_fps_x + font->StringWidth(widest[i]) - font->StringWidth(figure), y);
  }
}

void DeveloperOverlays::draw_shapes(Gleam::Graphics& g, const GameDesktop& desktop) const {
  const logic::ObjsDataManager& objs = desktop.game().objs_data_manager();
  g.SetColor(Gleam::Color(0, 0, 0));
  for (const std::shared_ptr<BasicGameRenderer>& renderer : desktop.renderers()) {
    const auto material = std::dynamic_pointer_cast<logic::MaterialObj>(renderer->obj().lock());
    if (!material || !material->shape()) continue;
    const logic::PresentationDataPtr data = objs.presentation(material->presentation_curr_name());
    // The presentation is looked up by the name the object shows now, so an object may gain or
    // lose its pixels as it changes state.
    if (!data || !data->draw_shape) continue;
    const logic::Shape& shape = *material->shape();
    const logic::RectF box = shape.box();
    // Whole pixels inside the box are visited, with the far edges left out: a box from 10.3 to 13
    // gives rows 11 and 12. The shape is asked once per pixel, so the cost grows with the box's
    // area.
    for (int j = static_cast<int>(std::ceil(box.top)); static_cast<float>(j) < box.bottom; ++j) {
      for (int i = static_cast<int>(std::ceil(box.left)); static_cast<float>(i) < box.right; ++i) {
        if (shape.is_point_visible({static_cast<float>(i), static_cast<float>(j)})) g.DrawLine(i, j, i + 1, j);
      }
    }
  }
}

}  // namespace varok::game::gui
