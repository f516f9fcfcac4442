/*
 * Runs a room in which a hero walks to a goal past patrolling guards. create() reads the walls and
 * patrols, has restart() build the persons from them, and then refuses by exception a room that
 * could not be played. Each update moves the persons first and then tests the guards' sight, which
 * may send the hero back to its start. The patrols belong to the editor and the persons are made
 * from them, so a change to the paths needs a restart() before new guards are built from it. With
 * cheating on, draw() also records whether the hero was seen.
 */
#include "minigames/walk/Walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/app/GleamAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/walk/WalkCollisions.h"
#include "minigames/walk/WalkEditor.h"
#include "minigames/walk/WalkGeometry.h"
#include "minigames/walk/WalkPerson.h"
#include "minigames/walk/WalkSettings.h"
#include "minigames/walk/WalkWatch.h"
#include "platform/FileSystem.h"
#include "src/varok/Error.h"
#include "src/varok/Folder.h"
#include "src/varok/Profiler.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AnimationSpot.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::walk {

namespace {

// One flag for all games of the process. draw() sets it while cheating is on, and nothing sets it
// back, neither restart() nor clear().
bool g_was_seen = false;

bool cheating() { return gleam::app_config().get<bool>("debug/@cheating", false); }

// "-" for a negative number, its whole part, ".", and eight digits of its fraction.
std::string fixed_eight(float value) {
  // 1.25 gives "1.25000000" and -0.5 gives "-0.50000000".
  std::string text;
  // Worked out in double, where the product with 100000000 keeps the digits that a float would
  // lose.
  double v = value;
  if (v < 0) {
    text = "-";
    v = -v;
  }
  const double whole = std::floor(v);
  // Cut off, not rounded, so the fraction stays below 100000000 and never carries into the whole
  // part.
  const auto fraction = static_cast<long long>((v - whole) * 100000000.0);
  // Room for the largest float: 39 digits, the point, eight more digits and the closing zero.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f.%08lld", whole, fraction);
  return text + digits;
}

// From (0, 0) to (100, 0) the shaft is joined by two barbs that run from (90, 3) and (90, -3) to
// the tip.
void draw_arrow(Gleam::Graphics& g, Vec2 from, Vec2 to) {
  const Vec2 d = to - from;
  const float length = d.length();
  // Points that nearly coincide have no direction, and the division below would be by nothing.
  // Written as a negation, it also turns away a length that is no number.
  if (!(length > 1)) return;
  const Vec2 u = d / length;
  const Vec2 side{-u.y, u.x};
  const Vec2 back = to - u * 10.0f;
  const auto line = [&g](Vec2 a, Vec2 b) {
    g.DrawLine(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y));
  };
  line(from, to);
  line(back + side * 3.0f, to);
  line(back - side * 3.0f, to);
}

// Red rings round the place where a guard saw the hero, widening as the sign fades (`left` from 1
// down to 0).
void draw_seen_sign(Gleam::Graphics& g, Vec2 at, float left) {
  constexpr int kSides = 32;
  // The radius grows from 26 when the sign appears to 44 as it goes out, with 35 halfway.
  const float base = 26.0f + 18.0f * (1.0f - left);
  g.SetColor(Gleam::Color(230, 40, 30));
  // The first three rings lie a pixel apart and read as one thick line; the fourth stands clear
  // outside them.
  for (float r : {base, base + 1.0f, base + 2.0f, base + 10.0f}) {
    for (int i = 0; i < kSides; ++i) {
      // Each ring is drawn as 32 chords, from corner i to corner i + 1, and the last one closes
      // it.
      const float a0 = 6.2831853f * static_cast<float>(i) / kSides;
      const float a1 = 6.2831853f * static_cast<float>(i + 1) / kSides;
      g.DrawLine(static_cast<int>(at.x + r * std::cos(a0)), static_cast<int>(at.y + r * std::sin(a0)),
                 static_cast<int>(at.x + r * std::cos(a1)), static_cast<int>(at.y + r * std::sin(a1)));
    }
  }
}

}  // namespace

