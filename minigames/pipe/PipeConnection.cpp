/*
 * Runs a board of pipe pieces and works out, by flooding along their pipes, which cells the water
 * reaches and whether the required pairs are joined. The pieces lie row by row in one vector, so a
 * cell's index is x + y * cols. create puts the settings in place before it builds the pieces,
 * since each of them reads the settings back through its owner. From then on button presses go to
 * the piece under the mouse and on_update moves the pieces on. Their updates ask is_lit, which
 * floods again only after a turn or state has changed.
 */
#include "minigames/pipe/PipeConnection.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "minigames/pipe/PipeElement.h"
#include "minigames/pipe/PipeSettings.h"
#include "platform/Random.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::pipe {

namespace {

// A limit is needed because a board that stays joined in every rotation, such as one without pairs
// or with a path of fixed pieces alone, would keep the loop in create running for ever.
constexpr int kShuffles = 10;

}  // namespace

struct PipeConnection::Impl {
  // The flow leaves every end of the start cell's piece; it crosses into each neighbour and goes
  // on along the pipes of resting pieces. True as soon as `arrived` (cell, piece, side entered)
  // says so.
  template <class Arrived>
  bool flows(math::Point2<int> start, Arrived arrived) const;

  std::shared_ptr<PipeSettings> settings;
  std::vector<std::shared_ptr<PipeElement>> elements;
  game::lib::ImagesCache images;
  // The search's scratch: a flag per (cell, side) left through, and the sides still to follow.
  mutable std::vector<char> visited;
  mutable std::vector<std::pair<int, int>> stack;
  // Which cells the water reaches, flooded once from every pair's first cell for the pieces'
  // turns and states in `lit_for`; every piece asks each frame, and a flood per piece per pair
  // made a large board cost seconds a frame.
  mutable std::vector<char> lit;
  mutable std::vector<uint8_t> lit_for;
  mutable std::vector<uint8_t> now;
  void update_lit() const;
};

// Compares the board with the one last flooded, one number per piece: rotation 3 gives 7 at rest
// and 6 while moving, so the start and the end of a turn both count as changes. The required pairs
// are not part of the comparison, so a change of settings has to empty the cache, as clear does.
void PipeConnection::Impl::update_lit() const {
  now.resize(elements.size());
  for (size_t i = 0; i < elements.size(); ++i)
    now[i] = static_cast<uint8_t>(elements[i]->rotation() * 2 + (elements[i]->state() == PipeElement::idle ? 1 : 0));
  if (now == lit_for && lit.size() == elements.size()) return;
  lit_for = now;
  lit.assign(elements.size(), 0);
  const int cols = settings->cols();
  // The floods of all pairs add to the same flags, and the visitor returns false each time so that
  // none stops early. A first cell is not lit for being a source, only when some flow enters it.
  for (const PipeCellPair& pair : settings->need_connect)
    flows(pair.first, [this, cols](math::Point2<int> cell, const PipeElement& piece, int entered) {
      if (piece.is_open(entered)) lit[static_cast<size_t>(cell.x + cell.y * cols)] = 1;
      return false;
    });
}

// A depth-first search over cells and the sides they are left through, not over cells alone, since
// the flow may cross one piece by different pipes. Each cell and side goes on the stack at most
// once, so even a ring of pipe ends after 4 * count steps.
template <class Arrived>
bool PipeConnection::Impl::flows(math::Point2<int> start, Arrived arrived) const {
  const int count = static_cast<int>(elements.size());
  const int start_index = settings->cell_index(start);
  if (start_index < 0) return false;
  visited.assign(static_cast<size_t>(4 * count), 0);
  stack.clear();
  auto leave = [this, count](int cell, int side) {
    // The flags lie side after side: on a board of 30 cells, side 2 of cell 7 has flag 7 + 2 * 30
    // = 67.
    char& flag = visited[static_cast<size_t>(cell + side * count)];
    if (flag != 0) return;
    flag = 1;
    stack.emplace_back(cell, side);
  };
  const PipeElement& first = *elements[static_cast<size_t>(start_index)];
  // A kind's ends are given for rotation 0, and each quarter moves them on by one side: end 3 in
  // rotation 2 gives 5, which wraps to side 1.
  for (int end : first.kind().ends) leave(start_index, wrap_side(end + static_cast<int>(first.rotation())));
  const int cols = settings->cols();
  while (!stack.empty()) {
    const auto [cell, side] = stack.back();
    stack.pop_back();
    // Turns the index back into a cell: with 6 columns, cell 14 is column 2 of row 2.
    const math::Point2<int> next = math::Point2<int>{cell % cols, cell / cols} + side_offset(side);
    const int next_index = settings->cell_index(next);
    if (next_index < 0) continue;
    const PipeElement& piece = *elements[static_cast<size_t>(next_index)];
    // A moving piece carries no flow.
    if (piece.state() != PipeElement::idle) continue;
    const int entered = opposite_side(side);
    // The piece may have no opening on this side, so the visitor has to test `entered` itself. The
    // same cell can come up again from another side.
    if (arrived(next, piece, entered)) return true;
    piece.for_each_linked_side(entered, [&leave, next_index](int out) { leave(next_index, out); });
  }
  return false;
}

