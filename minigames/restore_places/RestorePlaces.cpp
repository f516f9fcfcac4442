/*
 * Plays the rounds as a small state machine kept in Impl. create() takes the prepared data, checks
 * the animations the rounds wait for and starts the first round. on_update() opens the marks'
 * state once each item has played out, on_select_press() then collects one mark per item, and the
 * last mark makes check_marks() pair, count and choose between results and win. From the results
 * on_update() starts the next round, while a win leaves the state as it is for is_finished() to
 * read. Updating, drawing and clicks do nothing without settings, so create() has to succeed
 * first.
 */
#include "minigames/restore_places/RestorePlaces.h"

#include <algorithm>
#include <utility>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "Core/TextParams.h"
#include "Core/UniversalDrawer.h"
#include "logic/BipartiteMatching.h"
#include "logic/GameRandom.h"
#include "logic/MaskImage.h"
#include "minigames/restore_places/RestorePlacesObj.h"
#include "minigames/restore_places/RestorePlacesPrecomputeData.h"
#include "minigames/restore_places/RestorePlacesSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/a3d/Animation.h"

namespace varok::restore_places {

namespace {

namespace matching = game::lib::maximum_bipartite_matching;

constexpr const char* kMarkSound = "data//sound//game//restore_places//mark";
constexpr const char* kSuccessSound = "data//sound//game//restore_places//round_success";
constexpr const char* kFailSound = "data//sound//game//restore_places//round_fail";

// Runs linearly from a to b: for 100 and 300 a draw of 0.25 gives 150.
float random_in_range(float a, float b) { return a + game::lib::random_unit() * (b - a); }

void replace_all(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  // The search goes on behind the inserted text, so a replacement that holds `from` itself is not
  // replaced again. An empty `from` would match everywhere, so it has to hold at least one
  // character.
  for (size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::u16string decimal(uint32_t n) {
  const std::string digits = std::to_string(n);
  // The digits are plain ASCII, so widening them one by one gives the same text in UTF-16.
  return {digits.begin(), digits.end()};
}

}  // namespace

struct RestorePlaces::Impl {
  // Not owned: the game owns this Impl and outlives it. The constructor sets it, and each item is
  // built with it.
  RestorePlaces* owner = nullptr;
  game::lib::ImagesCache resources;
  std::shared_ptr<RestorePlacesSettings> settings;
  game::lib::UniversalDrawer background;
  // Shared with the prepared data it came from, not copied. Null when there is no mask, and then
  // the items go in the box.
  std::shared_ptr<game::lib::MaskImage> mask;
  State state = showing_items;
  // Items first, then the marks as they are set: updated and drawn in this order.
  std::vector<std::shared_ptr<RestorePlacesObj>> objects;
  // The same objects as in `objects`, kept by type so that the state changes can ask them for
  // their ends. The three lists are filled and cleared together.
  std::vector<std::shared_ptr<RestorePlacesItem>> items;
  std::vector<std::shared_ptr<RestorePlacesUserMark>> user_marks;
  uint32_t tries = 0;
  // Counts across rounds, not in a row: a failed round leaves it as it is, and only create() sets
  // it back.
  uint32_t successes = 0;
  gleam::TextSpot tries_text;
  std::function<void(const std::string&)> sound_player;

  void play(const char* sound) const {
    if (sound_player)
      sound_player(sound);
    else
      gleam::play_sound(sound, false, true);
  }
  void set_state_show_items();
  void check_marks();
  void require_finite(const char* name, const char* what);
  // The mask places every item of a round in the window, each the least distance from the others.
  void require_places() const;
  // Kept beside the pool because require_places() checks the picture itself.
  std::shared_ptr<Gleam::Image> mask_picture;
};

// Without a usable mask only the box is checked against the window. With one the picture is
// checked first, then the room it offers.
void RestorePlaces::Impl::require_places() const {
  const std::string key = settings->key + "/@items_positions_mask";
  if (!mask_picture || !mask || mask->empty()) {
    // Without a mask to place them (none named, or one that does not load) the items stand in
    // the box.
    const RectF& box = settings->items_box;
    game::gui::require_in_window({box.left, box.top, box.right, box.bottom}, "The items' box",
                                 settings->key + "/items_box/@position", "");
    return;
  }
  game::gui::require_picture(mask_picture.get(), 1, settings->items_positions_mask, key,
                             settings->items_positions_mask);
  // Each round draws its places at random among the mask's pixels: the scan of them in order, at
  // twice the least distance, must find room for every item, so that a draw finds it too.
  std::vector<math::Point2<int>> placed;
  // A draw rules out the pixels nearer to it than the least distance, and two places twice that
  // far apart cannot both be that near to one draw. So n such places still leave one open after n
  // - 1 draws. For a least distance of 40 the scan looks for places 80 apart.
  const float apart = 2 * settings->items_dist_min;
  for (const auto& entry : mask->points()) {
    const math::Point2<int> p = entry.second;
    // Ends the scan once there is room enough, so a pixel is compared with fewer places than the
    // round has items.
    if (placed.size() >= settings->items_num) break;
    // Squares are compared, which spares the root. Places exactly `apart` from each other have
    // room, and the first pixel has it too, as there is nothing yet to be near to.
    const bool room = std::none_of(placed.begin(), placed.end(), [&](const math::Point2<int>& q) {
      const float dx = static_cast<float>(p.x - q.x), dy = static_cast<float>(p.y - q.y);
      return dx * dx + dy * dy < apart * apart;
    });
    if (room) placed.push_back(p);
  }
  if (placed.size() < settings->items_num)
    throw game::gui::MiniGameSettingsError("The places mask holds " + std::to_string(placed.size()) + " of the " +
                                               std::to_string(settings->items_num) + " items far enough apart",
                                           settings->key + "/@items_dist_min",
                                           std::to_string(settings->items_dist_min));
}

// Starts a round, for create() and again after a failed or not yet winning one. The counts stay,
// as they belong to the whole game.
void RestorePlaces::Impl::set_state_show_items() {
  ProfileBlock profile("RestorePlaces::Impl::set_state_show_items()");
  state = showing_items;
  objects.clear();
  user_marks.clear();
  items.clear();
  {
    ProfileBlock marks("RestorePlaces::generate marks");
    // Comes before the draws below and runs in every round, the first included.
    if (mask) mask->reset_points();
  }
  const RectF& box = settings->items_box;
  for (uint32_t i = 0; i < settings->items_num; ++i) {
    // The item asks the game for its animation while it is built, so the settings have to be set
    // by now.
    auto item = std::make_shared<RestorePlacesItem>(*owner);
    math::Vector2<float> at;
    if (!mask || mask->empty()) {
      // y first: the order of the draws is part of a seeded round.
      at.y = random_in_range(box.top, box.bottom);
      at.x = random_in_range(box.left, box.right);
    } else {
      const math::Point2<int> p = mask->take_rand_point();
      at = {static_cast<float>(p.x), static_cast<float>(p.y)};
    }
    item->drawer().set_position_point(at);
    // Copied here before the next line moves the pointer away; the other way round `objects` would
    // get a null one.
    objects.push_back(item);
    items.push_back(std::move(item));
  }
}

// Runs once a round, when the last mark is set. The positions go over in list order, so paired[j]
// belongs to user_marks[j].
void RestorePlaces::Impl::check_marks() {
  std::vector<math::Vector2<float>> items_pos;
  std::vector<math::Vector2<float>> marks_pos;
  for (const auto& item : items) items_pos.push_back(item->drawer().position());
  for (const auto& mark : user_marks) marks_pos.push_back(mark->drawer().position());
  std::vector<bool> paired;
  if (VAROK_EXPECT(items_pos.size() == marks_pos.size()))
    paired = paired_marks(items_pos, marks_pos, settings->permissible_error);
  // With unequal counts the matching is skipped and `paired` is still empty: this fills it with
  // false, so each mark shows a failure and can be indexed below.
  paired.resize(marks_pos.size());
  // An item takes at most one mark, so as many paired marks as items means no item is left over.
  // With 4 of 5 paired the round fails, though four marks still show success.
  const bool success = static_cast<size_t>(std::count(paired.begin(), paired.end(), true)) == items.size();
  ++tries;
  if (success) ++successes;
  for (const auto& object : objects) object->on_checked();
  for (size_t j = 0; j < user_marks.size(); ++j) user_marks[j]->set_result(paired[j]);
  play(success ? kSuccessSound : kFailSound);
  // With 3 successes needed, the third one wins, however many failed rounds lie between them.
  state = successes >= settings->iterations_success_need ? showing_win : showing_results;
}

// Loads through the game's own animation(), so what is checked here is what the rounds will ask
// for. The settings have to be in place.
void RestorePlaces::Impl::require_finite(const char* name, const char* what) {
  const std::shared_ptr<gleam::a3d::Animation> played = owner->animation(name);
  const std::string key = settings->key + "/@graphics_dir";
  const std::string path = settings->graphics_dir + name;
  if (!played)
    throw game::gui::MiniGameSettingsError(std::string("The ") + what + " animation " + path + " cannot be loaded", key,
                                           settings->graphics_dir);
  // A looping animation never ends, and neither would the round that waits for it.
  if (played->is_looped())
    throw game::gui::MiniGameSettingsError(std::string("The ") + what + " animation " + path + " loops", key,
                                           settings->graphics_dir);
  // Asked last, since the duration is read from the animation that the tests above found to be
  // there.
  game::gui::require_rest_within(played->duration(), std::string("The ") + what + " animation " + path + " takes longer",
                                 key, settings->graphics_dir);
}

RestorePlaces::RestorePlaces() : m(std::make_unique<Impl>()) { m->owner = this; }

// Defined here, where Impl is a complete type, as the unique_ptr needs it to delete one.
RestorePlaces::~RestorePlaces() = default;

// Drops the settings only, which is enough to stop updates, drawing and clicks. The objects,
// counts and state stay until the next create().
void RestorePlaces::clear() { m->settings.reset(); }

void RestorePlaces::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                           std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) {
  ProfileBlock profile("RestorePlaces::create()");
  clear();
  // Settings of another type turn into null here, and the game then stays idle.
  m->settings = std::dynamic_pointer_cast<RestorePlacesSettings>(settings);
  if (!VAROK_EXPECT(m->settings)) return;
  m->tries = 0;
  m->successes = 0;
  game::gui::TextParams::apply_to_spot(m->tries_text, m->settings->tries_text_params);
  std::shared_ptr<RestorePlacesPrecomputeData> data = std::dynamic_pointer_cast<RestorePlacesPrecomputeData>(precomputed);
  // Also taken when the data given is of another type, since the cast gives null for it as well.
  if (!data) {
    data = std::make_shared<RestorePlacesPrecomputeData>();
    data->load(*m->settings);
  }
  {
    ProfileBlock application("precompute_data application");
    m->mask = data->mask;
    // Comes before the background is loaded from this store, so that what was preloaded is already
    // in it.
    m->resources.merge(data->resources);
  }
  m->mask_picture = data->mask_picture;
  // Only these three are waited for. "/user_mark.a3d" is not among them, because a mark can finish
  // only after its result has replaced that animation.
  m->require_finite("/item.a3d", "item");
  m->require_finite("/user_mark_success.a3d", "success");
  m->require_finite("/user_mark_fail.a3d", "failure");
  m->set_state_show_items();
  if (!m->background.load(m->settings->background_file_path, &m->resources)) expect_failed("background_success");
}

std::shared_ptr<gleam::a3d::Animation> RestorePlaces::animation(const std::string& name) {
  if (!m->settings) return {};
  // The two parts are joined as they are, so the slash comes from the name: "pics" and "/item.a3d"
  // make "pics/item.a3d".
  return m->resources.animation(m->settings->graphics_dir + name);
}

// Taking the first mark in reach could waste one. With a reach of 6, items at 0 and 10 and marks
// at 5 and -5 on a line, the first item reaches both marks, the second only the one at 5. The
// maximum matching gives the first item the mark at -5 and so pairs both.
std::vector<bool> RestorePlaces::paired_marks(const std::vector<math::Vector2<float>>& items,
                                              const std::vector<math::Vector2<float>>& marks, float reach) {
  auto graph = std::make_shared<matching::Graph>();
  graph->x_nodes_count = static_cast<int32_t>(items.size());
  graph->y_nodes_count = static_cast<int32_t>(marks.size());
  // One list for each item, left empty for an item that no mark is near.
  graph->adjacency.resize(items.size());
  const float limit = reach * reach;
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = 0; j < marks.size(); ++j) {
      const float dx = items[i].x - marks[j].x;
      const float dy = items[i].y - marks[j].y;
      // A mark 3 across and 4 down from its item is 25 away in squares, so a reach of 5 still
      // takes it.
      if (dx * dx + dy * dy <= limit) graph->adjacency[i].push_back(static_cast<int32_t>(j));
    }
  matching::Solver solver;
  solver.set_graph(graph);
  solver.run();
  std::vector<bool> paired(marks.size(), false);
  for (int32_t i = 0; i < graph->x_nodes_count; ++i) {
    const int32_t j = solver.matched_y(i);
    // A negative index means the item got no mark.
    if (j >= 0) paired[static_cast<size_t>(j)] = true;
  }
  return paired;
}

void RestorePlaces::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  m->background.draw(g);
  m->tries_text.draw(g);
  for (const auto& object : m->objects) object->draw(g);
}