struct Walk::Impl {
  explicit Impl(Walk& game) : editor(game) {}

  game::lib::ImagesCache images;
  std::shared_ptr<WalkSettings> settings;
  WalkCollisions collisions;
  // The hero is at index 0 and a guard for each patrol follows. hero() relies on this order.
  std::vector<std::shared_ptr<WalkPerson>> persons;
  // Neither create() nor clear() changes it, so a room made while editing opens in the editor.
  Mode mode = play;
  // Owns the patrols, which Walk::paths() hands out by reference.
  WalkEditor editor;
  gleam::AnimationSpot finish_spot;
  // The sign of a hero sent back: where it was seen, its word, and how long it still shows.
  Vec2 seen_at;
  gleam::TextSpot seen_word;
  // Counted down by each update's dt, so it is in the same unit; at 0 the sign is not drawn.
  float seen_left = 0;
  int times_sent_back = 0;

  // Whether a body of the radius stands at the place more than a pixel from every wall.
  bool open_at(Vec2 at, float radius) const {
    // A body of radius 10 does not fit with its middle 11 from a wall, but does at 11.5. Without
    // walls any place is open.
    for (const WallSegment& wall : collisions.segments())
      if ((segment_projection(at, wall.segment) - at).length() <= radius + 1) return false;
    return true;
  }
  // Whether the squares of the window, a few pixels across, whose middles have room for the hero
  // (and, given them, lie out of the watched cells), join its start to some square whose middle
  // lies within the goal.
  bool goal_reachable(const WalkSettings& s, float radius, const WalkWatchedCells* watched) const {
    // Squares of 6 pixels: the one at column 0, row 0 has its middle at (3, 3). What is left over
    // at the right and lower edges, narrower than a square, is not searched.
    constexpr int kCell = 6;
    const int columns = game::gui::mini_game_bounds::screen_width / kCell;
    const int rows = game::gui::mini_game_bounds::screen_height / kCell;
    const auto middle = [](int x, int y) {
      return Vec2{(static_cast<float>(x) + 0.5f) * kCell, (static_cast<float>(y) + 0.5f) * kCell};
    };
    std::vector<char> seen(static_cast<size_t>(columns * rows), 0);
    std::vector<std::pair<int, int>> open;
    // A start at x = 100 falls in column 16, whose middle is 99. The clamp keeps a place on or
    // past the edge inside the grid.
    const int sx = std::clamp(static_cast<int>(s.hero_start_position.x / kCell), 0, columns - 1);
    const int sy = std::clamp(static_cast<int>(s.hero_start_position.y / kCell), 0, rows - 1);
    open.emplace_back(sx, sy);
    // The start's square goes in without a test of its middle, which may be a few pixels from the
    // start itself. create() tests the true place before it calls this.
    seen[static_cast<size_t>(sy * columns + sx)] = 1;
    while (!open.empty()) {
      // Taken from the back, so the search goes deep first. The order does not matter, as only
      // whether the goal is reached is asked.
      const auto [x, y] = open.back();
      open.pop_back();
      if ((middle(x, y) - s.hero_finish_position).length() <= s.hero_finish_radius) return true;
      // Sides only, no diagonals, so the way cannot slip between two blocked squares that touch at
      // a corner.
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
        char& flag = seen[static_cast<size_t>(ny * columns + nx)];
        if (flag != 0) continue;
        // Marked before the tests, so a blocked square is not measured against the walls again
        // from its other neighbours. A square enters the list at most once, which is why the
        // search ends.
        flag = 1;
        if (open_at(middle(nx, ny), radius) && (watched == nullptr || !watched->at(middle(nx, ny))))
          open.emplace_back(nx, ny);
      }
    }
    return false;
  }
};