PipeConnection::PipeConnection() : m(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because the unique_ptr has to know the whole type to
// delete it.
PipeConnection::~PipeConnection() = default;

void PipeConnection::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                            std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  m->settings = std::dynamic_pointer_cast<PipeSettings>(settings);
  if (!VAROK_EXPECT(m->settings)) return;
  const PipeSettings& s = *m->settings;
  for (int y = 0; y < s.rows(); ++y) {
    for (int x = 0; x < s.cols(); ++x) {
      const PipeCell& record = s.cells[static_cast<size_t>(x + y * s.cols())];
      const PipeElementKind& kind = s.elements[static_cast<size_t>(record.kind_index)];
      // A negative situation marks a turnable piece. Any other is fixed, so that 5 rests in
      // rotation 5 % 4 = 1, and draws no random number.
      const bool rotatable = record.situation < 0;
      const unsigned rotation =
          rotatable ? static_cast<unsigned>(platform::rand() % 4) : static_cast<unsigned>(record.situation) % 4;
      m->elements.push_back(std::make_shared<PipeElement>(*this, math::Point2<int>{x, y}, kind, rotatable, rotation));
    }
  }
  // is_finished can be asked only now that every cell has its piece, because the flood looks
  // pieces up by cell index. After the tenth round the board is kept even if it is still joined.
  for (int i = 0; i < kShuffles && is_finished(); ++i) {
    for (const auto& piece : m->elements)
      if (piece->rotatable()) piece->set_rotation(static_cast<unsigned>(platform::rand() % 4));
  }
}

void PipeConnection::draw(Gleam::Graphics& g) {
  for (const auto& piece : m->elements)
    if (piece->state() == PipeElement::idle) piece->draw(g);
  // A lifted picture can reach beyond its cell, and a resting neighbour drawn after it would cover
  // its edge.
  for (const auto& piece : m->elements)
    if (piece->state() != PipeElement::idle) piece->draw(g);
}

bool PipeConnection::is_finished() {
  if (!m->settings) return false;
  for (const PipeCellPair& pair : m->settings->need_connect)
    if (!is_connected(pair)) return false;
  return true;
}

bool PipeConnection::is_connected(const PipeCellPair& pair) const {
  if (!m->settings) return false;
  const math::Point2<int> second = pair.second;
  // The flow has to enter the second piece by one of its ends. A pipe that only passes through
  // that cell does not join the pair, and the search goes on.
  return m->flows(pair.first, [second](math::Point2<int> cell, const PipeElement& piece, int entered) {
    return cell.x == second.x && cell.y == second.y && piece.is_end(entered);
  });
}

bool PipeConnection::is_lit(math::Point2<int> target) const {
  if (!m->settings) return false;
  const int index = m->settings->cell_index(target);
  if (index < 0) return false;
  m->update_lit();
  return m->lit[static_cast<size_t>(index)] != 0;
}

// PipeElement::update uses this to light a pair's second cell at once instead of fading it in.
bool PipeConnection::is_pair_end(math::Point2<int> cell) const {
  if (!m->settings) return false;
  for (const PipeCellPair& pair : m->settings->need_connect)
    if (pair.second.x == cell.x && pair.second.y == cell.y) return true;
  return false;
}

