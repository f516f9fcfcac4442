/*
 * Runs a board on which the player slides a whole row or column, with wrap-around, to bring equal
 * elements together. A drag lifts the elements out of their slots into a line; on release the line
 * glides to its place and puts them back. Once no line is left, a pending check marks the runs,
 * the marked batch plays its disappearing, and the gaps are filled by falling column lines whose
 * landing asks for the next check. The flags check_matches and consuming, together with the list
 * of lines, say which stage runs, and on_update() must step the stages in that order.
 */
#include "minigames/match_lines/MatchLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/match_lines/MatchLinesElement.h"
#include "minigames/match_lines/MatchLinesLine.h"
#include "minigames/match_lines/MatchLinesSettings.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"

namespace varok::match_lines {

namespace {

constexpr const char* kCatchSound = "data//sound//game//match_lines//user_catch_line";
constexpr const char* kReleaseSound = "data//sound//game//match_lines//user_release_line";
constexpr const char* kAttachingSound = "data//sound//game//match_lines//line_attaching";
constexpr const char* kFalledSound = "data//sound//game//match_lines//line_falled";
constexpr const char* kDisappearingSound = "data//sound//game//match_lines//elements_disappearing";

// Seconds without a move before the hint shows: it never shows at once, and within the hour.
gleam::ConfigValueReadOnly<float> time_for_hint_config("match_lines/@time_for_hint", 30.0f, Range<float>{0.5f, 3600.0f});

using Cell = math::Point2<int>;

// Seconds a line takes over `way` pixels from its initial speed, speeding up to its limit (the
// braking near its place shortens the way it runs at speed, not the time).
float line_seconds(float way, float v0, float a, float limit) {
  // Written as a negated comparison so that a NaN limit also ends here. A line that can never move
  // gets an infinite time, which require_playable() hands on to its rest-time check.
  if (!(limit > 0)) return INFINITY;
  // An initial speed above the limit counts as the limit, which keeps the speeding-up time below
  // from going negative.
  const float start = std::min(v0, limit);
  if (!(a > 0)) return start > 0 ? way / start : INFINITY;
  const float speeding = (limit - start) / a;
  // The way covered while speeding up. With v0 100, a 200 and limit 300, speeding up takes 1
  // second and 200 pixels; a way of 800 then takes 1 + 600 / 300 = 3 seconds.
  const float speeding_way = start * speeding + a * speeding * speeding / 2;
  // The line arrives before it reaches its limit: this is the positive root of start * t + a * t *
  // t / 2 = way.
  if (way <= speeding_way) return (std::sqrt(start * start + 2 * a * way) - start) / a;
  return speeding + (way - speeding_way) / limit;
}

// Wraps x into [low, high), which must not be empty. The remainder of a negative number is
// negative in C++, hence the added length and the second remainder: -1 in [0, 5) gives (-1 + 5) %
// 5 = 4.
int wrap_int(int x, int low, int high) {
  const int length = high - low;
  return low + ((x - low) % length + length) % length;
}

// The same for a position in pixels: 90 in [100, 400) leaves a remainder of -10, so 90 first, then
// 390 after adding the length.
float wrap_float(float x, float low, float high) {
  const float length = high - low;
  float wrapped = low + std::fmod(x - low, length);
  if (wrapped < low) wrapped += length;
  // fmod's result plus the start can round up onto the end.
  if (wrapped >= high) wrapped -= length;
  return wrapped;
}

// The unit step along an axis: 0 runs along a row, 1 down a column. The lines' orientations are
// used as these axis numbers too, so the two must stay in agreement.
Cell step_of(int axis) { return axis == 0 ? Cell{1, 0} : Cell{0, 1}; }
int along(Cell c, int axis) { return axis == 0 ? c.x : c.y; }

}  // namespace

void MatchLinesDropPreview::clear() {
  cells.clear();
  line_indices.clear();
  shift = -1;
}

struct MatchLines::Impl {
  explicit Impl(MatchLines& o) : owner(o) {}

  int rows() const;
  int cols() const;
  // Slots lie row by row. A slot is null while its element travels in a line. There is no bounds
  // check here, so the caller must pass a cell of the board.
  std::shared_ptr<MatchLinesElement>& slot(Cell c) { return cells[static_cast<size_t>(c.x + c.y * cols())]; }
  math::Point2<int> mouse() const {
    return settings->mouse_position ? settings->mouse_position() : math::Point2<int>{-1, -1};
  }
  // The right and bottom edges are outside, so a point that passes divides into a valid cell.
  bool over_board(math::Point2<int> p) const;
  // Expects a point on the board: the division truncates towards zero, so a point a few pixels
  // left of the board would still give column 0.
  Cell cell_of(math::Point2<int> p) const;
  // Every element's pictures loaded and within the cap, each state's frames as many as its rows,
  // and every type's resting frame of one size, the board's cell.
  void check_pictures();
  void fill_once();
  bool fill_board();
  void build_user_line(math::Point2<int> mouse_point);
  void settle(MatchLinesLine& line);
  void step_lines(float dt);
  bool any_run() const;
  void mark_runs();
  void update_preview();
  void animate(float dt);
  void consume();
  void show_hint();
  void clear_hint();
  bool hint_shown() const;