// The editor is built while `m` is still unset, so its constructor may keep the reference to the
// game but not call into it.
Walk::Walk() : m(std::make_unique<Impl>(*this)) {}

Walk::~Walk() = default;

// The order matters: the persons are built from the patrols, and the checks on body, sight and way
// need the walls and the persons in place. A refusal is thrown with the settings already set;
// clear() drops them.
void Walk::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                  std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  m->settings = std::dynamic_pointer_cast<WalkSettings>(settings);
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<WalkSettings>(settings)");
    return;
  }
  // The developer's saved copies, where there are, stand in for the room's data; a copy that does
  // not read is reported and the data's file read instead.
  const auto saved_copy = [](const std::string& data_file) {
    // The result is empty both when no path can be made and when there is no such file, so the
    // callers have one case to test.
    const std::string copy = gleam::user_copy_path(Gleam::GetAppDataFolder(), data_file);
    return !copy.empty() && platform::file_info(copy).has_value() ? copy : std::string();
  };
  const std::string walls_copy = saved_copy(m->settings->obstacles_file());
  // The saved copy is tried first, and the room's file only when there is no copy or it fails.
  if (walls_copy.empty() || !m->collisions.init(walls_copy)) {
    if (!walls_copy.empty()) report_data_fault("The saved walls " + walls_copy + " do not read: the room's own are used");
    // A damaged walls file is refused as a damaged patrols file is: a room without its walls
    // would be walked straight through.
    if (!m->collisions.init(m->settings->obstacles_file()))
      throw std::runtime_error("The room's walls cannot be read from " + m->settings->obstacles_file());
  }
  std::string error;
  const std::string paths_copy = saved_copy(m->settings->enemies_file());
  bool paths_read = false;
  if (!paths_copy.empty()) {
    paths_read = m->editor.load_paths(paths_copy, error);
    if (!paths_read) report_data_fault("The saved patrols do not read (" + error + "): the room's own are used");
    // Emptied so that a later failure tells only of the room's own file.
    error.clear();
  }
  // The test short-circuits: patrols read from the copy are not overwritten by the room's.
  if (!paths_read && !m->editor.load_paths(m->settings->enemies_file(), error))
    throw std::runtime_error("The guards' patrols cannot be read: " + error);
  // Has to come before the checks below, which ask hero() for the body's radius.
  restart();
  const WalkSettings& s = *m->settings;
  namespace mb = game::gui::mini_game_bounds;
  const auto text = [](Vec2 p) { return std::to_string(p.x) + ";" + std::to_string(p.y); };
  // The hero starts and arrives where the player sees it.
  for (const auto& [at, name] : {std::pair{s.hero_start_position, "/hero_start/@position"},
                                 std::pair{s.hero_finish_position, "/hero_finish/@position"}})
    game::gui::require_in_window({at.x, at.y, at.x, at.y}, "The hero's place", s.key + name, text(at));
  // The goal tells arriving from starting.
  game::gui::require_tolerance(s.hero_finish_radius, (s.hero_finish_position - s.hero_start_position).length(),
                               "The goal's radius", s.key + "/hero_finish/@radius", std::to_string(s.hero_finish_radius));
  // The hero walks across the window within the longest time a screen may hold the player: a
  // hero that all but stands still is no walk.
  const float across = std::hypot(static_cast<float>(mb::screen_width), static_cast<float>(mb::screen_height));
  // 1000 pixels at a speed of 100 take 10 seconds. The negated test also refuses a speed of 0, for
  // which the division gives infinity.
  if (!(across / s.hero_speed_params.speed_max_abs <= bounds::effect_seconds.high))
    throw game::gui::MiniGameSettingsError("The hero walks across the window in more than " +
                                               std::to_string(static_cast<int>(bounds::effect_seconds.high)) + " s",
                                           s.key + "/hero_speed_params/@speed_max_abs",
                                           std::to_string(s.hero_speed_params.speed_max_abs));
  if (WalkHero* h = hero()) {
    // A step of the hero between two updates never leaps a guard's look: at most its own radius.
    const float step = s.hero_speed_params.speed_max_abs * mb::step_seconds;
    // With a speed of 300 and, say, 0.02 seconds an update the step is 6 pixels, too long for a
    // radius of 5. A hero of radius 0 is not held to this.
    if (h->radius() > 0 && step > h->radius())
      throw game::gui::MiniGameSettingsError("The hero steps " + std::to_string(step) + " pixels an update, past its radius " +
                                                 std::to_string(h->radius()),
                                             s.key + "/hero_speed_params/@speed_max_abs",
                                             std::to_string(s.hero_speed_params.speed_max_abs));
    // The hero's body fits where it starts, and some way clear of the walls leads it from there
    // into the goal.
    if (!m->open_at(s.hero_start_position, h->radius()))
      throw game::gui::MiniGameSettingsError("The hero starts inside a wall", s.key + "/hero_start/@position",
                                             std::to_string(s.hero_start_position.x) + ";" +
                                                 std::to_string(s.hero_start_position.y));
    // Where being seen sends the hero back, the hero starts and goes where no guard could see it:
    // else it would be sent back at every update.
    std::optional<WalkWatchedCells> watched;
    // Stays empty where being seen has no effect, and the way is then searched against the walls
    // alone.
    if (s.seen_sends_back) watched = watched_cells(*this);
    // Asked before any cell is read, as the cells answer for the patrols only when these were
    // mapped.
    if (watched && !watched->mapped)
      throw game::gui::MiniGameSettingsError("The guards' patrols are too long to map where they could see the hero",
                                             s.key + "/hero_seen/@back_to_start", "1");
    if (watched && watched->at(s.hero_start_position))
      throw game::gui::MiniGameSettingsError("A guard can see the place where the hero starts",
                                             s.key + "/hero_start/@position",
                                             std::to_string(s.hero_start_position.x) + ";" +
                                                 std::to_string(s.hero_start_position.y));
    // A null pointer switches the sight test off in the search.
    if (!m->goal_reachable(s, h->radius(), watched ? &*watched : nullptr))
      throw game::gui::MiniGameSettingsError("No way clear of the walls and the guards' sight leads the hero into the goal",
                                             s.key + "/hero_finish/@position",
                                             std::to_string(s.hero_finish_position.x) + ";" +
                                                 std::to_string(s.hero_finish_position.y));
  }
  if (m->settings->has_seen_text) {
    game::gui::TextParams::apply_to_spot(m->seen_word, m->settings->seen_text);
    m->seen_word.set_text(gleam::skin_access().text(m->settings->seen_lang_key));
  }
  const std::shared_ptr<Gleam::Image> finish = image(m->settings->finish_image_name());
  // The cast gives null for a picture that did not load as well as for one of another kind. The
  // room is then left without its finish animation.
  auto* frames = dynamic_cast<Gleam::MemoryImage*>(finish.get());
  if (frames == nullptr) {
    expect_failed("image");
    return;
  }
  // Square frames one under another.
  if (frames->width > 0 && frames->height >= frames->width && frames->height % frames->width == 0)
    frames->rows = frames->height / frames->width;
  // The rows are set before the spot gets the picture and is asked for its frame size. A picture
  // of 32 by 128 has 4 rows by then.
  m->finish_spot.set_image(frames);
  const math::Point2<int> frame = m->finish_spot.frame_size();
  // Centres the frame on the goal: for a goal at (200, 150) and a frame of 32 by 32 the corner is
  // (184, 134).
  const Vec2 half_frame = Vec2{static_cast<float>(frame.x), static_cast<float>(frame.y)} * 0.5f;
  const Vec2 corner = m->settings->hero_finish_position - half_frame;
  m->finish_spot.set_position({static_cast<int>(corner.x), static_cast<int>(corner.y)});
  m->finish_spot.set_play_time(m->settings->hero_finish_animation_play_time);
  m->finish_spot.set_loop(true);
  m->finish_spot.play();
}

