/*
 * Builds the main menu from the skin and leads from its buttons to the screens behind them. A game
 * starts in on_play, which may ask for the mode, and goes on in start_game, which either begins a
 * new game or asks whether to continue; open_campaign and the two push methods then open the
 * campaign. Questions with a callback are pushed as modal screens, and the callback pops the
 * question before acting on the answer. Session, player and controller are fetched again by the
 * handlers that need them, and a null one ends the action quietly. Each activation looks after the
 * logged-in player first, since the greeting and the gallery button depend on it.
 */
#include "Gui/screens/MainMenuScreen.h"

#include <exception>
#include <map>

#include "Gui/scene/SkinNumbers.h"
#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/Profile.h"
#include "Core/ProfilesList.h"
#include "Core/Session.h"
#include "Gui/screens/BestResultsScreen.h"
#include "Gui/editor/BrushEffectEditor.h"
#include "Gui/screens/ComicsScreen.h"
#include "Gui/screens/GalleryScreen.h"
#include "Gui/editor/ItemsHtml.h"
#include "Gui/screens/MenuScreens.h"
#include "Gui/screens/Painter.h"
#include "Gui/screens/OptionsScreen.h"
#include "Gui/screens/PlayerScreens.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/common/Common.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "platform/FileSystem.h"
#include "platform/Shell.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "src/varok/gleam/a3d/AnimationRender.h"
#include "src/varok/gleam/gui/App.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/gui/TextSpotProp.h"

