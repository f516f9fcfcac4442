/*
 * Plays the jigsaw from the cut pieces to the last one in place. The create method fills the
 * shared Impl with settings, back and pieces, scattering the pieces over the four strips around
 * the picture. A select press hands the topmost free piece its grab, a release goes to all pieces,
 * and each frame's update moves the dragged or gliding ones. A dropped piece near its place
 * becomes attached, glides, and is settled at the end; the game is finished when all are settled.
 * Pieces exist only while settings do, which lets their methods read the settings unchecked.
 */
#include "minigames/puzzle/Puzzle.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "minigames/puzzle/Zone.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"

namespace varok::puzzle {

namespace {

constexpr const char* kCatchSound = "data//sound//game//puzzle//element_catch";
constexpr const char* kCorrectSound = "data//sound//game//puzzle//element_release_correct";
constexpr const char* kWrongSound = "data//sound//game//puzzle//element_release_wrong";

// Asked anew at each call, so nothing here remembers a switch; one missing from the config counts
// as off.
bool debug_switch(const char* key) { return gleam::app_config().get<bool>(key, false); }

}  // namespace

// Piece is a friend of Puzzle and reaches the settings, the sounds and the mouse cache here
// through its owner.
struct Puzzle::Impl {
  // The piece under the mouse depends on the mouse, the pieces' places and which are attached;
  // each piece asks for it every frame, so it is worked out again only when one of them changed.
  void forget_under_mouse() { under_known = false; }
  void play(const char* sound) const {
    if (sound_player)
      sound_player(sound);
    else
      gleam::play_sound(sound, false, true);
  }

