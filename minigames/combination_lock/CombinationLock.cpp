/*
 * Runs a lock of turning rollers from set-up to win. create builds the rollers from the settings
 * and throws for a layout that cannot be played; after that on_select_press hands a click to the
 * roller under the mouse, and on_update moves the rollers, the completion animation and the
 * timers. check_code compares the resting symbols with the code through code_matches and
 * code_opens; a match sets opened, which stops further clicks and starts the completion whose end
 * is_finished reports. Drawing, clicks and checks do nothing while no settings are held.
 */
#include "minigames/combination_lock/CombinationLock.h"

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "Core/UniversalDrawer.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/combination_lock/CombinationLockRoller.h"
#include "minigames/combination_lock/CombinationLockSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::combination_lock {

// With rollers showing 4 and 2, the code "42" opens, "4" fails at the second roller, and "427"
// opens because the loop ends with the rollers. An empty list of rollers gives true, so create
// refuses a lock without rollers as one that opens untouched.
bool code_opens(const std::u16string& code, const std::vector<RollerReading>& rollers) {
  for (size_t i = 0; i < rollers.size(); ++i) {
    const RollerReading& roller = rollers[i];
    if (!roller.idle) return false;
    // The cast turns a negative index, such as the -1 of a roller without symbols, into a huge
    // number, so the one comparison below catches both ends of the range.
    const auto char_index = static_cast<unsigned>(roller.symbol_index);
    if (char_index >= roller.symbols.size()) {
      expect_failed("(UInt)char_index < roller_chars_.size()");
      return false;
    }
    // Position i at the code's length compares with its terminating zero, which no symbol is.
    if (i >= code.size() || roller.symbols[char_index] != code[i]) return false;
  }
  return true;
}

struct CombinationLock::Impl {
  std::shared_ptr<CombinationLockSettings> settings;
  // Declared before the rollers and the completion drawer: members are destroyed in reverse order,
  // so the pictures outlast the drawers that show them.
  game::lib::ImagesCache resources;
  std::vector<std::shared_ptr<CombinationLockRoller>> rollers;
  bool opened = false;
  float open_time = 0;
  game::lib::UniversalDrawer complete_drawer;
  gleam::TextSpot clue;
  gleam::TextSpot wrong;
  float wrong_left = 0;
};

CombinationLock::CombinationLock() : m(std::make_unique<Impl>()) {}

CombinationLock::~CombinationLock() {
  // The rollers' drawers show pictures of the store.
  m->rollers.clear();
}

void CombinationLock::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                             std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  // A second create starts from a closed lock with no rollers or pictures of the first.
  clear();
  m->settings = std::dynamic_pointer_cast<CombinationLockSettings>(settings);
  // Settings of another kind build no rollers: the lock shows nothing and never opens.
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<CombinationLockSettings>(settings)");
    return;
  }
  const CombinationLockSettings& s = *m->settings;
  // The settings must be in place by now: each roller's constructor reads them, its symbols and
  // its pictures back through this lock.
  for (size_t i = 0; i < s.roller_positions.size(); ++i)
    m->rollers.push_back(std::make_shared<CombinationLockRoller>(*this, i));
  // The first roller speaks for all of them, since they share one body picture. A body that did
  // not load leaves roller_rect empty, with a width of 0.
  if (!m->rollers.empty() && m->rollers.front()->roller_rect().width() <= 0)
    throw game::gui::MiniGameSettingsError("A lock's roller body picture cannot be loaded",
                                           s.key + "/rollers/@image_fname", s.image_fname);
  // More frames than the body picture has rows of pixels leaves frames of no height: rollers
  // nobody could see or click.
  if (!m->rollers.empty() && m->rollers.front()->roller_rect().height() <= 0)
    throw game::gui::MiniGameSettingsError("The lock's roller body picture is lower than its frames are many",
                                           s.key + "/rollers/@image_num_rows", std::to_string(s.image_num_rows));
  // The rollers the player turns lie in the window, none over another.
  for (size_t i = 0; i < m->rollers.size(); ++i) {
    const math::Rect2<int> r = m->rollers[i]->roller_rect();
    const std::string key = s.key + "/rollers/roller" + std::to_string(i) + "/@position";
    const std::string place = std::to_string(r.left) + ";" + std::to_string(r.top);
    game::gui::require_in_window({static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                                  static_cast<float>(r.bottom)},
                                 "A roller", key, place);
    // Each roller is compared with the earlier ones only, so a pair is tested once. The
    // comparisons are strict: a roller ending at x = 100 and another starting at x = 100 touch but
    // do not overlap.
    for (size_t j = 0; j < i; ++j) {
      const math::Rect2<int> q = m->rollers[j]->roller_rect();
      if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom)
        throw game::gui::MiniGameSettingsError("A roller lies over roller " + std::to_string(j), key, place);
    }
  }
  // The rollers start on their first symbols: a code of those would open the lock untouched.
  if (code_matches())
    throw game::gui::MiniGameSettingsError("The lock opens before any roller is turned", s.lang_xml_path,
                                           to_narrow(gleam::skin_access().text(s.lang_xml_path)));
  game::lib::UniversalDrawer& drawer = m->complete_drawer;
  // A completion that does not load is no error here; is_finished then goes by the play time
  // alone.
  if (drawer.load(s.complete_animation.image_path, &m->resources))
    drawer.set_animation_params({s.complete_animation.play_time, 0, false});
  drawer.set_position({static_cast<float>(s.complete_animation.position.x),
                       static_cast<float>(s.complete_animation.position.y)});
  // Held back until check_code restarts it on opening, as draw passes through this drawer in every
  // state.
  drawer.stop();
  // The words that teach the lock: the clue to its code, and the answer to a wrong one.
  gleam::SkinAccess& language = gleam::skin_access();
  // The clue and wrong-code texts lie under the same language key as the code itself.
  if (s.has_clue_text) {
    game::gui::TextParams::apply_to_spot(m->clue, s.clue_text);
    m->clue.set_text(language.text(s.lang_xml_path + "/clue"));
  }
  if (s.has_wrong_text) {
    game::gui::TextParams::apply_to_spot(m->wrong, s.wrong_text);
    m->wrong.set_text(language.text(s.lang_xml_path + "/wrong"));
  }
}