  MatchLines& owner;
  std::shared_ptr<MatchLinesSettings> settings;
  // Elements removed so far. A reshuffle and clear() leave it as it is; create() sets it back to
  // 0.
  uint32_t consumed = 0;
  bool dragging = false;
  math::Point2<int> catch_point;
  // (0, 0) until the cursor first leaves the catch point, then fixed to one axis until the next
  // press.
  math::Point2<int> drag_axis;
  // The lines under way, either the player's one or the falling columns. They own their elements
  // until settle() hands these back to the slots.
  std::vector<std::shared_ptr<MatchLinesLine>> lines;
  // The line being dragged, owned by `lines`. It is null before the first movement and again from
  // the release on, while the line glides home by itself.
  MatchLinesLine* active_line = nullptr;
  math::Point2<int> cell_size;
  // A look for runs is due as soon as no line is left. It is set by a drop with a preview, by
  // falling elements and by set_board(), and not by a drop that slides back.
  bool check_matches = false;
  MatchLinesDropPreview preview;
  // A marked batch is playing its disappearing. Presses are refused and the board does not count
  // as out of moves until consume() has removed it.
  bool consuming = false;
  // Weak, so that a hinted element may vanish from the board without being kept alive here.
  std::vector<std::weak_ptr<MatchLinesElement>> hints;
  // In play time: the start of the game or the last removal of elements. A slide that removes
  // nothing does not restart the wait for the hint.
  float last_move_time = 0;
  float time_for_hint = 30;
  game::lib::ImagesCache resources;
  std::vector<std::shared_ptr<MatchLinesElement>> cells;
  std::function<void(const std::string&)> sound_player;
};

int MatchLines::Impl::rows() const { return settings->rows(); }
int MatchLines::Impl::cols() const { return settings->cols(); }

bool MatchLines::Impl::over_board(math::Point2<int> p) const {
  return p.x >= owner.board_start(0) && p.x < owner.board_start(0) + owner.board_length(0) &&
         p.y >= owner.board_start(1) && p.y < owner.board_start(1) + owner.board_length(1);
}

Cell MatchLines::Impl::cell_of(math::Point2<int> p) const {
  return {(p.x - settings->board_pos.x) / cell_size.x, (p.y - settings->board_pos.y) / cell_size.y};
}

// Walks each state of each type. Only the first resting state has to match the common cell size;
// the other states may have frames of other sizes.
void MatchLines::Impl::check_pictures() {
  math::Point2<int> cell{-1, -1};
  for (size_t t = 0; t < settings->elements.size(); ++t) {
    const MatchLinesElementType& type = settings->elements[t];
    const std::string type_key = settings->key + "/element" + std::to_string(t);
    for (size_t s = 0; s < type.states.size(); ++s) {
      const std::string path = settings->cells_images_dir + "/" + type.id + "_" + match_lines_state_names[s];
      const std::shared_ptr<Gleam::Image> picture = resources.image(path, false, 1);
      const auto rows = static_cast<int>(type.states[s].rows_in_animation);
      // Comes before the size is read: the lines below dereference the picture and divide by its
      // row count.
      game::gui::require_picture(picture.get(), rows, path,
                                 type_key + "/states/" + match_lines_state_names[s] + "/@rows_in_animation",
                                 std::to_string(rows));
      if (s != state_normal0) continue;
      const math::Point2<int> frame{picture->Width(), picture->Height() / rows};
      // The negative width stands for no size yet, so the first type's resting frame sets the size
      // the others are compared with.
      if (cell.x < 0) cell = frame;
      if (frame != cell)
        throw game::gui::MiniGameSettingsError("The elements' resting frames differ in size (" + path + " is " +
                                                   std::to_string(frame.x) + "x" + std::to_string(frame.y) + ")",
                                               settings->key + "/@cells_images_dir", settings->cells_images_dir);
    }
  }
}

// Fills row by row from the top left, so only the neighbours above and on the left can already
// form a run with the new element. The slots are resized first because type_at() reads them during
// the fill.
void MatchLines::Impl::fill_once() {
  cells.clear();
  cells.resize(static_cast<size_t>(rows() * cols()));
  const int types = static_cast<int>(settings->elements.size());
  const int num = static_cast<int>(settings->num);
  std::vector<int> allowed;
  for (int y = 0; y < rows(); ++y) {
    for (int x = 0; x < cols(); ++x) {
      // A type is ruled out when placing it would complete a run of `num` above or on the left.
      int above = -1;
      int left = -1;
      if (y > 0) {
        const int t = owner.type_at({x, y - 1});
        int k = y - 1;
        while (k >= 0 && owner.type_at({x, k}) == t) --k;
        // k stops at the first row of another type, so y - k is the run's length with the new
        // element counted in. For num 3 at row 4, with equal types in rows 3 and 2, k is 1 and 4 -
        // 1 = 3 rules the type out.
        if (y - k >= num) above = t;
      }
      if (x > 0) {
        const int t = owner.type_at({x - 1, y});
        int k = x - 1;
        while (k >= 0 && owner.type_at({k, y}) == t) --k;
        if (x - k >= num) left = t;
      }
      // Drawn over the types left, so that each of them can come (the settings ask for 3 types,
      // so one is always left).
      allowed.clear();
      for (int t = 0; t < types; ++t)
        if (t != above && t != left) allowed.push_back(t);
      // Safe from a remainder by zero as long as there are at least 3 types, since at most two are
      // ruled out.
      const int type = allowed[static_cast<size_t>(platform::rand()) % allowed.size()];
      slot({x, y}) = std::make_shared<MatchLinesElement>(owner, Cell{x, y}, type);
    }
  }
  // The first element stands for all of them, as the resting frames share one size.
  cell_size = cells.front()->size();
}

// Fills the board anew until it holds a move, and returns false when none came within max_fills;
// the last fill then stays on the board. The flags and lines are reset first because
// no_moves_left() answers false while any of them is set, which would accept the first fill
// unseen.
bool MatchLines::Impl::fill_board() {
  clear_hint();
  lines.clear();
  active_line = nullptr;
  preview.clear();
  check_matches = false;
  consuming = false;
  for (int fill = 0; fill < max_fills; ++fill) {
    fill_once();
    // The cell under the cursor is found by dividing by the cell's size.
    if (cell_size.x <= 0 || cell_size.y <= 0)
      throw game::gui::MiniGameSettingsError("The match-lines elements' pictures have no size",
                                             settings->key + "/@cells_images_dir", settings->cells_images_dir);
    if (!owner.no_moves_left()) return true;
  }
  return false;
}

// Called on each update of a drag. The first movement picks the axis, the line is then built once
// from the caught row or column, and after that only its offset follows the cursor.
void MatchLines::Impl::build_user_line(math::Point2<int> mouse_point) {
  if (drag_axis.x == 0 && drag_axis.y == 0 && (mouse_point.x != catch_point.x || mouse_point.y != catch_point.y)) {
    const int dx = std::abs(mouse_point.x - catch_point.x);
    const int dy = std::abs(mouse_point.y - catch_point.y);
    // The longer way wins and a tie goes to the row: a movement of (3, 3) slides horizontally.
    drag_axis = dx < dy ? math::Point2<int>{0, 1} : math::Point2<int>{1, 0};
  }
  if ((drag_axis.x != 0 || drag_axis.y != 0) && lines.empty()) {
    const int orientation = drag_axis.y != 0 ? MatchLinesLine::column : MatchLinesLine::row;
    const Cell caught = cell_of(catch_point);
    const int index = orientation == MatchLinesLine::row ? caught.y : caught.x;
    auto line = std::make_shared<MatchLinesLine>(owner, orientation, index, true);
    const int count = orientation == MatchLinesLine::row ? cols() : rows();
    for (int i = 0; i < count; ++i) {
      const Cell c = orientation == MatchLinesLine::row ? Cell{i, index} : Cell{index, i};
      std::shared_ptr<MatchLinesElement>& from = slot(c);
      // Attached before the move on the next line, which leaves the slot null. During the drag
      // type_at() thus gives -1 in the lifted row or column.
      from->attach_to_line(*line, i);
      line->elements().push_back(std::move(from));
    }
    lines.push_back(line);
    active_line = line.get();
  }
  if (active_line != nullptr) {
    const int o = active_line->orientation();
    // Measured from the catch point each time rather than added up, so no rounding gathers. With
    // the board at 20, a catch at x 100 and the cursor at 130, the row's offset is 20 + 30 = 50;
    // the movement across the axis is multiplied by 0.
    const int moved = (mouse_point.x - catch_point.x) * drag_axis.x + (mouse_point.y - catch_point.y) * drag_axis.y;
    active_line->set_offset(static_cast<float>(owner.board_start(o) + moved));
  }
}

// Returns a line's elements to the slots, starting at its target cell and wrapping at the board's
// end: five elements aimed at column 3 land in columns 3, 4, 0, 1 and 2. A falling line fits its
// column and does not wrap.
void MatchLines::Impl::settle(MatchLinesLine& line) {
  Cell c = line.target_cell();
  const Cell step = step_of(line.orientation());
  for (std::shared_ptr<MatchLinesElement>& element : line.elements()) {
    const Cell at{wrap_int(c.x, 0, cols()), wrap_int(c.y, 0, rows())};
    element->place_at(at);
    slot(at) = std::move(element);
    c.x += step.x;
    c.y += step.y;
  }
  // The pointers were moved out above; the nulls left behind would be dereferenced by the loops
  // over a line's elements.
  line.elements().clear();
}

bool MatchLines::Impl::any_run() const {
  for (int x = 0; x < cols(); ++x)
    for (int y = rows() - 1; y >= 0; --y)
      if (owner.forms_run({x, y})) return true;
  return false;
}

void MatchLines::Impl::step_lines(float dt) {
  // Keeps the landed lines alive after they leave `lines`, since the sounds below still ask each
  // whether it was the player's.
  std::vector<std::shared_ptr<MatchLinesLine>> arrived;
  for (const auto& line : lines) {
    if (!line->advance(dt)) continue;
    settle(*line);
    arrived.push_back(line);
  }
  if (arrived.empty()) return;
  std::erase_if(lines, [&arrived](const std::shared_ptr<MatchLinesLine>& line) {
    return std::find(arrived.begin(), arrived.end(), line) != arrived.end();
  });
  for (size_t k = 0; k < arrived.size(); ++k) {
    // The last line to land on a run is silent: the run's disappearing is heard instead.
    const bool last = lines.empty() && k + 1 == arrived.size();
    // The flag still stands here because mark_runs() comes later in the same update; that call
    // marks these runs and plays their sound.
    if (check_matches && last && any_run()) continue;
    owner.play_sound(arrived[k]->user_line() ? kAttachingSound : kFalledSound);
  }
}

void MatchLines::Impl::mark_runs() {
  // Runs are judged only when nothing moves any more, so falling columns that land at different
  // times are looked at together.
  if (!check_matches || !lines.empty()) return;
  std::vector<MatchLinesElement*> marked;
  for (int y = 0; y < rows(); ++y)
    for (int x = 0; x < cols(); ++x)
      if (owner.forms_run({x, y})) marked.push_back(slot({x, y}).get());
  // Marked after the look at every cell: the disappear state changes no type, but a run is
  // judged on the board as it landed.
  for (MatchLinesElement* element : marked) element->set_state(state_disappear);
  if (!marked.empty()) consuming = true;
  // One look answers the request. Without a run the game is at rest again; with one, consume()
  // asks for the next look after the fall.
  check_matches = false;
  if (consuming) owner.play_sound(kDisappearingSound);
}

// Clears the active mark everywhere before setting it anew, because the preview's cells change as
// the line moves. It runs after the lines are stepped, and the result is what the release will act
// on.
void MatchLines::Impl::update_preview() {
  for (const auto& element : cells)
    if (element) element->set_active(false);
  for (const auto& line : lines)
    for (const auto& element : line->elements()) element->set_active(false);
  if (active_line == nullptr) {
    preview.clear();
    return;
  }
  // Once shown, a preview holds over a wider band.
  preview = owner.compute_drop_preview(preview.empty() ? settings->dist_start : settings->dist_finish);
  for (const Cell c : preview.cells)
    if (MatchLinesElement* element = slot(c).get()) element->set_active(true);
  // The indices count the line's elements, not board cells: the dragged elements are out of their
  // slots.
  for (const int i : preview.line_indices) active_line->elements()[static_cast<size_t>(i)]->set_active(true);
}

void MatchLines::Impl::animate(float dt) {
  for (const auto& element : cells)
    if (element) element->update(dt);
  for (const auto& line : lines)
    for (const auto& element : line->elements()) element->update(dt);
}

// Removes the marked batch once it has played out, then builds for each column the falling lines
// that close its gaps and bring in new elements.
void MatchLines::Impl::consume() {
  if (!consuming) return;
  // A copy of the marks taken before any slot changes. The loop empties slots both by removal and
  // by lifting elements into lines, so an empty slot alone does not tell a marked cell.
  std::vector<bool> marked(cells.size(), false);
  bool any = false;
  for (size_t i = 0; i < cells.size(); ++i) {
    const MatchLinesElement* element = cells[i].get();
    if (element == nullptr || element->state() != state_disappear) continue;
    // Types may disappear at different paces: the batch goes when its last one has played, so
    // that none is left half gone on the board.
    if (!element->disappeared()) return;
    marked[i] = true;
    any = true;
  }
  if (!any) return;
  consuming = false;
  // Called before the elements are removed and counted, so consumed_count() still gives the old
  // total inside it.
  if (settings->on_consumed) settings->on_consumed();
  auto is_marked = [&](Cell c) {
    return owner.on_board(c) && marked[static_cast<size_t>(c.x + c.y * cols())];
  };
  const int types = static_cast<int>(settings->elements.size());
  for (int x = 0; x < cols(); ++x) {
    int removed = 0;
    // The lowest row of the column still to be filled. Each line built lands with its last element
    // here, after which the row moves up by the line's length.
    int lowest_empty = -1;
    int t = rows() - 1;
    while (t >= 0) {
      const Cell c{x, t};
      if (is_marked(c)) {
        slot(c).reset();
        ++consumed;
        ++removed;
        // Removing elements is what restarts the wait for the hint, and the old hint may point at
        // cells that are about to fall.
        last_move_time = owner.play_time();
        clear_hint();
      }
      if (lowest_empty < 0 && !slot(c)) lowest_empty = t;
      if (slot(c)) {
        --t;
        continue;
      }
      // Goes on to the top of the gap, so that neighbouring marked rows make one gap and one line.
      if (is_marked({x, t - 1})) {
        --t;
        continue;
      }
      // t is the top row of a gap: what lies above it, up to the next marked row, falls.
      auto line = std::make_shared<MatchLinesLine>(owner, MatchLinesLine::column, x, false);
      lines.push_back(line);
      const int gap_top = t;
      int u = t - 1;
      // Collected from the gap upwards, and the new elements after them, so the order is bottom to
      // top until the reversal below.
      for (; u >= 0 && !is_marked({x, u}); --u) {
        std::shared_ptr<MatchLinesElement>& from = slot({x, u});
        from->attach_to_line(*line, static_cast<int>(line->elements().size()));
        line->elements().push_back(std::move(from));
      }
      // The topmost gap, handled last, takes as many new elements as the column lost.
      if (u < 0) {
        for (int n = 0; n < removed; ++n) {
          const int type = platform::rand() % types;
          line->elements().push_back(std::make_shared<MatchLinesElement>(
              owner, *line, static_cast<int>(line->elements().size()), type));
        }
      }
      std::reverse(line->elements().begin(), line->elements().end());
      const int count = static_cast<int>(line->elements().size());
      // The reversal changed every index, so each element is attached again at its final place
      // from the top.
      for (int i = 0; i < count; ++i) line->elements()[static_cast<size_t>(i)]->attach_to_line(*line, i);
      // Puts the line where its elements already hang. With rows 2 and 3 gone, rows 0 and 1 and
      // two new elements make a count of 4; the line starts at row 2 - 4 = -2, which keeps the old
      // elements in place and the new ones above the board.
      line->set_offset(static_cast<float>(owner.board_start(1) + (gap_top - count) * cell_size.y));
      // In the same example the lowest empty row is 3, so the first element aims at row 3 - 4 + 1
      // = 0 and the last lands in row 3.
      line->start_move(lowest_empty - count + 1);
      lowest_empty -= count;
      t = u;
    }
  }
  // What has fallen may form new runs, so the chain goes on until a landing finds none.
  check_matches = !lines.empty();
}

// Marks the element to slide together with the partners it would join. Nothing is shown while a
// line moves, as its elements are missing from the slots.
void MatchLines::Impl::show_hint() {
  if (!lines.empty()) return;
  const std::optional<MatchLinesMove> move = owner.find_move();
  if (!move) return;
  std::vector<Cell> shown = move->partners;
  shown.push_back(move->cell);
  for (const Cell c : shown) {
    const std::shared_ptr<MatchLinesElement>& element = slot(c);
    if (!element) continue;
    element->set_hint(true);
    hints.push_back(element);
  }
}

void MatchLines::Impl::clear_hint() {
  for (const auto& weak : hints)
    if (const std::shared_ptr<MatchLinesElement> element = weak.lock()) element->set_hint(false);
  hints.clear();
}

// Counts a hint only while one of its elements lives; once all are gone, on_update() may show
// another.
bool MatchLines::Impl::hint_shown() const {
  return std::any_of(hints.begin(), hints.end(), [](const auto& weak) { return !weak.expired(); });
}

MatchLines::MatchLines() : m(std::make_unique<Impl>(*this)) {
  m->sound_player = [](const std::string& path) { gleam::play_sound(path, false, true); };
}

MatchLines::~MatchLines() {
  // The lines' elements point back at their lines: the cells and lines go before the rest.
  clear();
}

// Replaces whatever ran before. The board is filled here, so the settings have to be in place
// first, and a board without a move after all fills is an error rather than a game nobody can
// play.
void MatchLines::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                        std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  m->settings = std::dynamic_pointer_cast<MatchLinesSettings>(settings);
  // Settings of another kind build no board: the game shows nothing and is never won.
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<MatchLinesSettings>(settings)");
    return;
  }
  m->time_for_hint = time_for_hint_config.value();
  m->last_move_time = play_time();
  m->consumed = 0;
  if (!m->fill_board())
    throw game::gui::MiniGameSettingsError(
        "No match-lines board with a move came in " + std::to_string(max_fills) + " fills",
        m->settings->key + "/consume/@num", std::to_string(m->settings->num));
}