  Puzzle* owner = nullptr;
  std::shared_ptr<PuzzleSettings> settings;
  std::shared_ptr<Gleam::MemoryImage> back;
  std::vector<std::shared_ptr<Piece>> pieces;
  // The cached answer counts only while this is set and the mouse still stands at under_mouse_at.
  // A null piece is a valid answer too, which is why a flag is needed beside the pointer. The
  // pointer does not own its piece: whatever empties the list must forget it as well.
  bool under_known = false;
  Point2I under_mouse_at;
  Piece* under = nullptr;
  std::function<void(const std::string&)> sound_player;
};

// The owner is kept by reference, so a piece must not be used after its puzzle is gone, even by
// someone who still holds a shared pointer from pieces().
Piece::Piece(Puzzle& owner, const Point2I& home, std::shared_ptr<Gleam::MemoryImage> image,
             std::shared_ptr<Gleam::MemoryImage> shadow)
    : m_owner(owner), m_home(home), m_image(std::move(image)), m_shadow(std::move(shadow)) {}

Point2I Piece::target() const { return m_owner.m->settings->image_pos + m_home; }

// With an attach distance of 10, a drop 6 and 8 pixels off is near (36 + 64 = 100), one 7 and 8
// off is not (113).
bool Piece::near_home() const {
  const Point2I t = target();
  // In 64 bits: far drops must not wrap round into "near".
  const auto dx = static_cast<int64_t>(t.x) - m_position.x;
  const auto dy = static_cast<int64_t>(t.y) - m_position.y;
  const auto limit = static_cast<uint64_t>(m_owner.m->settings->attach_distance);
  return static_cast<uint64_t>(dx * dx + dy * dy) <= limit * limit;
}

bool Piece::hit(const Point2I& point) const {
  if (!m_image) return false;
  const auto qx = static_cast<int64_t>(point.x) - m_position.x;
  const auto qy = static_cast<int64_t>(point.y) - m_position.y;
  // Must come before the pixel is read: the offsets index the image's bits row by row, and a point
  // outside would read another row or beyond the buffer.
  if (qx < 0 || qy < 0 || qx >= m_image->Width() || qy >= m_image->Height()) return false;
  const uint32_t pixel = m_image->GetBits()[qy * m_image->Width() + qx];
  return (pixel >> 24) > hit_alpha_above;
}

// Reached at the end of a glide and, for fixed pieces, straight from create. The position is left
// where the piece was dropped or scattered; with the progress at 1, draw shows it at its target
// all the same. Code that wants the place of a settled piece must ask target(), not position().
void Piece::settle() {
  m_attached = true;
  m_settled = true;
  m_progress = 1;
  m_owner.m->forget_under_mouse();
}

void Piece::set_position(const Point2I& position) {
  // A piece held by a still mouse lands here each frame, and the piece under the mouse stays
  // known.
  if (position == m_position) return;
  m_position = position;
  m_owner.m->forget_under_mouse();
}

void Piece::update(float dt) {
  const PuzzleSettings& settings = *m_owner.m->settings;
  // The move comes first, so that the cursor chosen below is judged at this frame's place.
  if (m_dragged) set_position(m_owner.mouse_point() + m_grab_offset);
  if (m_attached && !m_settled) {
    // Speed first: a piece that starts at rest still moves in its first frame.
    m_speed += settings.attach_acceleration * dt;
    // From rest with an acceleration of 2 and frames of 0.5, the speed is 1 and the progress 0.5
    // after the first frame; the second brings them to 2 and 1.5, and settle cuts the progress
    // back to 1, so the overshoot is never drawn.
    m_progress += m_speed * dt;
    if (m_progress >= 1.0f) settle();
  }
  if (m_dragged) {
    m_owner.set_cursor_request(near_home() ? gleam::mini_game_cursor_attach : gleam::mini_game_cursor_dragging);
  } else if (!m_attached && m_owner.piece_under_mouse() == this) {
    m_owner.set_cursor_request(gleam::mini_game_cursor_hand);
  }
}

void Piece::grab() {
  if (m_attached) return;
  m_dragged = true;
  // Keeps the grabbed spot under the mouse. A piece at (100, 50) taken at (110, 55) has the offset
  // (-10, -5); with the mouse at (210, 155) it lies at (200, 150).
  m_grab_offset = m_position - m_owner.mouse_point();
  m_owner.m->play(kCatchSound);
}

void Piece::release() {
  // The puzzle releases all its pieces at once; without this test each piece that nobody held
  // would play a sound and might attach.
  if (m_attached || !m_dragged) return;
  m_dragged = false;
  const PuzzleSettings& settings = *m_owner.m->settings;
  if (near_home()) {
    // The position stays at the drop point, since the glide is drawn from there. An attached piece
    // can no longer be taken, so the one under the mouse must be looked up again.
    m_attached = true;
    m_progress = 0;
    m_speed = settings.attach_initial_speed;
    m_owner.m->forget_under_mouse();
    // Called at the drop, before the glide has run, so the game is not yet finished when the last
    // piece reports here.
    if (settings.on_piece_attached) settings.on_piece_attached();
  }
  m_owner.m->play(m_attached ? kCorrectSound : kWrongSound);
}

void Piece::draw(Gleam::Graphics& g) const {
  const PuzzleSettings& settings = *m_owner.m->settings;
  if (m_attached) {
    const Point2I t = target();
    // A piece dropped at x 100 with its target at 108 is drawn at 102 when the progress is 0.25. A
    // shadow shift of 4 then counts for three quarters, which puts the shadow at 105.
    const float gx = static_cast<float>(m_position.x) + static_cast<float>(t.x - m_position.x) * m_progress;
    const float gy = static_cast<float>(m_position.y) + static_cast<float>(t.y - m_position.y) * m_progress;
    const float lift = 1 - m_progress;
    if (m_shadow)
      g.DrawImageSubpixel(m_shadow.get(), gx + static_cast<float>(settings.shadow_shift.x) * lift,
                          gy + static_cast<float>(settings.shadow_shift.y) * lift);
    if (m_image) g.DrawImageSubpixel(m_image.get(), gx, gy);
  } else {
    if (m_shadow)
      g.DrawImage(m_shadow.get(), m_position.x + settings.shadow_shift.x, m_position.y + settings.shadow_shift.y);
    if (m_image) g.DrawImage(m_image.get(), m_position.x, m_position.y);
  }
  // Frames pieces whose image covers fewer than 50 pixels: 7 by 7 gets a frame, 5 by 10 does not.
  if (m_image && m_image->Width() * m_image->Height() < 50 && debug_switch("debug/@puzzle__show_small_pieces")) {
    g.SetColor(Gleam::Color(255, 0, 0));
    g.DrawRect(m_position.x, m_position.y, m_image->Width(), m_image->Height());
  }
}

Puzzle::Puzzle() : m(std::make_unique<Impl>()) { m->owner = this; }

Puzzle::~Puzzle() = default;

void Puzzle::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                    std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) {
  ProfileBlock profile("Puzzle::create()");
  // Comes before anything that can return or throw, so a failed create leaves no pieces of the
  // previous game.
  clear();
  m->settings = std::dynamic_pointer_cast<PuzzleSettings>(settings);
  if (!VAROK_EXPECT(m->settings)) return;
  std::shared_ptr<PuzzlePrecomputeData> data = std::dynamic_pointer_cast<PuzzlePrecomputeData>(precomputed);
  // Also taken when the prepared data is of another kind; the loading and cutting then happen
  // within this call.
  if (!data) {
    data = std::make_shared<PuzzlePrecomputeData>();
    data->load(*m->settings);
  }
  if (data->fault()) throw *data->fault();
  m->back = data->back;

  ProfileBlock elements("Puzzle::Impl::create_elements()");
  const PuzzleSettings& s = *m->settings;
  const auto sx = static_cast<float>(s.screen_size.x);
  const auto sy = static_cast<float>(s.screen_size.y);
  const auto ix = static_cast<float>(s.image_pos.x);
  const auto iy = static_cast<float>(s.image_pos.y);
  const auto ix2 = static_cast<float>(s.image_pos.x + (m->back ? m->back->Width() : 0));
  const auto iy2 = static_cast<float>(s.image_pos.y + (m->back ? m->back->Height() : 0));
  // The screen without the picture's rectangle: above, below, left and right of it.
  ZoneCompound around;
  // For a screen of 800 by 600 and a picture of 400 by 300 at (200, 100), the strips are 800 by
  // 100 above, 800 by 200 below, and 200 by 300 on either side. The corners belong to the upper
  // and lower strips, so none overlap.
  around.add(std::make_shared<ZoneBox>(RectF(0, 0, sx, iy)));
  around.add(std::make_shared<ZoneBox>(RectF(0, iy2, sx, sy)));
  around.add(std::make_shared<ZoneBox>(RectF(0, iy, ix, iy2)));
  around.add(std::make_shared<ZoneBox>(RectF(ix2, iy, sx, iy2)));
  const bool at_home = debug_switch("debug/@puzzle__pieces_set_orig_positions");
  for (const game::lib::ImagePiece& cut : data->pieces) {
    // Float rounding can leave the pick a hair past the last strip, which then takes it.
    std::shared_ptr<Zone> strip = around.pick_member();
    if (!strip) strip = around.members().back();
    RectF rect = static_cast<const ZoneBox&>(*strip).rect();
    // The range for the top-left corner ends a piece's size before the strip does: 0 to 200
    // becomes 0 to 150 for a piece 50 wide. For a piece wider than the strip the range shrinks to
    // its left edge instead of turning inside out.
    rect.right = std::max(rect.left, rect.right - static_cast<float>(cut.image->Width()));
    rect.bottom = std::max(rect.top, rect.bottom - static_cast<float>(cut.image->Height()));
    const Vector2F start = ZoneBox(rect).random_point();
    auto piece = std::make_shared<Piece>(*this, cut.pos, cut.image, cut.shadow);
    piece->set_position({static_cast<int>(start.x), static_cast<int>(start.y)});
    if (at_home) piece->set_position(cut.pos);
    // Settled directly, not by a release, so a fixed piece plays no sound and does not call
    // on_piece_attached.
    if (is_fixed_piece_colour(cut.color)) piece->settle();
    m->pieces.push_back(std::move(piece));
  }
}

