/*
 * Follows one line through its attempts, and can tell beforehand whether its picture can be traced
 * at all. A press over a marker takes the line from waiting to process and starts the brush; each
 * update then paints to the cursor, and the line stays in process, falls back to waiting or
 * becomes complete. That state decides what input does and what is drawn. The ends look up their
 * positions and pictures through the line's game, so the game needs its settings before a line is
 * built.
 */
#include "minigames/board_recovery/BoardRecoveryLine.h"

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "src/varok/Error.h"
#include "src/varok/math/Rect.h"

namespace varok::board_recovery {

math::Point2<int> BoardRecoveryLine::End::position() const {
  const BoardRecoverySettings* s = m_line->game().settings();
  if (s == nullptr || m_line->index() >= s->lines.size()) return {};
  const BoardRecoveryLineRecord& record = s->lines[m_line->index()];
  return m_end_index == 0 ? record.end0_position : record.end1_position;
}

std::string BoardRecoveryLine::End::marker_name(const char* suffix) const {
  const BoardRecoverySettings* s = m_line->game().settings();
  return s != nullptr ? s->end_graphics_source + suffix : std::string();
}

// The hit area comes from the "-normal" picture whichever one is drawn, so it does not change with
// the state. A 20 by 30 marker at 100;50 takes x from 100 to 119 and y from 50 to 79.
bool BoardRecoveryLine::End::mouse_over() const {
  const std::shared_ptr<Gleam::Image> marker = m_line->game().image(marker_name("-normal"));
  if (!marker) return false;
  const math::Point2<int> at = position();
  const math::Point2<int> mouse = m_line->game().mouse_position();
  return mouse.x >= at.x && mouse.y >= at.y && mouse.x < at.x + marker->width && mouse.y < at.y + marker->height;
}

BoardRecoveryLine::BoardRecoveryLine(BoardRecovery& game, size_t index) : m_owner(game), m_index(index) {
  // The ends keep a pointer to this line, so it has to stay at one address.
  m_ends[0] = std::make_unique<End>(*this, 0);
  m_ends[1] = std::make_unique<End>(*this, 1);
  const BoardRecoverySettings* s = game.settings();
  m_brush_params.size = s != nullptr ? s->brush_size : 0;
  m_brush_params.alpha_max = 255;
  m_brush_params.smooth_len = 0;
  if (s != nullptr) m_brush_effect.set_image(game.image(s->line_path(index)));
}

BoardRecoveryLine::~BoardRecoveryLine() = default;

// Floods the band from end 0's marker, stepping to any of the eight neighbours, until it takes up
// a pixel inside end 1's marker. Marker positions serve as picture coordinates because draw() puts
// the picture at 0;0.
bool BoardRecoveryLine::traceable() const {
  const std::shared_ptr<Gleam::MemoryImage>& band = m_brush_effect.source();
  const std::shared_ptr<Gleam::Image> marker = m_owner.image(m_ends[0]->marker_name("-normal"));
  if (!band || !marker) return false;
  const int w = band->width, h = band->height;
  const uint32_t* bits = band->GetBits();
  // A place outside the picture counts as off the band, so a pixel on the picture's border is
  // never clear. In a level band three rows high only the middle row can be clear, and in one of
  // two rows none is.
  const auto on_band = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && (bits[y * w + x] >> 24) != 0; };
  // A pixel and its eight neighbours of the band: the centre line from it to a neighbour of the
  // same stays more than a pixel from every pixel off the band.
  const auto clear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!on_band(x + dx, y + dy)) return false;
    return true;
  };
  const auto marker_rect = [&](int end) {
    const math::Point2<int> at = m_ends[static_cast<size_t>(end)]->position();
    return math::Rect2<int>{at.x, at.y, at.x + marker->Width(), at.y + marker->Height()};
  };
  const math::Rect2<int> from = marker_rect(0), to = marker_rect(1);
  std::vector<char> seen(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  std::vector<math::Point2<int>> open;
  // A marker may reach past the picture, so its rectangle is cut to the picture before pixels are
  // looked up.
  for (int y = std::max(from.top, 0); y < std::min(from.bottom, h); ++y)
    for (int x = std::max(from.left, 0); x < std::min(from.right, w); ++x)
      if (clear(x, y)) {
        // Marked when pushed rather than when popped, so no pixel enters the list twice and the
        // search must end.
        seen[static_cast<size_t>(y * w + x)] = 1;
        open.push_back({x, y});
      }
  while (!open.empty()) {
    const math::Point2<int> p = open.back();
    open.pop_back();
    if (to.contains(p.x, p.y)) return true;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int x = p.x + dx, y = p.y + dy;
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        char& flag = seen[static_cast<size_t>(y * w + x)];
        if (flag != 0 || !clear(x, y)) continue;
        flag = 1;
        open.push_back({x, y});
      }
  }
  return false;
}