void PipeConnection::clear() {
  m->settings.reset();
  m->elements.clear();
  // With the old flood still in place, a new board of the same size, turns and states would pass
  // for unchanged and show the light of the previous pairs.
  m->lit.clear();
  m->lit_for.clear();
}

void PipeConnection::require_playable() const {
  if (!m->settings) return;
  const PipeSettings& s = *m->settings;
  const std::string board = s.key + "/board";
  const auto text = [](math::Point2<int> p) { return std::to_string(p.x) + ";" + std::to_string(p.y); };
  // The corners are left, top, right and bottom: a board at 100;50 with 6 columns and 5 rows of 64
  // pixel cells ends at 484;370.
  game::gui::require_in_window({static_cast<float>(s.board_pos.x), static_cast<float>(s.board_pos.y),
                                static_cast<float>(s.board_pos.x + s.cols() * s.element_size.x),
                                static_cast<float>(s.board_pos.y + s.rows() * s.element_size.y)},
                               "The pipe board", board + "/@pos", text(s.board_pos));
  // One quarter is counted from lift to rest, for example 0.2 + 0.5 + 0.2 = 0.9. Quarters queued
  // by further presses are not in the sum.
  for (const PipeElementKind& kind : s.elements)
    game::gui::require_rest_within(s.time_up + kind.animation_time + s.time_down, "A quarter turn takes longer",
                                   kind.element_path + "/@animation_time", std::to_string(kind.animation_time));
  // A resting piece is its picture: without it the cell shows nothing to turn.
  for (const auto& piece : m->elements)
    game::gui::require_picture(piece->resting_picture(), 1, s.cells_images_dir + "/" + piece->kind().id + "_down",
                               piece->kind().element_path + "/@id", piece->kind().id);
  for (size_t i = 0; i < s.need_connect.size(); ++i)
    if (!s.joinable(s.need_connect[i]))
      throw game::gui::MiniGameSettingsError("No turn of the pieces leads a pipe from the pair's first cell into its second",
                                             board + "/need_connect" + std::to_string(i) + "/@cell1",
                                             text({s.need_connect[i].second.y, s.need_connect[i].second.x}));
}

PipeElement* PipeConnection::element_at_mouse() const {
  if (!m->settings || !m->settings->mouse_position) return nullptr;
  const PipeSettings& s = *m->settings;
  const math::Point2<int> mouse = s.mouse_position();
  const int x = mouse.x - s.board_pos.x;
  const int y = mouse.y - s.board_pos.y;
  // Tested before the division, which rounds towards 0: with cells 64 wide, x = -5 would give
  // column 0 and pick a piece from outside the board.
  if (x < 0 || y < 0) return nullptr;
  // The settings refuse a size of 0.
  const int column = x / s.element_size.x;
  const int row = y / s.element_size.y;
  if (row >= s.rows() || column >= s.cols()) return nullptr;
  return m->elements[static_cast<size_t>(s.cols() * row + column)].get();
}

PipeElement* PipeConnection::element_at(math::Point2<int> cell) const {
  if (!m->settings) return nullptr;
  const int index = m->settings->cell_index(cell);
  return index < 0 ? nullptr : m->elements[static_cast<size_t>(index)].get();
}

std::shared_ptr<Gleam::Image> PipeConnection::image(const std::string& path) { return m->images.image(path); }

const PipeSettings* PipeConnection::settings() const { return m->settings.get(); }

const std::vector<std::shared_ptr<PipeElement>>& PipeConnection::elements() const { return m->elements; }

void PipeConnection::on_update(float dt) {
  ProfileBlock profile("PipeConnection::update()");
  // Pieces move on in element order, so when one comes to rest the later ones already see the new
  // flow in this frame and the earlier ones in the next.
  for (const auto& piece : m->elements) piece->update(dt);
}

void PipeConnection::on_select_press() {
  if (PipeElement* piece = element_at_mouse()) piece->press(PipeElement::clockwise);
}

void PipeConnection::on_context_press() {
  if (PipeElement* piece = element_at_mouse()) piece->press(PipeElement::counterclockwise);
}

}  // namespace varok::pipe