// Needs the board create() has filled, since the board's extent and the tolerances are measured
// with its cell size.
void MatchLines::require_playable() const {
  if (!m->settings) return;
  m->check_pictures();
  const MatchLinesSettings& s = *m->settings;
  // A line lands within the rest time from anywhere the cursor could have dragged it.
  game::gui::require_rest_within(
      line_seconds(static_cast<float>(game::gui::mini_game_bounds::screen_width), s.initial_speed, s.acceleration,
                   s.speed_max),
      "A sliding line takes longer", s.key + "/line/@acceleration", std::to_string(s.acceleration));
  const std::string pos_key = s.key + "/board/@pos";
  const std::string pos = std::to_string(s.board_pos.x) + ";" + std::to_string(s.board_pos.y);
  game::gui::require_in_window({static_cast<float>(board_start(0)), static_cast<float>(board_start(1)),
                                static_cast<float>(board_start(0) + board_length(0)),
                                static_cast<float>(board_start(1) + board_length(1))},
                               "The match-lines board", pos_key, pos);
  // A drop shows its preview near a cell's edge, and the edges lie a cell apart.
  const float cell = static_cast<float>(std::min(m->cell_size.x, m->cell_size.y));
  game::gui::require_tolerance(static_cast<float>(s.dist_start), cell, "The drop preview's distance",
                               s.key + "/consume/@dist_start", std::to_string(s.dist_start));
  game::gui::require_tolerance(static_cast<float>(s.dist_finish), cell, "The drop preview's holding distance",
                               s.key + "/consume/@dist_finish", std::to_string(s.dist_finish));
}