math::Vector2<float> BoardRecoveryLine::mouse() const {
  const math::Point2<int> p = m_owner.mouse_position();
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

void BoardRecoveryLine::on_lbutton_press() {
  // A press during an attempt is reported and leaves that attempt running from its first end.
  if (m_state == state_process) {
    expect_failed("BoardRecoveryLine::on_lbutton_press(), state_process");
    return;
  }
  if (m_state == state_complete) return;
  int pressed = -1;
  if (m_ends[0]->mouse_over())
    pressed = 0;
  else if (m_ends[1]->mouse_over())
    pressed = 1;
  if (pressed < 0) return;
  // Kept because the goal is the other end, 1 - m_active_end: an attempt begun at end 1 has to
  // reach end 0.
  m_active_end = pressed;
  m_state = state_process;
  m_brush_effect.begin(mouse(), m_brush_params);
}

// Letting go fails only a running attempt; a complete line stays complete.
void BoardRecoveryLine::on_lbutton_release() {
  if (m_state == state_process) reset();
}

void BoardRecoveryLine::update(float dt) {
  if (m_state != state_process) return;
  const bool touched = m_brush_effect.stroke(dt, mouse());
  // Called after each stroke, including the one that fails the attempt.
  if (const BoardRecoverySettings* s = m_owner.settings(); s != nullptr && s->on_event) s->on_event();
  if (touched) reset();
  // Only an attempt that is still running reaches the far end: a stroke that left the line on its
  // way there has failed, however near the end it was.
  if (m_state == state_process && m_ends[static_cast<size_t>(1 - m_active_end)]->mouse_over()) complete();
}

void BoardRecoveryLine::reset() {
  m_state = state_waiting;
  m_brush_effect.stop();
}

// Press, release and update all pass over a complete line, so none of them starts it again or
// raises the event twice.
void BoardRecoveryLine::complete() {
  m_state = state_complete;
  m_brush_effect.stop();
  if (const BoardRecoverySettings* s = m_owner.settings(); s != nullptr && s->on_second_event) s->on_second_event();
}

void BoardRecoveryLine::draw(Gleam::Graphics& g) {
  // A waiting line draws no brush picture, so the paint of a failed attempt disappears from the
  // board.
  if (m_state != state_waiting) {
    if (const auto& picture = m_brush_effect.image())
      g.DrawImage(picture.get(), 0, 0);
    else
      expect_failed("m_brush_effect.image()");
  }
  for (const auto& end : m_ends) {
    // The conditions below test different states, so at most one replaces this. While tracing from
    // end 1, that marker shows "-active" and end 0 stays "-normal".
    const char* suffix = "-normal";
    if (m_state == state_waiting && end->mouse_over()) suffix = "-selected";
    if (m_state == state_process && end->index() == m_active_end) suffix = "-active";
    if (m_state == state_complete) suffix = "-complete";
    if (const std::shared_ptr<Gleam::Image> marker = m_owner.image(end->marker_name(suffix)))
      g.DrawImage(marker.get(), end->position().x, end->position().y);
    else
      expect_failed("image_");
  }
  const BoardRecoverySettings* s = m_owner.settings();
  if (s == nullptr || m_index >= s->lines.size()) return;
  if (const std::shared_ptr<Gleam::Image> indicator =
          m_owner.image(s->indicator_path(m_index, m_state == state_complete)))
    g.DrawImage(indicator.get(), s->lines[m_index].indicator_pos.x, s->lines[m_index].indicator_pos.y);
  else
    expect_failed("image");
}

}  // namespace varok::board_recovery
