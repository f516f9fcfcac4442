/*
 * Steps the player through a quest dialog one item at a time. DialogScreen holds the model, the
 * images and the background; its DialogPage holds the place in the dialog and the widgets. A move
 * ends in show(), which passes the current item through dialog_item_at() to on_phrase() or
 * on_question(), sets the step buttons and has the screen choose its background again. An answer
 * can put its own dialog in place of the current one.
 */
#include "main/DialogScreen.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/ScreensDataCache.h"
#include "Gui/screens/SessionController.h"
#include "main/ScreenData.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextGrid.h"
#include "src/varok/gleam/gui/ScreenSystem.h"
#include "src/varok/gleam/gui/Skin.h"
#include "src/varok/gleam/utils.h"

namespace varok::game::gui {

namespace {

namespace quests = gleam::quests;

constexpr const char* kSkinKey = "menu/quest_dialog";
// A phrase's talker is an image file under this folder, loaded through the screen's cache; a
// question's talker is looked up in the skin under kQuestionTalkers.
constexpr const char* kDialogScreenTalkersFolder = "data/Gui/talkers/";
constexpr const char* kQuestionTalkers = "root/quests/talkers/";
constexpr const char* kFont = "root/quests/font";
constexpr int kKeyP = 80;

gleam::ConfigValueReadOnly<bool> debug_out("debug/@debug_out", false);
// Where the developer's line names the dialog: "x; y", a place on the screen.
gleam::ConfigValueReadOnly<std::string> dialog_name_pos("debug/@dialog_name_pos", "0;20");

// The suffix brings its own slash: path("/text") gives "menu/quest_dialog/text".
std::string path(const char* suffix) { return std::string(kSkinKey) + suffix; }

// The first dialog of a run writes the profiler's report once, with the seconds since the program
// started, so that the cost of getting to the story can be read afterwards.
void report_start_profile() {
  GameAppAccess* app = find_game_app_access();
  if (app == nullptr || !app->first_dialog_shown()) return;
  LogLine line = log_unnamed_information().begin_line();
  if (line.active()) {
    line << "ProfileBlock::report_to_log() time = " << static_cast<double>(app->elapsed_seconds());
    line.end();
  }
  gleam::write_profile_report(1);
}

// The skin's rectangle and colour are read before the spot registers its own properties under
// the same path, which would otherwise answer with their defaults.
std::unique_ptr<gleam::TextSpotProp> text_spot(gleam::Control& owner, const std::string& holder, Gleam::Color& colour) {
  gleam::SkinAccess& skin = gleam::skin_access();
  const math::Point2<int> at = skin.position(holder);
  const math::Dimensions2 size = skin.dimensions(holder);
  colour = skin.color(holder);
  auto spot = std::make_unique<gleam::TextSpotProp>(owner, holder, std::string(), gleam::lang_property_manager_id,
                                                    gleam::lang_property_manager_id);
  spot->spot()->set_position(at);
  spot->spot()->set_dimensions(size);
  spot->spot()->set_color(colour);
  return spot;
}

// Hands the screen every key press; pointer events go on to the buttons.
class KeyControl : public gleam::Control {
 public:
  KeyControl(gleam::Control& parent, std::function<void(int)> on_key)
      : gleam::Control(parent, std::string()), m_on_key(std::move(on_key)) {}
  // Claiming only key presses lets this control span the whole screen without taking clicks from
  // the buttons.
  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override {
    result.set(dynamic_cast<const gleam::KeyPressEvent*>(&event) != nullptr);
  }
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override {
    if (const auto* key = dynamic_cast<const gleam::KeyPressEvent*>(&event)) m_on_key(key->key());
    result.set(true);
  }

