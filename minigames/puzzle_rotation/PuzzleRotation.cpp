/*
 * Builds a grid of cells from the settings, passes time and button presses on to them, and reports
 * a win once they all rest upright. create fills one vector row by row, and element_at_cursor
 * relies on that order to turn the cursor's place into an index. A press goes through press to the
 * cell's turn, and on_update carries the movement on from there. Cells read the settings through
 * their reference to the game, so settings must be stored before the first cell is built and stay
 * while cells are updated or drawn.
 */
#include "minigames/puzzle_rotation/PuzzleRotation.h"

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/puzzle_rotation/PuzzleRotationElement.h"
#include "minigames/puzzle_rotation/PuzzleRotationSettings.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::puzzle_rotation {

namespace {

// Bounds the reshuffling so that create cannot loop without end. Even a grid of one cell, with
// four equally likely rotations, stays upright through ten reshuffles only about once in a million
// times.
constexpr int kShuffles = 10;

}  // namespace

struct PuzzleRotation::Impl {
  game::lib::ImagesCache images;
  std::shared_ptr<PuzzleRotationSettings> settings;
  std::vector<std::shared_ptr<PuzzleRotationElement>> elements;
};

PuzzleRotation::PuzzleRotation() : m(std::make_unique<Impl>()) {}

PuzzleRotation::~PuzzleRotation() = default;

void PuzzleRotation::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                            std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  m->settings = std::dynamic_pointer_cast<PuzzleRotationSettings>(settings);
  // Settings of another kind build no grid: the game shows nothing and is never won.
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<PuzzleRotationSettings>(settings)");
    return;
  }
  // The column runs fastest, so a cell's index is column + row * cols(): with 3 columns, column 2
  // of row 1 is element 5.
  for (int row = 0; row < m->settings->rows(); ++row)
    for (int column = 0; column < m->settings->cols(); ++column)
      m->elements.push_back(
          std::make_shared<PuzzleRotationElement>(*this, math::Point2<int>{column, row}, platform::rand() % 4));
  for (int i = 0; i < kShuffles && is_finished(); ++i)
    for (const auto& element : m->elements) element->set_rotation(platform::rand() % 4);
}

void PuzzleRotation::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  if (const std::shared_ptr<Gleam::Image> background = image(m->settings->graphics_dir + "/background"))
    g.DrawImage(background.get(), 0, 0);
  else
    expect_failed("background");
  // Two passes, since a raised cell can reach over its neighbours and a resting one drawn later
  // would cover it.
  for (const auto& element : m->elements)
    if (element->state() == PuzzleRotationElement::idle) element->draw(g);
  for (const auto& element : m->elements)
    if (element->state() != PuzzleRotationElement::idle) element->draw(g);
}

bool PuzzleRotation::is_finished() {
  // Without settings there are no cells, and the loop below would find nothing unturned and report
  // a win.
  if (!m->settings) return false;
  // A moving cell keeps its old rotation until it has settled, so the state is tested too: a cell
  // just leaving 0 does not count as upright.
  for (const auto& element : m->elements)
    if (element->state() != PuzzleRotationElement::idle || element->rotation() != 0) return false;
  return true;
}

void PuzzleRotation::require_playable() const {
  if (!m->settings) return;
  const PuzzleRotationSettings& s = *m->settings;
  const auto text = [](math::Point2<int> p) { return std::to_string(p.x) + ";" + std::to_string(p.y); };
  // x spans the columns and y the rows: a grid at 100;50 with 4 rows, 5 columns and cells of 80 by
  // 80 reaches to 500;370.
  game::gui::require_in_window({static_cast<float>(s.board_pos.x), static_cast<float>(s.board_pos.y),
                                static_cast<float>(s.board_pos.x + s.cols() * s.cell_size.x),
                                static_cast<float>(s.board_pos.y + s.rows() * s.cell_size.y)},
                               "The rotation puzzle's grid", s.key + "/@board_pos", text(s.board_pos));
  // A cell lifted, turned a quarter and settled.
  game::gui::require_rest_within(
      s.time_up + game::lib::mover_seconds(PuzzleRotationSettings::quarter_turn, s.rotation) + s.time_down,
      "A quarter turn takes longer", s.key + "/rotation/@speed_max_abs", std::to_string(s.rotation.speed_max_abs));
  // Each cell shows its own part of the picture, resting as large as its cell: a grid larger than
  // its pictures would have cells of nothing to turn.
  const std::string grid = text(s.board_rows_cols);
  for (const auto& cell : m->elements) {
    const std::string base =
        s.graphics_dir + "/Elements/" + std::to_string(cell->cell().x) + "_" + std::to_string(cell->cell().y);
    for (const char* suffix : {"_down", "_down_active", "_up"})
      game::gui::require_picture(m->images.image(base + suffix, false, 0).get(), 1, base + suffix,
                                 s.key + "/@board_rows_cols", grid);
    // Only the resting picture is held to the cell's size. It is read without a null test, relying
    // on the picture check above.
    const std::shared_ptr<Gleam::Image> down = m->images.image(base + "_down", false, 0);
    if (down->Width() != s.cell_size.x || down->Height() != s.cell_size.y)
      throw game::gui::MiniGameSettingsError("The cell picture " + base + "_down is " + std::to_string(down->Width()) +
                                                 "x" + std::to_string(down->Height()) + ", not the cell's size",
                                             s.key + "/@cell_size", text(s.cell_size));
  }
}

void PuzzleRotation::clear() {
  m->settings.reset();
  // A second create builds its grid anew rather than after the first one's cells.
  m->elements.clear();
  m->images.clear();
}

PuzzleRotationElement* PuzzleRotation::element_at_cursor() const {
  if (!m->settings || !m->settings->position) return nullptr;
  const PuzzleRotationSettings& s = *m->settings;
  const math::Point2<int> cursor = s.position();
  const int x = cursor.x - s.board_pos.x;
  const int y = cursor.y - s.board_pos.y;
  // Tested before dividing, because integer division rounds towards 0: an x of -10 with cells 80
  // wide would give column 0.
  if (x < 0 || y < 0) return nullptr;
  // The settings refuse a cell size of 0.
  const int column = x / s.cell_size.x;
  const int row = y / s.cell_size.y;
  if (row >= s.rows() || column >= s.cols()) return nullptr;
  return m->elements[static_cast<size_t>(column + row * s.cols())].get();
}

std::shared_ptr<Gleam::Image> PuzzleRotation::image(const std::string& name) { return m->images.image(name, false, 1); }

const PuzzleRotationSettings* PuzzleRotation::settings() const { return m->settings.get(); }

const std::vector<std::shared_ptr<PuzzleRotationElement>>& PuzzleRotation::elements() const { return m->elements; }

void PuzzleRotation::on_update(float dt) {
  ProfileBlock profile("PuzzleRotation::on_update()");
  for (const auto& element : m->elements) element->update(dt);
}

// The result of turn is ignored, so on_event is also called for a press on a cell that is already
// moving. A cell is found only when there are settings, so they need no test here.
void PuzzleRotation::press(int direction) {
  PuzzleRotationElement* element = element_at_cursor();
  if (element == nullptr) return;
  element->turn(direction);
  if (m->settings->on_event) m->settings->on_event();
}

void PuzzleRotation::on_select_press() { press(PuzzleRotationElement::forward); }

void PuzzleRotation::on_context_press() { press(PuzzleRotationElement::backward); }

}  // namespace varok::puzzle_rotation