// Leaves the walls, which create() reads anew, and the mode as they are. Afterwards hero() has
// nothing to return until the next create().
void Walk::clear() {
  m->settings.reset();
  m->seen_left = 0;
  m->times_sent_back = 0;
  m->persons.clear();
  m->editor.paths().clear();
}

// Builds all persons anew, so pointers taken from hero() earlier no longer belong to the room. The
// walls and the count of times sent back are kept.
void Walk::restart() {
  m->persons.clear();
  m->persons.reserve(m->editor.paths().size() + 1);
  m->persons.push_back(std::make_shared<WalkHero>());
  for (const auto& path : m->editor.paths()) m->persons.push_back(std::make_shared<WalkEnemy>(*path));
  // A second pass, so that the hero and all guards are in the list before the first is attached.
  for (const auto& person : m->persons) person->attach(*this);
}

Walk::Mode Walk::mode() const { return m->mode; }

void Walk::set_mode(Mode mode) {
  m->mode = mode;
  // Entering play brings the edited patrols into effect and puts a new hero in the room, even if
  // the mode was play already. Entering the editor leaves the persons as they are.
  if (mode == play) restart();
}

void Walk::toggle_editor_mode() {
  // Turns the editor between its two subjects, patrols and walls; whether the game plays or edits
  // is not touched.
  m->editor.set_mode(m->editor.mode() == WalkEditor::enemies ? WalkEditor::obstacles : WalkEditor::enemies);
}