// Judges the pieces that create laid out, so it has to run after it; without settings or a back
// there is nothing to judge.
void Puzzle::require_playable() const {
  if (!m->settings || !m->back) return;
  const PuzzleSettings& s = *m->settings;
  const auto sx = static_cast<float>(s.screen_size.x);
  const auto sy = static_cast<float>(s.screen_size.y);
  const auto ix = static_cast<float>(s.image_pos.x);
  const auto iy = static_cast<float>(s.image_pos.y);
  const auto ix2 = static_cast<float>(s.image_pos.x + m->back->Width());
  const auto iy2 = static_cast<float>(s.image_pos.y + m->back->Height());
  const RectF strips[] = {RectF(0, 0, sx, iy), RectF(0, iy2, sx, sy), RectF(0, iy, ix, iy2), RectF(ix2, iy, sx, iy2)};
  // A piece starts anywhere in a strip about the picture, at most its own size short of the
  // strip's far edges: wherever that is in a strip it may be drawn in, the whole piece lies in the
  // window.
  int widest = 0, tallest = 0;
  for (const auto& piece : m->pieces)
    if (piece->image() && !piece->attached()) {
      widest = std::max(widest, piece->image()->Width());
      tallest = std::max(tallest, piece->image()->Height());
    }
  for (const RectF& rect : strips) {
    // A picture flush with an edge of the screen leaves an empty strip there, which is passed
    // over.
    if (!(rect.right > rect.left && rect.bottom > rect.top)) continue;
    // A piece wider than its strip starts at the left edge and reaches past the right one. For a
    // strip from 0 to 30 and a widest piece of 50, the area tested ends at 50.
    game::gui::require_in_window({rect.left, rect.top, std::max(rect.right, rect.left + static_cast<float>(widest)),
                                  std::max(rect.bottom, rect.top + static_cast<float>(tallest))},
                                 "The area about the picture with a piece at its edge", s.key + "/@screen_size",
                                 std::to_string(s.screen_size.x) + ";" + std::to_string(s.screen_size.y));
  }
  // A piece dropped at its neighbour's place must not land in its own. Only the pieces a player
  // drops count: a fixed one lies in its place from the start.
  std::vector<Point2I> homes;
  for (const auto& piece : m->pieces)
    if (!piece->attached()) homes.push_back(piece->home());
  // Stays infinite with fewer than two homes. Homes at (0, 0) and (30, 40) give 50.
  float nearest = INFINITY;
  for (size_t i = 0; i < homes.size(); ++i)
    for (size_t j = i + 1; j < homes.size(); ++j) {
      const Point2I d = homes[i] - homes[j];
      nearest = std::min(nearest, std::sqrt(static_cast<float>(d.x) * static_cast<float>(d.x) +
                                            static_cast<float>(d.y) * static_cast<float>(d.y)));
    }
  // With one piece to drop, only the least tolerance holds.
  game::gui::require_tolerance(static_cast<float>(s.attach_distance), nearest, "The attach distance",
                               s.key + "/piece/attach/@distance", std::to_string(s.attach_distance));
}