// Clips to the board because falling lines start above it, then puts the caller's clip rectangle
// back.
void MatchLines::draw(Gleam::Graphics& g) {
  if (!m->settings || m->cells.empty()) return;
  const Gleam::Rect kept = g.clipRect;
  g.ClipRect(board_start(0), board_start(1), board_length(0), board_length(1));
  for (const auto& element : m->cells)
    if (element) element->draw(g);
  for (const auto& line : m->lines)
    for (const auto& element : line->elements()) element->draw(g);
  g.clipRect = kept;
}

// Compared with >= because a batch counts as a whole: with 50 asked for and 48 reached, a batch of
// 4 ends at 52. It may turn true while the columns still fall; at_rest() tells when they have
// landed.
bool MatchLines::is_finished() { return m->settings && m->consumed >= m->settings->num_consume_for_complete; }

void MatchLines::clear() {
  m->clear_hint();
  m->active_line = nullptr;
  m->lines.clear();
  m->cells.clear();
  m->preview.clear();
  m->dragging = false;
  m->check_matches = false;
  m->consuming = false;
  m->resources.clear();
  m->settings.reset();
}

uint32_t MatchLines::consumed_count() const { return m->consumed; }

uint32_t MatchLines::consume_for_complete() const { return m->settings ? m->settings->num_consume_for_complete : 0; }

