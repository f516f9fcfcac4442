/*
 * Shows a quest sub-quest's opening dialog phrase over a picture and carries out the sub-quest
 * when the player goes on. The constructor builds the page, then asks the dialog for the phrase at
 * index 0, which reaches the page through `on_phrase` and fills picture and text; without a dialog
 * it places the picture itself. The page's button leads back to `on_next`, which ends the screen
 * once, guarded by `m_closed`. The page holds the screen as a bare pointer, so it must not be used
 * after the screen is gone.
 */
#include "main/ScenarioActionScreen.h"

#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/Image.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/quests/QuestDialog.h"

namespace varok::amber_vale {

namespace {

namespace quests = gleam::quests;

constexpr const char* kSkin = "menu/scenario-action";

std::string path(const char* suffix) { return std::string(kSkin) + suffix; }

// The skin's place, font and colour are read before the spot registers its own properties under
// the same path, which would otherwise answer with their defaults.
std::unique_ptr<gleam::TextSpotProp> text_spot(gleam::Control& owner, Gleam::Color& colour) {
  gleam::SkinAccess& skin = gleam::skin_access();
  const std::string holder = path("/text");
  const math::Point2<int> at = skin.position(holder);
  const math::Dimensions2 size = skin.dimensions(holder);
  Gleam::Font* font = skin.font_at(holder + "/font");
  colour = skin.color(holder);
  auto spot = std::make_unique<gleam::TextSpotProp>(owner, holder, std::string(), gleam::lang_property_manager_id,
                                                    gleam::lang_property_manager_id);
  spot->spot()->set_position(at);
  spot->spot()->set_dimensions(size);
  // Without a skin font the spot keeps the one it was made with.
  if (font != nullptr) spot->spot()->set_font(font);
  return spot;
}

}  // namespace

// `text_spot` fills `m_colour` while `m_text` is being initialised. This works because the class
// declares `m_colour` before `m_text`: members are built in declaration order, and a colour
// declared later would be constructed over the value just read.
ScenarioActionScreen::DialogPage::DialogPage(ScenarioActionScreen& screen, const quests::QuestDialog* dialog,
                                             std::string image_name)
    : m_screen(&screen),
      m_dialog(dialog),
      m_image_name(std::move(image_name)),
      m_text(text_spot(screen.control(), m_colour)),
      m_next(screen.control(), path("/next")) {
  m_next.set_on_click([this] { m_screen->on_next(); });
  m_next.set_visible(true);
}

ScenarioActionScreen::DialogPage::~DialogPage() = default;

void ScenarioActionScreen::DialogPage::on_phrase(const quests::QuestDialogPhrase& phrase, const std::string& key) {
  fill_phrase(phrase, key);
}

void ScenarioActionScreen::DialogPage::show_image() {
  std::shared_ptr<Gleam::Image> picture;
  try {
    picture = m_images.image(m_image_name, false, 0);
  } catch (const std::exception&) {
    throw_runtime_error(SourcePlace{".\\gui\\ScenarioActionScreen", 163,
                                    "varok::amber_vale::ScenarioActionScreen::DialogPage::fill_phrase"},
                        "Can not load image: " + m_image_name);
  }
  // The spot gets a bare pointer and `picture` gives up its share on return, so the image relies
  // on another owner, the page's `m_images`.
  m_image.set_image(picture.get());
  m_image.set_position({0, 0});
  // A null picture gives an empty size instead of being dereferenced.
  m_image.set_dimensions(picture ? math::Dimensions2{picture->width, picture->height} : math::Dimensions2{});
}

void ScenarioActionScreen::DialogPage::fill_phrase(const quests::QuestDialogPhrase& phrase, const std::string& key) {
  show_image();
  gleam::SkinAccess& skin = gleam::skin_access();
  gleam::TextSpot& spot = *m_text->spot();
  spot.set_color(m_colour);
  spot.set_text(phrase.text);
  m_text->assign_text_key(key);
  // Without this property the spot's line offset stays as it was.
  if (skin.value_exist(path("/text"), "paragraph_offset")) {
    const math::Point2<int> offset = skin.int_pair_in(path("/text"), "paragraph_offset", {0, 0}, bounds::place);
    spot.set_line_offset(offset.x, offset.y);
  }
}

void ScenarioActionScreen::DialogPage::draw(Gleam::Graphics& g) {
  // The picture goes first so that the text lies on top of it.
  m_image.draw(g);
  m_text->spot()->draw(g);
}

// The text key is built from both names: sub-quest "b" of quest "a" gives
// "menu/dialogs/quests/a/sub_quests/b/dialog". A sub-quest with no quest leaves that part of the
// key empty. With a null sub-quest both dialog and key stay empty.
ScenarioActionScreen::ScenarioActionScreen(gleam::ScreenSystem& system, std::shared_ptr<quests::SubQuest> sub_quest,
                                           const std::string& image_name)
    : BasicScreen(system, kSkin), m_sub_quest(std::move(sub_quest)), m_fader(*this, 0.25f) {
  if (m_sub_quest) {
    m_dialog = m_sub_quest->dialog();
    m_text_key = "menu/dialogs/quests/" + (m_sub_quest->quest() ? m_sub_quest->quest()->name() : std::string()) +
                 "/sub_quests/" + m_sub_quest->name() + "/dialog";
  }
  m_page = std::make_shared<DialogPage>(*this, m_dialog.get(), image_name);
  if (m_dialog) {
    quests::dialog_item_at(*m_dialog, *m_page, 0, m_text_key);
  } else {
    // Nothing to tell: the picture alone, and next goes on.
    m_page->show_image();
  }
}

ScenarioActionScreen::~ScenarioActionScreen() = default;

void ScenarioActionScreen::on_next() {
  // The pop is only queued: a second click before it runs would pop the screen beneath and file
  // the record twice.
  if (m_closed) return;
  m_closed = true;
  // An empty record is not filed, and without a campaign player there is no progress to file it
  // in; the steps below still run.
  if (m_dialog && !m_dialog->diary_record().empty()) {
    if (std::shared_ptr<game::core::CampaignPlayer> player = game::gui::campaign_player())
      player->campaign_progress()->add_diary_record(m_dialog->diary_record());
  }
  // This depends on the sub-quest alone, so one without a dialog still runs its actions.
  if (m_sub_quest) m_sub_quest->run_actions(m_events);
  screen_system().pop();
  // The callback comes last, when the record is filed, the actions have run and the pop is queued.
  if (m_on_close) m_on_close();
}

void ScenarioActionScreen::on_draw(Gleam::Graphics& g) {
  m_page->draw(g);
}

}  // namespace varok::amber_vale