WalkEditor& Walk::editor() const { return m->editor; }

WalkHero* Walk::hero() const {
  // Null before create() and after clear(), which is also reported, so each caller has to test the
  // result.
  WalkHero* hero = m->persons.empty() ? nullptr : dynamic_cast<WalkHero*>(m->persons[0].get());
  if (hero == nullptr) expect_failed("!persons.empty() && dynamic_cast<WalkHero*>(persons[0].get())");
  return hero;
}

const std::vector<std::shared_ptr<WalkPerson>>& Walk::persons() const { return m->persons; }
const WalkSettings* Walk::settings() const { return m->settings.get(); }
WalkCollisions& Walk::collisions() const { return m->collisions; }
WalkEnemyPaths& Walk::paths() { return m->editor.paths(); }

Vec2 Walk::mouse_position() const {
  // Falls back to a default place when the settings or their callback are missing.
  if (!m->settings || !m->settings->mouse_position) return {};
  const math::Point2<int> p = m->settings->mouse_position();
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

std::shared_ptr<Gleam::Image> Walk::image(const std::string& name) { return m->images.image(name, false, 1); }
std::shared_ptr<Gleam::Image> Walk::hero_picture() {
  return m->settings ? image(m->settings->hero_image_name()) : nullptr;
}
std::shared_ptr<Gleam::Image> Walk::enemy_picture() {
  return m->settings ? image(m->settings->enemy_image_name()) : nullptr;
}
std::shared_ptr<Gleam::Image> Walk::vision_picture() {
  return m->settings ? image(m->settings->vision_sector_image_name()) : nullptr;
}

bool Walk::is_finished() {
  const WalkHero* h = hero();
  // A game without a hero counts as finished, so that nothing waits for one who cannot arrive.
  if (h == nullptr) return true;
  if (!m->settings) return false;
  const float r = m->settings->hero_finish_radius;
  // Squares are compared, and the edge belongs to the goal: 6 across and 8 down from its middle is
  // 100, which a radius of 10 still takes.
  return r * r >= (h->position() - m->settings->hero_finish_position).length_squared();
}

bool Walk::any_enemy_sees_hero() const {
  const WalkHero* h = hero();
  if (h == nullptr) return false;
  // Persons other than guards are passed over, since the hero has a vision of its own. The hero is
  // seen by its position, not by its whole body.
  for (const auto& person : m->persons)
    if (dynamic_cast<const WalkEnemy*>(person.get()) != nullptr && person->vision().sees(h->position())) return true;
  return false;
}

bool Walk::was_seen() { return g_was_seen; }
int Walk::times_sent_back() const { return m->times_sent_back; }
float Walk::seen_sign_left() const { return m->seen_left; }

void Walk::on_update(float dt) {
  ProfileBlock profile("Walk::on_update()");
  m->finish_spot.advance(dt);
  // Persons move in both modes, and before the sight test, which therefore judges the places that
  // are drawn next.
  for (const auto& person : m->persons) person->update(dt);
  if (m->mode == edit) m->editor.update();
  // Counted down before a new sighting may set it, so a fresh sign starts with its full time.
  m->seen_left = std::max(0.0f, m->seen_left - dt);
  // Seen where it stands now, before the goal is asked for: a hero seen on the goal is sent back.
  if (m->mode == play && m->settings && m->settings->seen_sends_back && any_enemy_sees_hero()) {
    // Not null here: any_enemy_sees_hero() is true only when there is a hero.
    WalkHero* h = hero();
    // Taken before the hero is moved, or the sign would show at the start.
    m->seen_at = h->position();
    h->back_to_start();
    m->seen_left = m->settings->seen_show_time;
    ++m->times_sent_back;
  }
}

void Walk::on_select_press() {
  // The persons hear of a press in both modes, the editor only while editing and after them.
  for (const auto& person : m->persons) person->on_select_press();
  if (m->mode == edit) m->editor.on_select_press();
}
void Walk::on_select_release() {
  for (const auto& person : m->persons) person->on_select_release();
  if (m->mode == edit) m->editor.on_select_release();
}
void Walk::on_context_press() {
  // The editor is not told of this press; it acts on the release alone.
  for (const auto& person : m->persons) person->on_context_press();
}
void Walk::on_context_release() {
  for (const auto& person : m->persons) person->on_context_release();
  if (m->mode == edit) m->editor.on_context_release();
}

void Walk::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  if (const std::shared_ptr<Gleam::Image> background = image(m->settings->background_image_name()))
    g.DrawImage(background.get(), 0, 0);
  // Null unless cheating is on, so the walls are drawn with a font only then. The lines of debug
  // text below test for it.
  Gleam::Font* font = cheating() ? gleam::skin_access().find_font("DebugFont") : nullptr;
  m->collisions.draw(g, font);
  const bool hero_vision = gleam::app_config().get<bool>("debug/@walk__draw_hero_vision", false);
  // Drawn before the goal and the persons, so the sight lies beneath both.
  for (const auto& person : m->persons)
    if (dynamic_cast<const WalkEnemy*>(person.get()) != nullptr || hero_vision) person->vision().draw(g);
  m->finish_spot.draw(g);
  if (cheating()) {
    ProfileBlock profile("draw enemies_marking");
    // Half the side of the square drawn round each patrol point.
    const float half = gleam::config_keys::editor_place_radius.value();
    for (const auto& path : m->editor.paths()) {
      const std::vector<PathPoint>& points = path->points;
      g.SetColor(Gleam::Color(255, 0, 0));
      // Goes by legs, from point i - 1 to point i, so a patrol of a single point shows nothing.
      for (size_t i = 1; i < points.size(); ++i) {
        for (Vec2 p : {points[i - 1].pos, points[i].pos})
          g.FillRect(static_cast<int>(p.x - half), static_cast<int>(p.y - half), static_cast<int>(2 * half),
                     static_cast<int>(2 * half));
        draw_arrow(g, points[i - 1].pos, points[i].pos);
      }
      // The leg that leads a closed patrol from its last point back to the first, in a darker red.
      if (path->closed && points.size() > 1) {
        g.SetColor(Gleam::Color(155, 0, 0));
        draw_arrow(g, points.back().pos, points.front().pos);
      }
    }
    if (font != nullptr) {
      g.SetFont(font);
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawString(m->mode == play ? u"play" : u"edit", 50, 50);
    }
  }
  for (const auto& person : m->persons) person->draw(g);
  // With 0.5 of 2 left the share is 0.25. The lower bound keeps the division from being by 0.
  if (m->seen_left > 0) draw_seen_sign(g, m->seen_at, m->seen_left / std::max(m->settings->seen_show_time, 0.001f));
  if (m->seen_left > 0 && m->settings->has_seen_text) m->seen_word.draw(g);
  if (m->mode == edit) m->editor.draw(g);
  if (cheating()) {
    const bool see_now = any_enemy_sees_hero();
    // Recorded before the test for the font, so was_seen() is right even where the text cannot be
    // drawn. Without cheating it is not recorded at all.
    g_was_seen = g_was_seen || see_now;
    if (font == nullptr) return;
    g.SetFont(font);
    g.SetColor(Gleam::Color(255, 0, 0));
    g.DrawString(to_wide(std::string("was_seen = ") + (g_was_seen ? "true" : "false")), 200, 50);
    g.DrawString(see_now ? u"see_now" : u"", 200, 100);
  }
}