void Puzzle::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  if (m->back) g.DrawImage(m->back.get(), m->settings->image_pos.x, m->settings->image_pos.y);
  // Two passes keep a placed piece from covering one that is still to be placed.
  for (const auto& piece : m->pieces)
    if (piece->attached()) piece->draw(g);
  for (const auto& piece : m->pieces)
    if (!piece->attached()) piece->draw(g);
  if (debug_switch("debug/@cheating")) {
    g.SetFont(gleam::skin_access().font("DebugFont"));
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawString(u"Pieces num: " + to_wide(std::to_string(m->pieces.size())), 50, 50);
  }
}

bool Puzzle::is_finished() {
  // Asks for settled, not attached, so the win waits until the last glide has ended.
  return std::all_of(m->pieces.begin(), m->pieces.end(), [](const auto& piece) { return piece->settled(); });
}

void Puzzle::clear() {
  m->settings.reset();
  m->back.reset();
  m->pieces.clear();
  // The cached pointer would otherwise outlive its piece. The sound player is kept for the next
  // game.
  m->forget_under_mouse();
}

const PuzzleSettings* Puzzle::settings() const { return m->settings.get(); }

const std::vector<std::shared_ptr<Piece>>& Puzzle::pieces() const { return m->pieces; }

Point2I Puzzle::mouse_point() const {
  return m->settings && m->settings->mouse_position ? m->settings->mouse_position() : Point2I{};
}

void Puzzle::set_sound_player(std::function<void(const std::string&)> player) {
  // An empty function brings back the game's own sounds.
  m->sound_player = std::move(player);
}

Piece* Puzzle::piece_under_mouse() {
  const Point2I mouse = mouse_point();
  if (m->under_known && mouse == m->under_mouse_at) return m->under;
  m->under = nullptr;
  // Backwards, because draw paints later pieces over earlier ones: the first hit is the piece the
  // player sees on top.
  for (auto it = m->pieces.rbegin(); it != m->pieces.rend(); ++it)
    if (!(*it)->attached() && (*it)->hit(mouse)) {
      m->under = it->get();
      break;
    }
  m->under_known = true;
  m->under_mouse_at = mouse;
  return m->under;
}

void Puzzle::on_update(float dt) {
  ProfileBlock profile("Puzzle::on_update()");
  for (const auto& piece : m->pieces) piece->update(dt);
}

void Puzzle::on_select_press() {
  if (Piece* piece = piece_under_mouse()) piece->grab();
}

void Puzzle::on_select_release() {
  for (const auto& piece : m->pieces) piece->release();
}

}  // namespace varok::puzzle
