/*
 * Shows the animated title picture and leads from it into play. Buttons, number keys, Enter and
 * clicks end in open_level, play_campaign or open_diary, which act only while this screen is on
 * top and a session controller exists. The two level openers share one campaign manager, made on
 * first need and kept as long as the screen. The animations advance by the fixed step taken from
 * the screen system in the constructor, once per on_calculate, and on_draw paints their present
 * state.
 */
#include "main/TitleScreen.h"

#include <algorithm>

#include "Gui/DiaryScreen.h"
#include "Gui/MenuStandIns.h"
#include "Gui/ScreenSystem.h"
#include "Gui/SessionController.h"
#include "Core/CampaignProgressBase.h"
#include "main/CampaignLevels.h"
#include "main/CampaignManager.h"
#include "main/GameScreen.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/TextTooltip.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/App.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

constexpr const char* kTitlePath = "menu/title";
constexpr const char* kTooltipPath = "menu/tooltip";
// The title stands where the campaign map's diary button will: 'D' opens the diary.
constexpr int kDiaryKey = 9;
// Takes the number keys of the demo levels over the title.
class LevelKeysControl : public gleam::Control {
 public:
  LevelKeysControl(gleam::Control& parent, std::function<void(int)> on_number)
      : gleam::Control(parent, std::string()), m_on_number(std::move(on_number)) {}
  // Claims just the events that number() maps to a positive value; the rest are left to other
  // controls.
  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override {
    result.set(number(event) > 0);
  }
  // Expects an event that accept_event has claimed. The callback subtracts 1 from the number to
  // index demo_levels(), so a 0 must not get this far.
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override {
    m_on_number(number(event));
    result.set(true);
  }

 private:
  // 1 to 8 for the keys '1' to '8' going down, kDiaryKey for 'D'; 0 for anything else.
  static int number(const gleam::events::Event& event) {
    const auto* key = dynamic_cast<const gleam::KeyPressEvent*>(&event);
    // Repeats are ignored, so holding a key down opens one screen and not a series of them.
    if (key == nullptr || key->repeat()) return 0;
    if (key->key() == 'D') return kDiaryKey;
    if (key->key() < '1' || key->key() > '8') return 0;
    // '3' minus '0' is 3, which the constructor's callback turns into index 2, "pantry".
    return key->key() - '0';
  }
  std::function<void(int)> m_on_number;
};

// Seconds per character of the title's caption as it writes itself out.
constexpr float kRevealStep = 0.08f;

}  // namespace

TitleScreen::TitleScreen(ScreenSystem& system)
    : BasicScreen(system, kTitlePath), m_step(system.step_seconds()) {
  const std::string path = kTitlePath;
  m_background = gleam::common_skin().image_at(path + "/background", false);
  m_caption = std::make_unique<gleam::StaticText>(control(), path + "/caption");
  m_hint = std::make_unique<gleam::StaticText>(control(), path + "/hint");
  for (gleam::StaticText* text : {m_caption.get(), m_hint.get()}) text->spot().set_align(1);
  // The caption is revealed by update_reveal in on_calculate: with a step of 0.01 seconds, 0.08
  // seconds per character means a new letter about every eighth step.
  m_caption->start_reveal(1, kRevealStep);
  // A lantern that fails to load costs only the lantern: the fault is reported and the title opens
  // without it.
  try {
    m_lantern.load_from_skin(path + "/lantern");
    m_lantern.play();
  } catch (const std::exception& e) {
    report_data_fault(std::string("The title's lantern is left out: ") + e.what());
  }
  m_bell = std::make_unique<gleam::ImagePushButton>(control(), path + "/bell");
  m_bell->set_tooltip(gleam::TextTooltip::create(kTooltipPath, u"menu/title/bell"));
  // Over the title picture, which covers the screen's own background.
  m_emblem = gleam::common_skin().animation_render(path + "/emblem");
  const math::Point2<int> at = gleam::common_skin().position(path + "/emblem");
  m_emblem->set_position(static_cast<float>(at.x), static_cast<float>(at.y));
  m_sail = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/sail");
  m_sail->set_on_click([this] { play_campaign(); });
  m_leave = std::make_unique<gleam::ImageTextPushButton>(control(), path + "/leave");
  // The button takes the same way out as the Escape key, so both ask before closing.
  m_leave->set_on_click([this] { on_escape(); });
  m_level_keys = std::make_unique<LevelKeysControl>(control(), [this](int n) {
    // The diary's number has to be handled before the indexing below, since 9 lies just past the
    // eight levels. A ninth demo level would need another number for the diary.
    if (n == kDiaryKey) return open_diary();
    open_level(demo_levels()[static_cast<size_t>(n - 1)]);
  });
  m_level_keys->set_position({0, 0});
  m_level_keys->set_dimensions(control().dimensions());
}