 private:
  std::function<void(int)> m_on_key;
};


}  // namespace

std::string string_from_default() { return kSkinKey; }

// text_spot() fills the colours while the spots are being built, so m_name_colour and
// m_text_colour must stay declared before the spots; declared later, their own initialization
// would follow and could overwrite them. m_text_rect likewise comes before m_text, whose spot
// registers properties under the same skin path.
DialogScreen::DialogPage::DialogPage(DialogScreen& screen, const quests::QuestDialog* dialog, std::string dialog_key)
    : m_screen(&screen),
      m_dialog(dialog),
      m_dialog_key(std::move(dialog_key)),
      m_talker_name(text_spot(screen.control(), path("/talker_name"), m_name_colour)),
      m_text_rect{gleam::skin_access().position(path("/text")), gleam::skin_access().dimensions(path("/text"))},
      m_text(text_spot(screen.control(), path("/text"), m_text_colour)),
      m_next(screen.control(), path("/next")),
      m_prev(screen.control(), path("/prev")),
      m_skip(screen.control(), path("/skip_dialog")) {
  m_talker_name->spot()->set_font(gleam::skin_access().font_at(path("/talker_name/font")));
  m_next.set_on_click([this] { next(); });
  m_prev.set_on_click([this] { previous(); });
  m_skip.set_on_click([this] { m_screen->finish(); });
}

DialogScreen::DialogPage::~DialogPage() = default;

// The index is set first because on_phrase() reads it to decide whether OK shows. Without a dialog
// no callback runs, so the page stays empty and the key remains the dialog's own. The background
// comes last, as it depends on the picture the callback has just chosen.
void DialogScreen::DialogPage::show(int32_t index) {
  m_index = index;
  std::string key = m_dialog_key;
  if (m_dialog != nullptr) quests::dialog_item_at(*m_dialog, *this, m_index, key);
  update_buttons();
  m_screen->m_current_text_key = key;
  m_screen->show_background();
}

// The key goes in before the words, so that the words given here are what the spot ends up
// holding.
void DialogScreen::DialogPage::set_text(const std::u16string& text, const std::string& key) {
  gleam::SkinAccess& skin = gleam::skin_access();
  gleam::TextSpot& spot = *m_text->spot();
  spot.set_font(skin.find_font(kFont));
  spot.set_color(m_text_colour);
  m_text->assign_text_key(key);
  // The model already holds the language's words, or the document's where the texts have none.
  spot.set_text(text);
  if (skin.value_exist(path("/text"), "paragraph_offset")) {
    // A place on the screen, as the scenario action's pages read it: a number far out overflowed the
    // text's line positions.
    const math::Point2<int> offset = skin.int_pair_in(path("/text"), "paragraph_offset", {0, 0}, bounds::place);
    spot.set_line_offset(offset.x, offset.y);
  }
}

// The clicked button's handler may still be running when choose() gets here through show(). Moving
// the pointers to m_retired_buttons keeps that handler and its captures alive until draw(), while
// hiding takes the buttons away at once.
void DialogScreen::DialogPage::clear_item_buttons() {
  for (const auto& button : m_item_buttons) button->hide();
  m_retired_buttons.insert(m_retired_buttons.end(), m_item_buttons.begin(), m_item_buttons.end());
  m_item_buttons.clear();
}

void DialogScreen::DialogPage::on_phrase(const quests::QuestDialogPhrase& phrase, const std::string& key) {
  m_screen->m_current_text_key = key;
  gleam::SkinAccess& skin = gleam::skin_access();
  std::shared_ptr<Gleam::Image> picture = m_screen->m_resources.image(kDialogScreenTalkersFolder + phrase.talker, false, 1);
  // A missing picture is reported but does not stop the dialog: the talker gets no image and an
  // empty size, and the words still show.
  if (!picture) expect_failed("m_talker.image()");
  m_talker.set_image(picture.get());
  m_talker.set_dimensions(picture ? math::Dimensions2{picture->width, picture->height} : math::Dimensions2{});
  m_talker.set_position(skin.position(path("/talker")));

  const std::string name_key = "menu/dialogs/talkers/" + phrase.talker;
  m_talker_name->spot()->set_text(skin.text_exist(name_key) ? skin.text(name_key) : std::u16string());
  set_text(phrase.text, key);

  m_phrase_picture = phrase.background.empty() ? nullptr : m_screen->m_resources.image(phrase.background, false, 0);

  clear_item_buttons();
  auto ok = std::make_shared<gleam::ImageTextPushButton>(m_screen->control(), path("/ok"));
  ok->set_text(skin.text("menu/buttons/ok"));
  ok->set_on_click([screen = m_screen] { screen->finish(); });
  // OK is built for each phrase but visible on the last item: of 3 items, index 2 gives 2 + 1 ==
  // 3.
  ok->set_visible(static_cast<size_t>(m_index) + 1 == m_dialog->size());
  m_item_buttons.push_back(std::move(ok));
}

void DialogScreen::DialogPage::on_question(const quests::QuestDialogQuestion& question) {
  m_screen->m_current_text_key = m_dialog_key + "/question/@text";
  gleam::SkinAccess& skin = gleam::skin_access();
  Gleam::Image* picture = skin.find_image(kQuestionTalkers + question.talker().talker);
  if (picture == nullptr) expect_failed("m_talker.image()");
  m_talker.set_image(picture);
  m_talker.set_dimensions(picture ? math::Dimensions2{picture->width, picture->height} : math::Dimensions2{});
  m_talker.set_position(skin.position(path("/talker")));
  set_text(question.talker().text, m_screen->m_current_text_key);
  m_phrase_picture = nullptr;
  {
    gleam::TextGrid grid(gleam::skin_file_path(), path("/talk_table"));
    grid.attach_spot(m_text->spot().get(), "text");
  }
  clear_item_buttons();
  // A question would otherwise leave no way on: every answer that holds gets its button.
  const math::Point2<int> origin = skin.position(path("/answers"));
  const math::Point2<int> step = gleam::skin().offset(path("/answers"));
  // Places go by the buttons made so far, not by j, so an answer that does not hold leaves no gap.
  // With origin (100, 400), step (0, 30) and answers 0 and 2 holding, the buttons stand at (100,
  // 400) and (100, 430). choose() still receives 0 and 2, because the text keys count all answers.
  for (size_t j = 0; j < question.answers_count(); ++j) {
    const quests::QuestDialogAnswer& answer = *question.answer_at(j);
    if (!answer.is_active(m_screen->m_events)) continue;
    auto button = std::make_shared<gleam::ImageTextPushButton>(m_screen->control(), path("/answers"));
    const int n = static_cast<int>(m_item_buttons.size());
    button->set_position({origin.x + n * step.x, origin.y + n * step.y});
    button->set_text(answer.text());
    // The handler refers to the answer in the quest model instead of copying it, so the model must
    // outlive the button.
    button->set_on_click([this, &answer, j] { choose(answer, j); });
    m_item_buttons.push_back(std::move(button));
  }
}

// A dialog of the answer's own replaces the current one for good: stepping back does not reach the
// question, and the end of that dialog ends the screen. An empty one counts as none. Then, with 3
// items, an answer at index 1 moves on to index 2, and one at index 2 finishes.
void DialogScreen::DialogPage::choose(const quests::QuestDialogAnswer& answer, size_t index) {
  answer.run_actions(m_screen->m_events);
  if (answer.dialog() && answer.dialog()->size() != 0) {
    // The answer's words hang under the answer's own element of the question.
    m_dialog_key += "/question/answer_" + std::to_string(index + 1);
    // The dialog and its key change together, since show() uses them as a pair. The first answer
    // has index 0 and adds "/question/answer_1"; a question inside the new dialog extends that
    // again.
    m_dialog = answer.dialog().get();
    show(0);
  } else if (static_cast<size_t>(m_index) + 1 < m_dialog->size()) {
    next();
  } else {
    m_screen->finish();
  }
}

// next() and previous() do not check the range, so these switches keep clicks inside it: of 3
// items, index 0 allows only next and index 2 only previous. Without a dialog the size is 0, both
// are off and skip stays as the way out.
void DialogScreen::DialogPage::update_buttons() {
  const int32_t size = m_dialog != nullptr ? static_cast<int32_t>(m_dialog->size()) : 0;
  if (size == 1) {
    m_next.hide();
    m_prev.hide();
    m_skip.hide();
  }
  m_prev.set_enabled(m_index > 0);
  m_next.set_enabled(m_index + 1 < size);
}

void DialogScreen::DialogPage::draw(Gleam::Graphics& g) {
  m_retired_buttons.clear();
  m_talker.draw(g);
  m_talker_name->spot()->draw(g);
  m_text->spot()->draw(g);
  if (debug_out.value()) {
    g.SetColor(Gleam::Color(255, 0, 0));
    g.DrawRect(m_text_rect.position.x, m_text_rect.position.y, m_text_rect.size.width, m_text_rect.size.height);
  }
}

DialogScreen::DialogScreen(const DialogScreenData& data)
    : BasicScreen(*data.screen_system, kSkinKey), m_sub_quest(data.sub_quest), m_effect(*this, 0.25f) {
  m_resources.merge(*data.resources);
  if (!m_sub_quest) expect_failed("data.dialog");
  if (m_sub_quest) {
    m_dialog = m_sub_quest->dialog();
    m_dialog_text_key = "menu/dialogs/quests/" + m_sub_quest->quest()->name() + "/sub_quests/" +
                        m_sub_quest->name() + "/dialog";
  }
  m_keys = std::make_unique<KeyControl>(control(), [this](int key) { on_key_press(key); });
  m_keys->set_position({0, 0});
  m_keys->set_dimensions(control().dimensions());
  m_current_text_key = m_dialog_text_key;
  // The screen's own background is remembered before the page shows anything, because
  // show_background() replaces it; read later, it could be a phrase's picture.
  if (auto* screen_control = dynamic_cast<gleam::ScreenControl*>(&control()))
    m_background_orig = screen_control->background_image();
  if (m_background_orig == nullptr) expect_failed("m_background_orig");
  // A sub-quest without a dialog shows an empty page that skip ends.
  m_page = std::make_shared<DialogPage>(*this, m_dialog.get(), m_dialog_text_key);
  // Shown only once m_page is set: show() ends in show_background(), which asks m_page for the
  // phrase's picture and would find no page if this ran inside the page's constructor.
  m_page->show(0);
}

DialogScreen::~DialogScreen() = default;

std::shared_ptr<DialogScreen> DialogScreen::create(const std::shared_ptr<ScreenDataBasic>& data) {
  const auto* dialog_data = dynamic_cast<const DialogScreenData*>(data.get());
  if (dialog_data == nullptr || !dialog_data->sub_quest) {
    expect_failed("dialog_data && dialog_data->dialog");
    return nullptr;
  }
  return std::make_shared<DialogScreen>(*dialog_data);
}

void DialogScreen::finish() {
  screen_system().pop();
  if (m_notify) m_notify();
}

void DialogScreen::on_key_press(int key) {
  // A developer key, and only while no text box takes the letter as typing.
  if (key != kKeyP || !gleam::app_config().get<bool>("debug/@cheating", false) || gleam::text_entry_focused()) return;
  // Written before the counts are cleared, or the report would have lost what it is to show.
  gleam::write_profile_report(gleam::config_keys::debug_profile_log_min_prc.value());
  ProfileBlock::clean_results();
}

// A phrase's picture wins over both other cases. Over a backdrop the background becomes null,
// which on_draw() takes as the sign to draw the panel part itself.
void DialogScreen::show_background() {
  auto* screen_control = dynamic_cast<gleam::ScreenControl*>(&control());
  if (screen_control == nullptr) return;
  Gleam::Image* picture = m_page ? m_page->phrase_picture() : nullptr;
  screen_control->set_background_image(picture != nullptr ? picture : m_over_backdrop ? nullptr : m_background_orig);
}

void DialogScreen::set_over_backdrop(bool over) {
  m_over_backdrop = over;
  show_background();
}

void DialogScreen::on_draw(Gleam::Graphics& g) {
  auto* screen_control = dynamic_cast<gleam::ScreenControl*>(&control());
  // The panel's rectangle serves both as the place on the screen and as the part cut from the
  // picture. A panel at (0, 500) of 1024 by 268 draws exactly those pixels of the picture at (0,
  // 500), so the part lines up with where the full background would have shown it.
  if (m_over_backdrop && m_background_orig && screen_control && !screen_control->background_image()) {
    const std::string panel = std::string(kSkinKey) + "/panel";
    const math::Point2<int> at = gleam::skin_access().position(panel);
    const math::Dimensions2 size = gleam::skin_access().dimensions(panel);
    g.DrawImage(m_background_orig, at.x, at.y,
                Gleam::Rect(at.x, at.y, static_cast<int>(size.width), static_cast<int>(size.height)));
  }
  m_page->draw(g);
  if (debug_out.value() && m_sub_quest) {
    const Pair<int> at = bounded_pair<int>(std::string_view(dialog_name_pos.value()), Pair<int>{0, 20}, bounds::place,
                                           bounds::place, Outside::clamp, ValueSource{gleam::app_config_name, dialog_name_pos.key()});
    g.SetColor(Gleam::Color(255, 255, 255));
    g.SetFont(gleam::skin_access().find_font("DebugFont"));
    g.DrawString(u"name: " + to_wide(m_sub_quest->name()), at.x, at.y);
  }
  // Asked after the page is drawn, so the time reported includes this drawing's work, and only
  // while the dialog is active and no other screen lies over it.
  if (is_active() && screen_system().top_screen() == this) report_start_profile();
}

}  // namespace varok::game::gui