// False also means that it cannot be told yet, so a caller should not read it as proof of a move.
bool MatchLines::no_moves_left() const {
  // Anything that moves, disappears or waits to be looked at may still change the board; a
  // reshuffle then would leave the disappearing batch waiting for ever.
  if (!m->settings || m->cells.empty() || !m->lines.empty() || m->consuming || m->check_matches) return false;
  return !find_move();
}

// Keeps the count of consumed elements. A failure is reported instead of thrown, and the last fill
// stays in play.
void MatchLines::shuffle_until_moves() {
  if (!m->settings) return;
  if (!m->fill_board())
    report_data_fault("The match-lines game \"" + m->settings->key + "\" found no board with a move in " +
                      std::to_string(max_fills) + " fills");
}

// Takes the types row by row: with 5 columns, entry 7 goes to column 2 of row 1. A list of the
// wrong size or with an unknown type changes nothing. Runs in the new board are consumed from the
// next update on.
void MatchLines::set_board(const std::vector<int>& types) {
  if (!m->settings || m->cells.empty() || types.size() != m->cells.size()) return;
  const int kinds = static_cast<int>(m->settings->elements.size());
  if (std::any_of(types.begin(), types.end(), [kinds](int t) { return t < 0 || t >= kinds; })) return;
  m->clear_hint();
  m->lines.clear();
  m->active_line = nullptr;
  m->preview.clear();
  m->consuming = false;
  for (size_t i = 0; i < types.size(); ++i) {
    const Cell c{static_cast<int>(i) % m->cols(), static_cast<int>(i) / m->cols()};
    m->slot(c) = std::make_shared<MatchLinesElement>(*this, c, types[i]);
  }
  m->check_matches = true;
}