namespace varok::game::gui {

// Core/TextConversions.h declares it, but that header and the campaign's cannot be included
// together (both bring a text conversion of the same name into one namespace).
std::string publisher_folder();

namespace {

constexpr const char* kMenuPath = "menu/main";
constexpr const char* kAnimationFile = "data/Gui/Screens/MainMenu/animation.a3d";
constexpr const char* kTitlePicture = "data\\Gui\\Backgrounds\\menu-title";
constexpr const char* kBracketLeft = "data\\Gui\\Buttons\\main-menu-bracket-left";
constexpr const char* kBracketRight = "data\\Gui\\Buttons\\main-menu-bracket-right";
constexpr const char* kWebsiteFile = "website.url";
constexpr const char* kStartComics = "menu/comics/start";
constexpr const char* kStartComicsPictures = "data/Gui/Comics/start";
constexpr int kKeyB = 66;
constexpr int kKeyD = 68;

LogCategory& menu_log() {
  static LogCategory category("Game.MainMenu", log_information_bit);
  return category;
}

LogCategory& campaign_log() {
  static LogCategory category("Game.Campaign", log_information_bit);
  return category;
}

bool menu_cheating() { return gleam::app_config().get<bool>("debug/@cheating", false); }

// What the play button asks of the player's progress, read in one place.
struct PlayState {
  bool no_open_level = false;
  bool never_played = true;
  std::string current_level;
};

// Takes a snapshot, which does not follow later changes. Without progress the defaults stand:
// never played, but not out of levels. start_game then goes to a new game without calling
// fresh_campaign.
PlayState play_state(core::Session& session) {
  PlayState state;
  if (core::CampaignProgressBase* progress = session.progress()) {
    state.no_open_level = progress->open_levels().empty();
    state.never_played = progress->play_time() == 0;
    if (!progress->level_id_curr().empty()) state.current_level = progress->level_id_curr().c_str();
  }
  return state;
}

// The developer start happens once per run of the program.
bool& developer_start_done() {
  static bool done = false;
  return done;
}

}  // namespace

// The size comes from the picture, while the skin gives position and scale. A missing picture is
// an error here, unlike the background animation, which the menu can do without.
void place_logo(gleam::ImageSpot& logo, const std::string& path) {
  gleam::SkinAccess& skin = gleam::skin_access();
  Gleam::Image* image = skin.find_image(path);
  if (image == nullptr) throw_runtime_error(VAROK_PLACE, "Image resource not found: " + path);
  logo.set_image(image);
  logo.set_position(skin.position(path));
  logo.set_dimensions({image->Width(), image->Height()});
  logo.set_scale(skin.float_value_in(path, "scale", 1.0f, Range<float>{0.0f, 16.0f}));
}

MainMenuScreen::MainMenuScreen(ScreenSystem& system)
    : BasicScreen(system, kMenuPath), m_background(std::make_shared<gleam::a3d::AnimationRender>()) {
  const std::string path = kMenuPath;
  // Joins a skin path and a member function into a button. The click handler keeps `this` and the
  // handler, but not `path`, which is a local of the constructor and gone by the time of a click.
  const auto button = [this, &path](const char* name, void (MainMenuScreen::*handler)()) {
    auto made = std::make_unique<gleam::ImageTextPushButton>(control(), path + name);
    made->set_on_click([this, handler] { (this->*handler)(); });
    return made;
  };
  m_play = button("/play", &MainMenuScreen::on_play);
  m_options = button("/options", &MainMenuScreen::on_options);
  m_results = button("/results", &MainMenuScreen::on_results);
  m_exit = button("/exit", &MainMenuScreen::on_exit);
  m_logoff = button("/logoff", &MainMenuScreen::on_logoff);
  m_trophy_room = button("/trophy_room", &MainMenuScreen::on_trophy_room);
  m_gallery = button("/gallery", &MainMenuScreen::on_gallery);
  // The gallery waits for its first picture.
  m_gallery->disable();

  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string welcome = path + "/welcome";
  gleam::TextSpot& greeting = m_welcome;
  greeting.set_position(skin.position(welcome));
  greeting.set_dimensions(skin.dimensions(welcome));
  greeting.set_font(skin.font_at(welcome + "/font"));
  greeting.set_color(skin.color(welcome));
  greeting.set_align(1);
  // Empty until on_activated knows whom to greet.
  greeting.set_text(std::u16string());
  load_menu_strings();

  const std::string publisher = publisher_folder();
  // Other publishers get neither button nor label, so both pointers may be null later on.
  if (publisher == "brightwell" || publisher == "tessary") {
    m_publisher_button = std::make_shared<gleam::PropertiesImagePushButton>(control(), "menu/publisher_button");
    m_publisher_label = std::make_shared<gleam::TextSpotProp>(control(), "menu/publisher_text", "menu/publisher/@label",
                                                              gleam::lang_property_manager_id,
                                                              gleam::lang_property_manager_id);
    // A button without all its pictures is taken off the control and dropped. This comes before
    // current_image() is dereferenced below. The label stays in either case.
    if (m_publisher_button->has_missing_image()) {
      m_publisher_button->remove_from_parent();
      m_publisher_button.reset();
    } else {
      const Gleam::Image& image = *m_publisher_button->current_image();
      m_publisher_button->set_dimensions({image.Width(), image.Height()});
      m_publisher_button->set_on_click([this] { on_publisher(); });
    }
  }

  place_logo(m_publisher_logo, path + "/publisher");
  place_logo(m_developer_logo, path + "/developer");
  m_key_input.attach_to(control());
  m_key_input.set_position({0, 0});
  m_key_input.set_dimensions(control().dimensions());
  m_key_input.set_on_key_press([this](int key) { on_key_press(key); });

  // The animation is optional. A missing file is passed over, an unreadable one is reported, and
  // on_draw asks has_animation() before it renders.
  if (Gleam::FileExists(kAnimationFile)) {
    try {
      m_background->set_animation(gleam::a3d::load_animation(kAnimationFile, 1));
    } catch (const std::exception& e) {
      report_data_fault(std::string("The main menu's background animation is left out: ") + e.what());
    }
  }
  prepare_version();
  // The painter exists when the common skin gives it a position; elsewhere m_painter is tested
  // before use. Its init receives this screen, so it comes last, after the buttons and logos are
  // made.
  if (gleam::common_skin_access().value_exist(path + "/Painter", "position")) {
    m_painter = std::make_unique<Painter>(control(), path + "/Painter");
    m_painter->init(*this);
  }
}

MainMenuScreen::~MainMenuScreen() = default;

std::shared_ptr<BasicScreen> MainMenuScreen::create(ScreenSystem& system) {
  return std::make_shared<MainMenuScreen>(system);
}

// Enabled unless the skin says otherwise. When it is off, the trophy campaign opens wherever the
// campaign map would have.
bool MainMenuScreen::campaign_enabled() { return gleam::common_skin_access().bool_value("menu/campaign", "enable", true); }

bool MainMenuScreen::start_comics_exists() { return ComicsScreen::has_fragments(kStartComics); }

// Reads string0, string1 and so on until an entry has no "position". The numbers must run without
// a gap: with string0, string1 and string3 in the skin, two lines are loaded and string3 is not
// reached.
void MainMenuScreen::load_menu_strings() {
  gleam::SkinAccess& skin = gleam::skin_access();
  for (int i = 0;; ++i) {
    const std::string at = std::string(kMenuPath) + "/strings/string" + std::to_string(i);
    if (!skin.value_exist(at, "position")) break;
    auto line = std::make_shared<gleam::StringSpot>();
    line->set_position(skin.position(at));
    line->set_angle(skin.float_value_in(at, "angle", 0, Range<float>{-360.0f, 360.0f}));
    if (skin.bool_value(at, "centering", false)) line->set_centered();
    const std::string font = skin.string(at, "id", "");
    line->set_font(font.empty() ? nullptr : skin.font(font));
    line->set_color(skin.color(at));
    line->set_text(skin.text(at));
    // Measured last, because the size depends on the font and the text set above.
    const math::Dimensions2 size = line->text_size();
    line->set_dimensions(size);
    m_menu_strings.push_back(std::move(line));
  }
}

void MainMenuScreen::update_menu_strings(float dt) {
  for (const std::shared_ptr<gleam::StringSpot>& line : m_menu_strings) line->update(dt);
}

void MainMenuScreen::draw_menu_strings(Gleam::Graphics& g) {
  for (const std::shared_ptr<gleam::StringSpot>& line : m_menu_strings) line->draw(g);
}

// Runs again whenever the menu is uncovered, so the greeting follows a change of player made on a
// screen above it.
void MainMenuScreen::on_activated() {
  BasicScreen::on_activated();
  ensure_player();
  core::Session* current = session();
  // ensure_player may have just pushed a question, in which case nobody is logged in yet. The
  // greeting and the gallery button then keep their state until the next activation.
  if (current == nullptr || !current->logged_in()) return;
  std::u16string text = gleam::skin_access().text(std::string(kMenuPath) + "/welcome");
  // Replaces the mark in `text` itself, so the pattern is read from the skin again each time. For
  // a player Ann, "Hello %name%" becomes "Hello Ann".
  gleam::Skin::substitute(std::map<std::u16string, std::u16string>{{u"%name%", to_wide(current->profile()->name())}},
                          text);
  m_welcome.set_text(text);
  if (core::CampaignProgressBase* progress = current->progress()) {
    LogLine open = campaign_log().begin_line();
    open << "open levels:";
    for (StrDup id : progress->open_levels()) open << " " << id.c_str();
    open.end();
  }
  update_gallery_button();
}

void MainMenuScreen::update_gallery_button() { m_gallery->set_enabled(GalleryScreen::any_picture()); }

std::u16string MainMenuScreen::welcome_text() const { return m_welcome.text(); }

// Settles who plays, in three ways: with no profiles it asks for a name, with a known last player
// it logs that one in without asking, and otherwise it lets the user select. Somebody already
// logged in is left alone.
void MainMenuScreen::ensure_player() {
  core::Session* current = session();
  SessionControllerBase* controller = session_controller();
  if (current == nullptr || controller == nullptr || current->logged_in()) return;
  core::ProfilesList& profiles = current->profiles();
  if (profiles.profiles().empty()) {
    std::shared_ptr<NewPlayerScreen> ask = NewPlayerScreen::create(system(), true);
    ask->set_on_name([this](const std::string& name) { on_new_player(name); });
    controller->push_modal_screen(ask);
    return;
  }
  // An index at or past the end of the list means that the last player was not found, for example
  // because the profile is gone.
  const size_t last = profiles.find(current->last_logged_player());
  if (last < profiles.profiles().size())
    current->log_in(profiles.profiles()[last]);
  else
    controller->push_modal_screen(SelectPlayerScreen::create(system()));
}

void MainMenuScreen::on_new_player(const std::string& name) {
  system().pop();
  core::Session* current = session();
  // A cancelled question is no player: the menu asks again when it is uncovered.
  if (current == nullptr || name.empty()) return;
  core::ProfilesList& profiles = current->profiles();
  profiles.add_unique(std::make_shared<core::Profile>(name));
  // Looked up by name instead of using the object just passed in, so the entry the list really
  // holds under that name is the one logged in.
  const size_t found = profiles.find(name);
  if (found < profiles.profiles().size()) current->log_in(profiles.profiles()[found]);
}

void MainMenuScreen::on_deactivated() {
  BasicScreen::on_deactivated();
  // The cursor is given back as the menu is left, so that the painter's does not stay on over the
  // next screen.
  if (m_painter) m_painter->restore_cursor();
}

void MainMenuScreen::on_play() {
  std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  SessionControllerBase* controller = session_controller();
  if (!player || controller == nullptr) return;
  if (player->mode_choice_offered()) {
    std::shared_ptr<SelectGameModeScreen> ask = SelectGameModeScreen::create(system());
    ask->set_notify([this](int32_t button) { start_game(true, button); });
    controller->push_modal_screen(ask);
  } else {
    // No question was shown, so there is nothing to pop; 0 is the same answer that chooses
    // campaign mode in the question.
    start_game(false, 0);
  }
}

// Discards the player's saves and starts the campaign over. Everything needed is checked first, so
// that saves are not cleared when there is no campaign to begin.
void MainMenuScreen::fresh_campaign() {
  core::Session* current = session();
  std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  if (current == nullptr || !player || current->campaign() == nullptr) return;
  current->clear_player_saves();
  player->new_campaign(*current->campaign());
}

// `button` is the answer to the mode question: 0 sets campaign mode, 1 sets single mode, and 2
// goes back to the menu. The pop comes before the checks, so the question closes even when no game
// can start.
void MainMenuScreen::start_game(bool pop_first, int button) {
  if (pop_first) system().pop();
  std::shared_ptr<core::CampaignPlayer> player = campaign_player();
  core::Session* current = session();
  SessionControllerBase* controller = session_controller();
  if (!player || current == nullptr || controller == nullptr) return;
  if (button == 0) player->set_mode(core::CampaignPlayer::campaign_mode);
  if (button == 1) player->set_mode(core::CampaignPlayer::single_mode);
  if (button == 2) return;
  const core::CampaignBase* campaign = current->campaign();
  // A finished campaign is the player's record (its gallery, its results): like one in progress
  // it is only started anew when the player says so below. A campaign without open levels that was
  // never played has nothing to lose.
  const PlayState before = play_state(*current);
  if (before.no_open_level && before.never_played && campaign != nullptr && !campaign->all_levels().empty())
    fresh_campaign();
  // Asked anew instead of using `before`, since fresh_campaign may have changed the progress in
  // between.
  if (play_state(*current).never_played) {
    new_game();
    return;
  }
  std::shared_ptr<ContinueSavedGameScreen> ask = ContinueSavedGameScreen::create(system());
  ask->set_notify([this](int32_t answer) { on_continue_saved_game(answer); });
  controller->push_modal_screen(ask);
}

// The start comics come first where they exist, and open the campaign through their callback when
// they are done. Without a controller open_campaign is still called, but its push methods check
// for one and do nothing.
void MainMenuScreen::new_game() {
  SessionControllerBase* controller = session_controller();
  if (controller == nullptr || !start_comics_exists()) {
    open_campaign();
    return;
  }
  controller->push_screen(ComicsScreen::create(system(), kStartComicsPictures, kStartComics, [this] { open_campaign(); }));
}

// Answer 1 continues and 2 starts over; any other just closes the question.
void MainMenuScreen::on_continue_saved_game(int button) {
  system().pop();
  core::Session* current = session();
  if (current == nullptr) return;
  if (button == 1) {
    const PlayState state = play_state(*current);
    // The map resumes when a current level is known and has a saved game; failing either, it opens
    // without resuming. The trophy campaign below is passed true without regard to this result.
    const bool resume = !state.current_level.empty() && current->saved_game_exists(state.current_level);
    if (!campaign_enabled()) {
      push_trophy_campaign(true);
      return;
    }
    push_campaign_map(resume);
  } else if (button == 2) {
    fresh_campaign();
    new_game();
  }
}

void MainMenuScreen::open_campaign() {
  if (!campaign_enabled()) {
    push_trophy_campaign(false);
    return;
  }
  push_campaign_map(false);
}

void MainMenuScreen::on_options() {
  SessionControllerBase* controller = session_controller();
  if (controller != nullptr) push_options_screen(*controller, system(), [this](int32_t /*code*/) { system().pop(); });
}

void MainMenuScreen::on_results() {
  if (SessionControllerBase* controller = session_controller())
    controller->push_modal_screen(BestResultsScreen::create(system()));
}

void MainMenuScreen::on_exit() {
  // The constructor accepts nothing but the game's own ScreenSystem, which is what makes this
  // static_cast valid here and in the other handlers. close_request can refuse, and then the
  // program goes on.
  gleam::App& app = static_cast<ScreenSystem&>(system()).app();
  if (app.close_request()) app.Shutdown();
}

// Does not log anybody out itself: the current player stays until the selection screen changes
// that.
void MainMenuScreen::on_logoff() {
  if (SessionControllerBase* controller = session_controller())
    controller->push_modal_screen(SelectPlayerScreen::create(system()));
}

// The screens come from factories in menu_screens(), which may be unset; the button then does
// nothing. The two push methods below follow the same rule and hand `resume` on unchanged.
void MainMenuScreen::on_trophy_room() {
  if (session_controller() != nullptr && menu_screens().trophy_view)
    session_controller()->push_screen(menu_screens().trophy_view(static_cast<ScreenSystem&>(system()), false));
}

void MainMenuScreen::push_campaign_map(bool resume) {
  if (session_controller() != nullptr && menu_screens().campaign)
    session_controller()->push_screen(menu_screens().campaign(static_cast<ScreenSystem&>(system()), resume));
}

void MainMenuScreen::push_trophy_campaign(bool resume) {
  if (session_controller() != nullptr && menu_screens().trophy_campaign)
    session_controller()->push_screen(menu_screens().trophy_campaign(static_cast<ScreenSystem&>(system()), resume));
}

void MainMenuScreen::on_gallery() {
  SessionControllerBase* controller = session_controller();
  if (controller == nullptr) return;
  auto& screens = static_cast<ScreenSystem&>(system());
  if (GalleriesManagerScreen::enabled()) controller->push_screen(GalleriesManagerScreen::create(screens));
  else controller->push_screen(GalleryScreen::create(screens, -1));
}

void MainMenuScreen::on_publisher() {
  if (!Gleam::FileExists(kWebsiteFile)) return;
  // A file that cannot be read counts as empty text, so the address check below decides in that
  // case as well.
  const std::string address = platform::shortcut_address(platform::read_whole_file(kWebsiteFile).value_or(std::string()));
  // Only a web address is handed on, to the desktop's opener; nothing in the file runs.
  if (platform::is_web_address(address))
    platform::open_web_address(address);
  else
    (menu_log().begin_line() << kWebsiteFile << " holds no web address; nothing is opened").end();
}

// Both shortcuts depend on debug settings, which are read at the press; other keys are ignored.
void MainMenuScreen::on_key_press(int key) {
  if (key == kKeyB && gleam::app_config().get<bool>("debug/@brush_effect_editing", false)) {
    if (SessionControllerBase* controller = session_controller())
      controller->push_modal_screen(BrushEffectEditor::create(system()));
  }
  // Once per press: a held key repeats its press, and every export reloads every level and
  // renders every object.
  if (key == kKeyD && menu_cheating() && system().top_screen() == this && !system().input().key_down(kKeyD)) {
    core::Session* current = session();
    if (current != nullptr && current->campaign() != nullptr)
      write_items_html(current->objs_data_reader(), *current->campaign());
    else
      (menu_log().begin_line() << "items.html needs a campaign; none is loaded").end();
  }
}

// Called with every update, because the player may still be answering a question when the menu
// first runs. Until somebody is logged in it returns without using up its one chance.
void MainMenuScreen::developer_start() {
  bool& done = developer_start_done();
  if (done || !menu_cheating()) return;
  const gleam::Config& config = gleam::app_config();
  if (config.get<std::string>("debug/@start_level_id", std::string()).empty() &&
      !config.get<bool>("debug/@play_all_game_actions", false))
    return;
  core::Session* current = session();
  if (current == nullptr || !current->logged_in()) return;
  // Set before any screen is pushed, so that coming back to the menu does not start the campaign
  // again. The next call wipes the player's saves, which is why the cheating setting is required
  // above.
  done = true;
  fresh_campaign();
  if (!campaign_enabled()) {
    push_trophy_campaign(false);
    return;
  }
  push_campaign_map(true);
}

void MainMenuScreen::on_calculate() {
  BasicScreen::on_calculate();
  const float dt = static_cast<ScreenSystem&>(system()).step_seconds();
  developer_start();
  update_menu_strings(dt);
  m_background->add_time(dt);
  if (m_painter) m_painter->update();
}

// Works out text, place and colour once, for draw_version to use in each frame. A null font is the
// sign that no version is drawn, whether the font failed to load or was not there.
void MainMenuScreen::prepare_version() {
  // Has nothing to do with the version, but must stay ahead of the early return, or a missing font
  // would also turn the outlines off.
  m_draw_outlines = gleam::app_config().get<bool>("debug/@draw_control_rect", false);
  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string path = std::string(kMenuPath) + "/version";
  try {
    m_version_font = common.font_at(path + "/font");
  } catch (const std::exception&) {
    m_version_font = nullptr;
  }
  if (m_version_font == nullptr) return;
  m_version = to_wide(gleam::app_config().get<std::string>("app/@ProductVersion", std::string()));
  // Sets the text against the right edge of the screen: at a width of 1024 and a text of 60
  // pixels, x is 964. The skin gives y alone, and the ascent is added to get from the top of the
  // text to its baseline.
  m_version_at = {gleam::config_keys::screen_lx.value() - m_version_font->StringWidth(m_version),
                  common.position(path).y + m_version_font->GetAscent()};
  m_version_colour = common.color(path);
}

void MainMenuScreen::draw_version(Gleam::Graphics& g) {
  if (m_version_font == nullptr) return;
  g.SetFont(m_version_font);
  g.SetColor(m_version_colour);
  g.DrawString(m_version, m_version_at.x, m_version_at.y);
}

// The log-off button is not in this list, so it gets neither brackets nor an outline. The outlines
// are drawn for the listed buttons whether active or not.
void MainMenuScreen::draw_brackets(Gleam::Graphics& g) {
  std::shared_ptr<Gleam::Image> left = m_images.image(kBracketLeft);
  std::shared_ptr<Gleam::Image> right = m_images.image(kBracketRight);
  for (gleam::ImageTextPushButton* button :
       {m_play.get(), m_options.get(), m_results.get(), m_exit.get(), m_trophy_room.get(), m_gallery.get()}) {
    const math::Point2<int> at = button->position();
    const math::Dimensions2 size = button->dimensions();
    if (left && right && button->is_active()) {
      const int w = left->CellWidth();
      const int h = left->CellHeight();
      // Centres the bracket on the button's height. A bracket of 40 beside a button of 30 starts 5
      // pixels above it; one of 20 starts 5 below its top. The left picture's height serves for
      // both sides.
      const int y = at.y - ((h - size.height) >> 1);
      g.DrawImage(left.get(), at.x - w, y);
      g.DrawImage(right.get(), at.x + size.width, y);
    }
    if (m_draw_outlines) {
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawRect(at.x, at.y, size.width, size.height);
    }
  }
}

// Draws from back to front, so the order of the calls decides what covers what: the background and
// the menu strings lie under the title picture, the greeting, logos, version and brackets over it.
void MainMenuScreen::on_draw(Gleam::Graphics& g) {
  if (m_background->has_animation()) m_background->render(g);
  draw_menu_strings(g);
  // The board lies under the title, the logos and the brackets, which may overlap it.
  if (m_painter) m_painter->draw(g);
  if (std::shared_ptr<Gleam::Image> title = m_images.image(kTitlePicture))
    g.DrawImage(title.get(), 0, 0);
  else
    expect_failed("title");
  m_welcome.draw(g);
  m_publisher_logo.draw(g);
  m_developer_logo.draw(g);
  draw_version(g);
  draw_brackets(g);
  // Null for publishers without a label.
  if (m_publisher_label) m_publisher_label->spot()->draw(g);
}

}  // namespace varok::game::gui