const std::vector<std::string>& TitleScreen::demo_levels() {
  static const std::vector<std::string> levels = {"pier", "garden", "pantry", "study", "orchard", "attic", "twins", "cellar"};
  return levels;
}

void TitleScreen::open_level(const std::string& name) {
  // The cast holds because the constructor accepts nothing but a ScreenSystem and hands that one
  // to the base class.
  auto& game = static_cast<ScreenSystem&>(screen_system());
  // Input that arrives while another screen lies on top is dropped, so a second level is not
  // stacked over the first.
  if (game.top_screen() != this || !game.session_controller()) return;
  if (!m_manager) m_manager = std::make_unique<CampaignManager>(*game.session_controller());
  std::shared_ptr<GameScreen> screen = open_campaign_level(game, *m_manager, name);
  // No screen means that the level could not be opened; the title then simply stays.
  if (screen) game.session_controller()->push_screen(screen);
}

void TitleScreen::play_campaign() {
  auto& game = static_cast<ScreenSystem&>(screen_system());
  if (game.top_screen() != this || !game.session_controller()) return;
  if (!m_manager) m_manager = std::make_unique<CampaignManager>(*game.session_controller());
  core::CampaignProgressBase* progress = m_manager->campaign_progress();
  // With no progress or no open level the list is empty and the button does nothing.
  const std::vector<StrDup> open = progress ? progress->open_levels() : std::vector<StrDup>();
  if (!open.empty()) m_manager->start_level(open.front());
}

void TitleScreen::open_diary() {
  auto& game = static_cast<ScreenSystem&>(screen_system());
  if (game.top_screen() == this && game.session_controller())
    game.session_controller()->push_modal_screen(DiaryScreen::create(game));
}

// Defined here, where CampaignManager and ImageTextPushButton are complete types; the header only
// declares them.
TitleScreen::~TitleScreen() = default;

void TitleScreen::on_calculate() {
  BasicScreen::on_calculate();
  m_lantern.update(m_step);
  m_emblem->add_time(m_step);
  m_caption->update_reveal(m_step);
}

void TitleScreen::on_draw(Gleam::Graphics& g) {
  const math::Dimensions2 size = gleam::screen_size();
  // The picture is stretched over the whole screen and therefore comes first; the emblem and the
  // lantern would be covered if they were drawn before it.
  if (m_background) {
    g.DrawImageStretched(m_background.get(), Gleam::Rect(0, 0, size.width, size.height),
                         Gleam::Rect(0, 0, m_background->width, m_background->height));
  }
  m_emblem->render(g);
  m_lantern.draw(g);
}

void TitleScreen::on_escape() {
  auto& game = static_cast<ScreenSystem&>(screen_system());
  // Shuts down only when close_request returns true; otherwise the title goes on.
  if (game.app().close_request()) game.app().Shutdown();
}

void install_title_screen() {
  // Has to be set before the menu opens the campaign. Each call makes a new screen, so the caption
  // writes itself out again and a new manager is made when needed; the resume flag makes no
  // difference.
  menu_stand_ins().campaign = [](ScreenSystem& system, bool /*resume*/) -> std::shared_ptr<BasicScreen> {
    return std::make_shared<TitleScreen>(system);
  };
}

}  // namespace varok::game::gui