const MatchLinesSettings* MatchLines::settings() const { return m->settings.get(); }

// Null off the board and also for a slot whose element is travelling in a line.
MatchLinesElement* MatchLines::element_at(math::Point2<int> cell) const {
  if (!on_board(cell) || m->cells.empty()) return nullptr;
  return m->cells[static_cast<size_t>(cell.x + cell.y * m->cols())].get();
}

bool MatchLines::on_board(math::Point2<int> cell) const {
  return m->settings && cell.x >= 0 && cell.y >= 0 && cell.x < m->cols() && cell.y < m->rows();
}

int MatchLines::type_at(math::Point2<int> cell) const {
  const MatchLinesElement* element = element_at(cell);
  return element != nullptr ? element->type() : -1;
}

// clear() leaves this value as it is, while board_length() gives 0 without settings.
math::Point2<int> MatchLines::cell_size() const { return m->cell_size; }

int MatchLines::board_start(int axis) const {
  if (!m->settings) return 0;
  return axis == 0 ? m->settings->board_pos.x : m->settings->board_pos.y;
}

int MatchLines::board_length(int axis) const {
  if (!m->settings) return 0;
  return axis == 0 ? m->cols() * m->cell_size.x : m->rows() * m->cell_size.y;
}

int MatchLines::cell_length(int axis) const { return axis == 0 ? m->cell_size.x : m->cell_size.y; }

