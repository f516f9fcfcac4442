/*
 * Shows a tooltip in three phases, fade-in, hold and fade-out, from a picture rendered once in the
 * constructor. Updating and drawing pick the phase with the same chain of tests, so the two must
 * change together. The life time, a click on the picture and the poster's close request all end
 * the hold through m_life alone; neither fade is cut short.
 */
#include "Gui/play/TooltipRenderer.h"

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Gui/scene/ElementDisappearance.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GameAction.h"
#include "logic/TooltipInterface.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextTooltip.h"

namespace varok::game::gui {

namespace {

int g_living = 0;
gleam::ConfigValueReadOnly<bool> tooltip_debug_out("debug/@debug_out", false);
// Between the tooltip's tail and the point it shows.
constexpr int kGap = 20;

}  // namespace

// The poster keeps a weak reference and may hold it past the renderer's end: the request then
// closes nothing.
class TooltipRenderer::CloseRequest : public logic::TooltipInterface {
 public:
  explicit CloseRequest(TooltipRenderer* renderer) : m_renderer(renderer) {}
  void close() override {
    if (m_renderer != nullptr) m_renderer->close();
  }
  void detach() { m_renderer = nullptr; }

 private:
  TooltipRenderer* m_renderer;
};

TooltipRenderer::TooltipRenderer(GameDesktop* desktop, logic::GameActionCreateTooltip& request)
    : BasicGameRenderer(desktop, levels_drawing::texts) {
  ++g_living;
  m_closed_notice = request.on_closed;
  m_close_request = std::make_shared<CloseRequest>(this);
  request.tooltip_intertface = m_close_request;
  const std::string& path = request.skin_path;
  // A tooltip holds the level's end while it shows.
  m_life = gleam::skin_access().float_value_in(path, "life_time", 10.0f, bounds::effect_seconds);

  auto tooltip = gleam::TextTooltip::create(path, gleam::skin_access().text(request.text_key));
  lib::place_tooltip(*tooltip, request.position_x, request.position_y, kGap, desktop->play_area_rect());
  m_position = tooltip->position();
  const math::Dimensions2 size = tooltip->dimensions();
  m_picture = std::make_shared<Gleam::MemoryImage>();
  m_picture->CreateBlank(size.width, size.height);
  {
    // The picture has its own origin, so the control is drawn at 0, 0 and its place on the field
    // is kept in m_position. The block ends the drawing context before the fades get the picture.
    Gleam::Graphics g(m_picture.get());
    tooltip->draw_to(g, 0, 0);
  }

  gleam::SkinAccess& common = gleam::common_skin_access();
  // Without its values the tooltip still comes in whole.
  AlphaFadeParams fade_in{255, 255}, fade_out;
  // Two separate flags, so that a failure of the first read does not short-circuit the second.
  const bool loaded0 = AppearanceByAlpha::read_params(common, path + "/AppearanceByAlphaParams", fade_in);
  const bool loaded1 = DisappearanceByAlpha::read_params(common, path + "/DisappearanceByAlphaParams", fade_out);
  VAROK_EXPECT(loaded0 && loaded1);
  m_appearance = std::make_shared<AppearanceByAlpha>(m_picture, 0.0f, fade_in);
  // Starts from the alpha the fade-in ends on, so that the two fades meet at the same value.
  m_disappearance = std::make_shared<DisappearanceByAlpha>(m_picture, fade_in.alpha_dst, fade_out);

  m_client.set_sender(desktop->game_packet_sender());
  // A tooltip never holds the level up.
  m_client.subscribe(logic::game_action_effects_finished, [](logic::GameAction&) {});
  m_client.subscribe(logic::game_action_on_click, [this](logic::GameAction&) {
    const math::Point2<int> p = scene_host()->cursor_pos();
    const math::Rect2<int> box(m_position, math::Dimensions2{m_picture->Width(), m_picture->Height()});
    // A click during the fade-in leaves it running; with no life left the hold is then skipped.
    if (box.contains(p)) m_life = 0;
  });
}

TooltipRenderer::~TooltipRenderer() {
  --g_living;
  // The poster may still own the close handle, and the click handler captured this renderer, so
  // both ties are cut here.
  m_close_request->detach();
  m_client.disconnect_all();
}

int TooltipRenderer::living_count() { return g_living; }

void TooltipRenderer::update(float dt) {
  if (!m_appearance->is_finished()) {
    m_appearance->update(dt);
  } else if (m_life > 0) {
    // Time is not carried over between phases: with 0.01 left and a step of 0.03 the life becomes
    // -0.02, and the fade-out gets its first step in the next update.
    m_life -= dt;
  } else if (!m_disappearance->is_finished()) {
    m_disappearance->update(dt);
  }
}

void TooltipRenderer::draw(Gleam::Graphics& g) {
  if (!m_appearance->is_finished()) {
    m_appearance->draw(g, m_position);
  } else if (m_life > 0) {
    // The hold draws the picture without passing an alpha, so it matches the fade-in's end only
    // when that is 255.
    VAROK_EXPECT(m_appearance->alpha_dst() == 255);
    g.DrawImage(m_picture.get(), m_position.x, m_position.y);
  } else if (!m_disappearance->is_finished()) {
    m_disappearance->draw(g, m_position);
  }
  if (tooltip_debug_out.value()) {
    g.SetColor(Gleam::Color(255, 255, 255, 255));
    g.SetFont(gleam::skin_access().find_font("DebugFont"));
    if (g.font != nullptr) g.DrawString(to_wide("n = " + std::to_string(g_living)), m_position.x, m_position.y);
  }
}

bool TooltipRenderer::is_finished() const {
  if (!m_disappearance->is_finished()) return false;
  // An expired callback and an empty std::function are both skipped; calling the empty one would
  // throw.
  if (const std::shared_ptr<std::function<void()>> notice = m_closed_notice.lock(); notice && *notice) (*notice)();
  return true;
}

}  // namespace varok::game::gui