void CombinationLock::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  // Fetched from the store by name at each draw; when there is none, the rest is still drawn.
  if (const std::shared_ptr<Gleam::Image> background = image(m->settings->background))
    g.DrawImage(background.get(), 0, 0);
  if (m->settings->has_clue_text && !m->opened) m->clue.draw(g);
  for (const auto& roller : m->rollers) roller->draw(g);
  if (wrong_shown()) m->wrong.draw(g);
  m->complete_drawer.draw(g);
}

bool CombinationLock::is_finished() {
  // Tested before the play time, because open_time is 0 on a closed lock and would already satisfy
  // a play time of 0.
  if (!m->opened) return false;
  const game::lib::UniversalDrawer& drawer = m->complete_drawer;
  // A completion that does not animate (a still picture, or none at all) would report that it
  // plays for as long as it is shown, and the lock would never finish: it counts as played after
  // its play time.
  if (drawer.frame_animation() == nullptr && drawer.placed_animation() == nullptr)
    return m->open_time >= m->settings->complete_animation.play_time;
  return !drawer.is_playing();
}

// Rollers go before the pictures, as their drawers point into the store. They also go together
// with the settings, which a turning roller reads without a null test.
void CombinationLock::clear() {
  m->settings.reset();
  m->rollers.clear();
  m->resources.clear();
  m->opened = false;
  m->open_time = 0;
  m->wrong_left = 0;
}

// A further wrong try sets the full show time again rather than adding to what is left.
void CombinationLock::check_code() {
  if (m->opened || !m->settings) return;
  if (!code_matches()) {
    m->wrong_left = m->settings->wrong_show_time;
    return;
  }
  m->wrong_left = 0;
  m->opened = true;
  // on_update adds to this only while the lock is open, so it measures the time since this moment.
  m->open_time = 0;
  m->complete_drawer.restart();
}

// The code and the symbols are read afresh from the language texts on each call. An empty code is
// reported and then matches no roller, since every position lies past its end. A roller still
// turning also makes the answer false, so a check in mid-turn counts as a wrong code.
bool CombinationLock::code_matches() const {
  if (!m->settings) return false;
  const std::u16string code = gleam::skin_access().text(m->settings->lang_xml_path);
  if (code.empty()) expect_failed("!str_dst.empty()");
  std::vector<RollerReading> readings;
  readings.reserve(m->rollers.size());
  for (size_t i = 0; i < m->rollers.size(); ++i)
    readings.push_back({m->rollers[i]->is_idle(), m->rollers[i]->symbol_index(), roller_chars(i)});
  return code_opens(code, readings);
}

bool CombinationLock::opened() const { return m->opened; }

// The index of a character here is the same as the index of its rendered picture in the roller,
// which is what lets symbol_index address both.
std::u16string CombinationLock::roller_chars(size_t index) const {
  if (!m->settings) return {};
  return gleam::skin_access().text(m->settings->roller_chars_key(index));
}

std::shared_ptr<Gleam::Image> CombinationLock::image(const std::string& name) {
  return m->resources.image(name, false, 1);
}

const CombinationLockSettings* CombinationLock::settings() const { return m->settings.get(); }

const std::vector<std::shared_ptr<CombinationLockRoller>>& CombinationLock::rollers() const { return m->rollers; }

const game::lib::UniversalDrawer& CombinationLock::complete_drawer() const { return m->complete_drawer; }

float CombinationLock::open_time() const { return m->open_time; }

std::u16string CombinationLock::clue() const {
  return m->settings && m->settings->has_clue_text ? m->clue.text() : std::u16string();
}

// The remaining time may end a little below 0, so the test is for above 0 and not for unequal to
// 0.
bool CombinationLock::wrong_shown() const {
  return m->settings && m->settings->has_wrong_text && !m->opened && m->wrong_left > 0;
}

// Rollers are updated in every state of the lock: one that is turning completes its turn here and
// only then counts as idle for the code. The wrong-code timer stops at its first value of 0 or
// less; 0.05 left and a step of 0.1 give -0.05, and the words are gone.
void CombinationLock::on_update(float dt) {
  ProfileBlock profile("CombinationLock::on_update()");
  for (const auto& roller : m->rollers) roller->update(dt);
  m->complete_drawer.update(dt);
  if (m->opened) m->open_time += dt;
  if (m->wrong_left > 0) m->wrong_left -= dt;
}

void CombinationLock::on_select_press() {
  // The mouse callback may be unset, and calling an empty std::function would throw.
  if (m->opened || !m->settings || !m->settings->mouse_position) return;
  const math::Point2<int> at = m->settings->mouse_position();
  // The first roller that contains the point takes the click; create has refused overlapping
  // rollers, so the order does not matter.
  for (const auto& roller : m->rollers) {
    if (roller->roller_rect().contains(at.x, at.y)) {
      roller->press();
      return;
    }
  }
}

}  // namespace varok::combination_lock