const std::vector<std::shared_ptr<MatchLinesLine>>& MatchLines::lines() const { return m->lines; }

const MatchLinesLine* MatchLines::user_line() const { return m->active_line; }

const MatchLinesDropPreview& MatchLines::preview() const { return m->preview; }

bool MatchLines::dragging() const { return m->dragging; }

bool MatchLines::consuming() const { return m->consuming; }

bool MatchLines::check_matches() const { return m->check_matches; }

bool MatchLines::at_rest() const { return !m->dragging && m->lines.empty() && !m->consuming && !m->check_matches; }

float MatchLines::last_move_time() const { return m->last_move_time; }

std::vector<MatchLinesElement*> MatchLines::hint_elements() const {
  std::vector<MatchLinesElement*> shown;
  for (const auto& weak : m->hints)
    if (const std::shared_ptr<MatchLinesElement> element = weak.lock()) shown.push_back(element.get());
  return shown;
}

// The cells on both sides of p that hold `type`, without p itself, or none when they and p fall
// short of `num`. The element at p is not looked at, which lets find_move() try a type where it
// does not lie yet. The type must not be -1, or empty slots would count as equal.
std::vector<math::Point2<int>> MatchLines::run_partners(math::Point2<int> p, int type, int axis) const {
  std::vector<Cell> partners;
  const Cell step = step_of(axis);
  for (Cell c{p.x - step.x, p.y - step.y}; on_board(c) && type_at(c) == type; c = {c.x - step.x, c.y - step.y})
    partners.push_back(c);
  for (Cell c{p.x + step.x, p.y + step.y}; on_board(c) && type_at(c) == type; c = {c.x + step.x, c.y + step.y})
    partners.push_back(c);
  if (partners.size() + 1 < m->settings->num) partners.clear();
  return partners;
}

bool MatchLines::forms_run_at(math::Point2<int> p, int type, int axis) const {
  return !run_partners(p, type, axis).empty();
}

bool MatchLines::forms_run(math::Point2<int> p) const {
  const int type = type_at(p);
  return type >= 0 && (forms_run_at(p, type, 0) || forms_run_at(p, type, 1));
}

// Gives the first move found from the top left. Only runs across the slid line are looked for: the
// neighbouring rows or columns stay put during the slide, so the board can be read as it stands.
// The element's own place is tried too and finds only a run that already exists.
std::optional<MatchLinesMove> MatchLines::find_move() const {
  if (!m->settings || !m->lines.empty()) return std::nullopt;
  for (int y = 0; y < m->rows(); ++y) {
    for (int x = 0; x < m->cols(); ++x) {
      const int type = type_at({x, y});
      if (type < 0) continue;
      // Sliding the row brings the element to another column, where the column may hold its
      // partners above and below; sliding the column, to another row.
      for (int x2 = 0; x2 < m->cols(); ++x2) {
        std::vector<Cell> partners = run_partners({x2, y}, type, 1);
        if (!partners.empty()) return MatchLinesMove{{x, y}, {x2, y}, MatchLinesLine::row, std::move(partners)};
      }
      for (int y2 = 0; y2 < m->rows(); ++y2) {
        std::vector<Cell> partners = run_partners({x, y2}, type, 0);
        if (!partners.empty()) return MatchLinesMove{{x, y}, {x, y2}, MatchLinesLine::column, std::move(partners)};
      }
    }
  }
  return std::nullopt;
}