bool RestorePlaces::is_finished() {
  // The test for no marks is needed because all_of is true for an empty list.
  if (m->state != showing_win || m->user_marks.empty()) return false;
  return std::all_of(m->user_marks.begin(), m->user_marks.end(), [](const auto& mark) { return mark->mark_finished(); });
}

void RestorePlaces::on_update(float dt) {
  ProfileBlock profile("RestorePlaces::on_update()");
  if (!m->settings) return;
  m->background.update(dt);
  // Objects move on before the states are asked, so an animation that ends in this update counts
  // at once.
  for (const auto& object : m->objects) object->update(dt);
  if (m->state == showing_items) {
    // The states are tested in one chain, so an update makes at most one change of state.
    if (!m->items.empty() &&
        std::all_of(m->items.begin(), m->items.end(), [](const auto& item) { return item->item_finished(); }))
      m->state = placing_marks;
  } else if (m->state == showing_results) {
    // The walk over the marks is over before the new round clears them.
    if (!m->user_marks.empty() && std::all_of(m->user_marks.begin(), m->user_marks.end(),
                                              [](const auto& mark) { return mark->mark_finished(); }))
      m->set_state_show_items();
  }
  // Fetched anew at each update, since the replacing uses up the placeholders. With 2 wins of 3
  // needed after 5 rounds, "%success%/%success_need% (%total%)" becomes "2/3 (5)".
  std::u16string text = gleam::skin_access().text(m->settings->lang_xml_path + "/tries");
  replace_all(text, u"%success_need%", decimal(m->settings->iterations_success_need));
  replace_all(text, u"%success%", decimal(m->successes));
  replace_all(text, u"%total%", decimal(m->tries));
  // The spot is touched only when the text differs, which is seldom, while this runs at every
  // update.
  if (text != m->tries_text.text()) m->tries_text.set_text(text);
}