namespace {

// The per-user copy of a room file, its folders made; empty (reported) when there is none.
std::string user_copy_for_save(const std::string& data_file, const char* what) {
  // Asked for here as well, so that the report below can tell a missing folder from a path that
  // leads out of it.
  const std::string folder = Gleam::GetAppDataFolder();
  const std::string path = gleam::user_copy_path(folder, data_file);
  if (path.empty()) {
    report_data_fault(std::string(what) + " were not saved: " +
                      (folder.empty() ? "there is no per-user folder for " + data_file
                                      : "the path " + data_file + " leads out of the per-user folder"));
    return {};
  }
  // The folders have to exist before the callers write the file.
  create_folder_chain(path);
  return path;
}

}  // namespace

// Writes to the same per-user place that create() looks in first, so the saved walls are used the
// next time the room is made.
bool Walk::save_walls() {
  if (!m->settings) return false;
  const std::string path = user_copy_for_save(m->settings->obstacles_file(), "The walls");
  return !path.empty() && m->collisions.save_segments_as(path);
}

std::string Walk::hero_text(Vec2 position, float angle) {
  // For (10.5, 20) and an angle of 90 the second line reads position = "10.50000000;20.00000000"
  // angle = "90.00000000".
  return "Hero\nposition = \"" + fixed_eight(position.x) + ";" + fixed_eight(position.y) + "\" angle = \"" +
         fixed_eight(angle) + "\"\n";
}

// Saves two files. Patrols that fail do not keep the hero's place from being written, but the
// result is true only when both were saved.
bool Walk::save_enemies_and_hero() {
  if (!m->settings) return false;
  std::string error;
  const std::string paths_file = user_copy_for_save(m->settings->enemies_file(), "The patrols");
  bool saved = !paths_file.empty() && m->editor.save_paths(paths_file, error);
  // An empty path was already reported where it was made, so only a failed write is reported here.
  if (!saved && !paths_file.empty()) report_data_fault("The patrols were not saved: " + error);
  const WalkHero* h = hero();
  const std::string folder = Gleam::GetAppDataFolder();
  if (h == nullptr) return false;
  if (folder.empty()) {
    report_data_fault("The hero's place was not saved: there is no per-user folder");
    return false;
  }
  const std::string path = folder + "/hero.txt";
  create_folder_chain(path);
  if (!platform::write_file_atomically(path, hero_text(h->position(), h->angle()))) {
    report_data_fault("The hero's place was not saved to " + path);
    return false;
  }
  return saved;
}

}  // namespace varok::walk