// Tells where the dragged line would land and which elements would then form runs across it. The
// result stays empty while the line is farther than `threshold` pixels from a cell's edge.
MatchLinesDropPreview MatchLines::compute_drop_preview(unsigned threshold) const {
  MatchLinesDropPreview preview;
  const MatchLinesLine* line = m->active_line;
  if (line == nullptr) return preview;
  const int o = line->orientation();
  const int start = board_start(o);
  const int end = start + board_length(o);
  const int length = cell_length(o);
  const int wrapped = wrap_int(static_cast<int>(line->offset()), start, end);
  const int r = (wrapped - start) % length;
  // The distance to the nearer edge, before or behind. With the board at 20, cells of 50 and an
  // offset of 163, r is 143 % 50 = 43 and the distance is 7: a threshold of 10 shows the preview,
  // one of 5 does not.
  const int distance = std::min(r, std::abs(r - length));
  if (static_cast<int>(threshold) < distance) return preview;
  const int across = 1 - o;
  const Cell across_step = step_of(across);
  // Half a cell is added to each position so that the division picks the nearest cell. An element
  // at 163 gives (163 + 25 - 20) / 50 = 3, the cell at 170, rather than cell 2 at 120.
  const math::Point2<int> half{m->cell_size.x / 2, m->cell_size.y / 2};
  const auto& elements = line->elements();
  for (size_t i = 0; i < elements.size(); ++i) {
    const math::Vector2<float> at = line->element_position(static_cast<int>(i));
    const int px = wrap_int(static_cast<int>(at.x) + half.x, board_start(0), board_start(0) + board_length(0));
    const int py = wrap_int(static_cast<int>(at.y) + half.y, board_start(1), board_start(1) + board_length(1));
    const Cell g = m->cell_of({px, py});
    // The cell the first element would land in, which is all the release needs to place the line.
    // It is set whether or not a run is found.
    if (i == 0) preview.shift = along(g, o);
    const int type = elements[i]->type();
    Cell j{g.x - across_step.x, g.y - across_step.y};
    while (on_board(j) && type_at(j) == type) j = {j.x - across_step.x, j.y - across_step.y};
    Cell k{g.x + across_step.x, g.y + across_step.y};
    while (on_board(k) && type_at(k) == type) k = {k.x + across_step.x, k.y + across_step.y};
    // j and k are the first cells beyond the run at either end, so the run has k - j - 1 cells.
    // For an element in row 4 with equals in rows 2 and 3, j is 1 and k is 5, which makes 3.
    if (along(k, across) - along(j, across) - 1 < static_cast<int>(m->settings->num)) continue;
    for (Cell c{j.x + across_step.x, j.y + across_step.y}; c.x != k.x || c.y != k.y;
         c = {c.x + across_step.x, c.y + across_step.y})
      if (c.x != g.x || c.y != g.y) preview.cells.push_back(c);
    preview.line_indices.push_back(static_cast<int>(i));
  }
  return preview;
}

std::shared_ptr<Gleam::Image> MatchLines::image(const std::string& name) { return m->resources.image(name, false, 1); }

void MatchLines::play_sound(const std::string& path) const {
  if (m->sound_player) m->sound_player(path);
}

void MatchLines::set_sound_player(std::function<void(const std::string&)> player) {
  m->sound_player = std::move(player);
}

// The order matters: lines follow the cursor and land before runs are marked, so a landing is
// judged in the same update, and animations advance before consume() asks whether the batch has
// played out.
void MatchLines::on_update(float dt) {
  ProfileBlock profile("MatchLines::on_update()");
  if (!m->settings || m->cells.empty()) return;
  if (m->dragging) m->build_user_line(m->mouse());
  m->step_lines(dt);
  m->mark_runs();
  m->update_preview();
  m->animate(dt);
  m->consume();
  if (m->dragging)
    set_cursor_request(gleam::mini_game_cursor_dragging);
  else if (m->over_board(m->mouse()) && m->lines.empty() && !m->consuming)
    set_cursor_request(gleam::mini_game_cursor_hand);
  if (play_time() - m->last_move_time >= m->time_for_hint && !m->hint_shown()) m->show_hint();
}

// Only notes the catch; the line is built on the first movement, when its axis is known. A press
// is refused while lines move or a batch disappears, because slots are then empty or about to be.
void MatchLines::on_select_press() {
  if (!m->settings || m->cells.empty()) return;
  const math::Point2<int> p = m->mouse();
  if (!m->over_board(p) || !m->lines.empty() || m->consuming) return;
  m->dragging = true;
  m->catch_point = p;
  m->drag_axis = {0, 0};
  play_sound(kCatchSound);
}

// Acts on the preview of the last update, so what was shown is what the drop does. A press without
// movement built no line and ends here silently.
void MatchLines::on_select_release() {
  m->dragging = false;
  MatchLinesLine* line = m->active_line;
  if (line == nullptr) return;
  if (m->preview.empty()) {
    // Without a run the first element goes back to cell 0, which restores the old order, and no
    // look for runs is asked for.
    line->start_move(0);
  } else {
    m->check_matches = true;
    const int o = line->orientation();
    const float start = static_cast<float>(board_start(o));
    // A drag can leave the board's range while the shift counts cells within it. With a board from
    // 20 to 270 and cells of 50, an offset of -30 becomes 220, which is exactly cell 4, the shift
    // the preview gives for it.
    line->set_offset(wrap_float(line->offset(), start, start + static_cast<float>(board_length(o))));
    line->start_move(m->preview.shift);
  }
  m->preview.clear();
  // The line stays in `lines` and glides on by itself; from here on update_preview() shows
  // nothing.
  m->active_line = nullptr;
  play_sound(kReleaseSound);
}

}  // namespace varok::match_lines