void RestorePlaces::on_select_press() {
  // Clicks while items or results are shown are dropped, not kept for later.
  if (!m->settings || m->state != placing_marks) return;
  if (!VAROK_EXPECT(m->user_marks.size() < m->items.size())) return;
  auto mark = std::make_shared<RestorePlacesUserMark>(*this);
  // The callback may be unset; the mark then goes to a default point.
  const math::Point2<int> at = m->settings->mouse_position ? m->settings->mouse_position() : math::Point2<int>{};
  mark->drawer().set_position_point({static_cast<float>(at.x), static_cast<float>(at.y)});
  m->objects.push_back(mark);
  m->user_marks.push_back(std::move(mark));
  // The last mark is not heard as a mark: check_marks() plays the round's sound in its place.
  if (m->user_marks.size() == m->items.size())
    m->check_marks();
  else
    m->play(kMarkSound);
}

void RestorePlaces::require_playable() const {
  if (!m->settings) return;
  m->require_places();
  // A mark tells one item from the next: within the error of its own, never of two.
  const bool masked = m->mask_picture && m->mask && !m->mask->empty();
  // Places in the box are drawn without any least distance, so there is no spacing to hold the
  // error against and the limit is infinite.
  game::gui::require_tolerance(m->settings->permissible_error, masked ? m->settings->items_dist_min : INFINITY,
                               "The permissible error", m->settings->key + "/@permissible_error",
                               std::to_string(m->settings->permissible_error));
}

// Null before create(), after clear() and after settings of a wrong type.
const RestorePlacesSettings* RestorePlaces::settings() const { return m->settings.get(); }
RestorePlaces::State RestorePlaces::round_state() const { return m->state; }
const std::vector<std::shared_ptr<RestorePlacesItem>>& RestorePlaces::items() const { return m->items; }
const std::vector<std::shared_ptr<RestorePlacesUserMark>>& RestorePlaces::user_marks() const { return m->user_marks; }
uint32_t RestorePlaces::tries() const { return m->tries; }
uint32_t RestorePlaces::successes() const { return m->successes; }
const gleam::TextSpot& RestorePlaces::tries_text() const { return m->tries_text; }
const game::lib::UniversalDrawer& RestorePlaces::background() const { return m->background; }
void RestorePlaces::set_sound_player(std::function<void(const std::string&)> player) {
  m->sound_player = std::move(player);
}

}  // namespace varok::restore_places
