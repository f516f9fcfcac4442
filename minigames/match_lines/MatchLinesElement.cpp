/*
 * Every element keeps one animation per state and draws one or two of them, at its cell or
 * wherever its line has carried it. Construction reads the owner's settings, so these must exist
 * first, and only then ties the element to a cell or a line. The hint and active flags set from
 * outside wait for update, which advances the current animation, repeats it or moves on to another
 * state. Drawing then follows the state that update left.
 */
#include "minigames/match_lines/MatchLinesElement.h"

#include <algorithm>

#include <string>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/match_lines/MatchLines.h"
#include "minigames/match_lines/MatchLinesLine.h"
#include "platform/Random.h"

namespace varok::match_lines {

namespace {

constexpr const char* kNormal1Sound = "data//sound//game//match_lines//normal1";
constexpr const char* kActiveSound = "data//sound//game//match_lines//active";

}  // namespace

MatchLinesElement::MatchLinesElement(MatchLines& owner, math::Point2<int> cell, int type) : m_owner(owner) {
  start(type);
  place_at(cell);
}

MatchLinesElement::MatchLinesElement(MatchLines& owner, MatchLinesLine& line, int index, int type) : m_owner(owner) {
  start(type);
  attach_to_line(line, index);
}

MatchLinesElement::~MatchLinesElement() = default;

// The type must be an index into the settings' elements, as it is used without a check. The
// position is not needed yet, so both constructors set it afterwards.
void MatchLinesElement::start(int type) {
  m_type = type;
  m_normal1_timer = random_idle_time();
  const MatchLinesSettings& s = *m_owner.settings();
  const MatchLinesElementType& kind = s.elements[static_cast<size_t>(type)];
  for (size_t r = 0; r < m_images.size(); ++r) {
    m_images[r] = m_owner.image(s.cells_images_dir + "/" + kind.id + "_" + match_lines_state_names[r]);
    auto* frames = dynamic_cast<Gleam::MemoryImage*>(m_images[r].get());
    // A missing picture, or one of another kind, leaves its spot without an image, and draw_layer
    // skips that state.
    if (frames == nullptr) continue;
    // The frames lie one under another; the rows are set before the spot reads the frame data.
    // No more rows than the picture has pixels: a frame is at least one pixel high.
    frames->rows = static_cast<int>(std::min<uint32_t>(kind.states[r].rows_in_animation,
                                                       static_cast<uint32_t>(std::max(frames->Height(), 1))));
    // The spot takes a plain pointer, while m_images keeps the picture alive for as long as the
    // element lives.
    m_spots[r].set_image(frames);
    m_spots[r].set_play_time(kind.states[r].animation_time);
  }
  // Both are laid over the idle picture, so they add to its colours instead of covering it.
  m_spots[state_normal1].set_additive(true);
  m_spots[state_hint].set_additive(true);
  set_state(state_normal0);
}

float MatchLinesElement::random_idle_time() const {
  const math::Vector2<float> range = m_owner.settings()->normal1_time_interval;
  // Scales the random number to the interval: for 2 to 6, a draw half way up gives 2 + 0.5 * 4 =
  // 4.
  return range.x + static_cast<float>(platform::rand()) / static_cast<float>(platform::kRandMax) * (range.y - range.x);
}

void MatchLinesElement::place_at(math::Point2<int> cell) {
  // A null line is what marks the element as resting, and m_cell counts only then. The line is not
  // owned, so the element has to be placed or attached elsewhere before its line goes away.
  m_line = nullptr;
  m_cell = cell;
}

void MatchLinesElement::attach_to_line(MatchLinesLine& line, int index) {
  m_line = &line;
  m_index = index;
}

void MatchLinesElement::set_state(int state) {
  m_state = state;
  gleam::AnimationSpot& spot = m_spots[static_cast<size_t>(state)];
  // Stopping first makes play start a fresh pass even when the same state is entered again.
  spot.stop();
  spot.play();
  if (state == state_normal1) m_owner.play_sound(kNormal1Sound);
  if (state == state_active) m_owner.play_sound(kActiveSound);
}

bool MatchLinesElement::disappeared() const {
  return m_state == state_disappear && !m_spots[state_disappear].is_playing();
}

void MatchLinesElement::update(float dt) {
  gleam::AnimationSpot& current = m_spots[static_cast<size_t>(m_state)];
  current.update(dt);
  if (m_state == state_normal1) {
    // The second idle animation is drawn over the first, which goes on under it.
    if (!m_spots[state_normal0].is_playing()) m_spots[state_normal0].play();
    m_spots[state_normal0].update(dt);
  }
  // The hint runs beside the state, not as one, so the flag can come and go without disturbing the
  // idle cycle.
  if (m_hint && (m_state == state_normal0 || m_state == state_normal1)) {
    if (!m_spots[state_hint].is_playing()) m_spots[state_hint].play();
    m_spots[state_hint].update(dt);
  } else {
    m_spots[state_hint].stop();
  }
  if (!m_spots[static_cast<size_t>(m_state)].is_playing()) {
    // The timer is looked at only when an idle pass has ended, so the change never cuts a pass
    // short. With 3 left and passes of 2, the first end finds about 1 and the idle pass repeats;
    // the second finds about -1 and "normal1" starts.
    if (m_state == state_normal0 && m_normal1_timer <= 0) {
      set_state(state_normal1);
      m_spots[state_normal0].play();
    } else if (m_state == state_normal1) {
      set_state(state_normal0);
      m_normal1_timer = random_idle_time();
    }
  }
  // A consumed element is neither restarted nor moved to another state here, whatever its active
  // flag says; its animation stays ended, which is what disappeared() looks for.
  if (m_state != state_disappear) {
    gleam::AnimationSpot& spot = m_spots[static_cast<size_t>(m_state)];
    if (!spot.is_playing()) spot.play();
    // Comparing the flag with the state enters "active" once per change, so its sound is not
    // repeated on each update. An interrupted "normal1" leaves the timer run out, so it starts
    // again after the next full idle pass.
    if (m_active && m_state != state_active)
      set_state(state_active);
    else if (!m_active && m_state == state_active)
      set_state(state_normal0);
  }
  // Time counts down only in the idle state, so a spell in "active" does not use up the wait.
  if (m_state == state_normal0) m_normal1_timer -= dt;
}

math::Point2<int> MatchLinesElement::size() const { return m_spots[state_normal0].frame_size(); }

std::vector<math::Vector2<float>> MatchLinesElement::draw_positions() const {
  if (m_line == nullptr) {
    const math::Point2<int> c = m_owner.cell_size();
    const math::Point2<int> at = m_owner.settings()->board_pos;
    return {{static_cast<float>(at.x + m_cell.x * c.x), static_cast<float>(at.y + m_cell.y * c.y)}};
  }
  // This place is kept even when it lies wholly off the board; the copies are added after it.
  const math::Vector2<float> p = m_line->element_position(m_index);
  std::vector<math::Vector2<float>> positions{p};
  if (!m_line->user_line()) return positions;
  const float left = static_cast<float>(m_owner.board_start(0));
  const float top = static_cast<float>(m_owner.board_start(1));
  const float w = static_cast<float>(m_owner.board_length(0));
  const float h = static_cast<float>(m_owner.board_length(1));
  const float right = left + w;
  const float bottom = top + h;
  const math::Point2<int> size_i = size();
  const float ew = static_cast<float>(size_i.x);
  const float eh = static_cast<float>(size_i.y);
  // The board's sides are above 0 (the game refuses an empty cell), so each walk ends.
  if (left > p.x)
    for (float x = p.x + w; x < right; x += w) positions.push_back({x, p.y});
  if (top > p.y)
    for (float y = p.y + h; y < bottom; y += h) positions.push_back({p.x, y});
  // With the board from 100 to 400 and 50-wide elements, one at 380 sticks out to 430 and gets a
  // copy at 80, showing its last 30 pixels at the left edge. The next, at -220, would end at -170,
  // short of the board, so the walk stops.
  if (p.x + ew >= right)
    for (float x = p.x - w; x + ew >= left; x -= w) positions.push_back({x, p.y});
  if (p.y + eh >= bottom)
    for (float y = p.y - h; y + eh >= top; y -= h) positions.push_back({p.x, y});
  return positions;
}

void MatchLinesElement::draw_layer(Gleam::Graphics& g, int state, const std::vector<math::Vector2<float>>& positions) {
  gleam::AnimationSpot& spot = m_spots[static_cast<size_t>(state)];
  if (spot.image() == nullptr) return;
  // Layers of different sizes share the idle frame's centre.
  const math::Point2<int> base = size();
  const math::Point2<int> own = spot.frame_size();
  // A resting element has exactly one position and is drawn at whole pixels; one in a line keeps
  // its fractions so that it glides smoothly.
  if (m_line == nullptr) {
    const math::Vector2<float>& p = positions.front();
    spot.set_position({static_cast<int>(p.x) + (base.x - own.x) / 2, static_cast<int>(p.y) + (base.y - own.y) / 2});
    spot.draw(g);
    return;
  }
  for (const math::Vector2<float>& p : positions) {
    spot.set_float_position({p.x + static_cast<float>(base.x - own.x) * 0.5f,
                             p.y + static_cast<float>(base.y - own.y) * 0.5f});
    spot.draw(g);
  }
}

void MatchLinesElement::draw(Gleam::Graphics& g) {
  const std::vector<math::Vector2<float>> positions = draw_positions();
  // The hint takes the place of "normal1" over the idle picture, though update still runs that
  // state's animation underneath.
  if (m_hint && (m_state == state_normal0 || m_state == state_normal1)) {
    draw_layer(g, state_normal0, positions);
    draw_layer(g, state_hint, positions);
  } else if (m_state == state_normal1) {
    draw_layer(g, state_normal0, positions);
    draw_layer(g, state_normal1, positions);
  } else {
    draw_layer(g, m_state, positions);
  }
}

}  // namespace varok::match_lines
