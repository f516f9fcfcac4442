/*
 * Builds a line per settings record, refuses records that cannot be played, and passes time and
 * mouse buttons on to the lines. create() sets the settings first, because the lines read their
 * records and pictures back through this object. Presses and releases reach every line, and each
 * line decides from its own state whether to act. on_update() moves the lines on and then runs the
 * clock that is_finished() reads.
 */
#include "minigames/board_recovery/BoardRecovery.h"

#include "Core/MiniGamesXml.h"

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/math/Rect.h"

namespace varok::board_recovery {

struct BoardRecovery::Impl {
  std::shared_ptr<BoardRecoverySettings> settings;
  game::lib::ImagesCache resources;
  std::vector<std::shared_ptr<BoardRecoveryLine>> lines;
  // Time summed over the updates that ended with every line complete; clear() puts it back to 0.
  float time_complete = 0;

  // A line's band and its markers lie in the window, its ends apart, and a way of the band that
  // the brush can follow without touching off it leads from the middle of one end to the other's.
  void require_playable(BoardRecoveryLine& line);

  // True for an empty list too, so on_update() asks for at least one line before it counts time.
  bool all_complete() const {
    for (const auto& line : lines)
      if (line->state() != BoardRecoveryLine::state_complete) return false;
    return true;
  }
};

void BoardRecovery::Impl::require_playable(BoardRecoveryLine& line) {
  const BoardRecoverySettings& s = *settings;
  const std::string line_key = s.key + "/lines/line" + std::to_string(line.index());
  const BoardRecoveryLineRecord& record = s.lines[line.index()];
  const auto text = [](math::Point2<int> p) { return std::to_string(p.x) + ";" + std::to_string(p.y); };
  game::gui::require_picture(resources.image(s.line_path(line.index())).get(), 1, s.line_path(line.index()),
                             s.key + "/@graphics_dir", s.graphics_dir);
  // Both ends use the same pictures, so end 0's marker gives the size for both. It has to be
  // checked before Width() and Height() are read.
  const std::shared_ptr<Gleam::Image> marker = resources.image(line.end(0).marker_name("-normal"));
  game::gui::require_picture(marker.get(), 1, line.end(0).marker_name("-normal"), s.key + "/@end_graphics_source",
                             s.end_graphics_source);
  const int w = marker->Width(), h = marker->Height();
  math::Rect2<int> ends[2];
  for (int e = 0; e < 2; ++e) {
    const math::Point2<int> at = line.end(e).position();
    // Right and bottom are the first pixels outside: a 20 by 30 marker at 100;50 gives 100, 50,
    // 120, 80.
    ends[e] = {at.x, at.y, at.x + w, at.y + h};
    const std::string key = line_key + "/@end" + std::to_string(e) + "_position";
    game::gui::require_in_window({static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.x + w),
                                  static_cast<float>(at.y + h)},
                                 "A line's end", key, text(at));
  }
  // A press on one end over the other would complete the line before it is traced.
  if (math::Rect2<int>::intersects(ends[0], ends[1]))
    throw game::gui::MiniGameSettingsError("A line's two ends overlap", line_key + "/@end1_position",
                                           text(record.end1_position));
  // The bounds need the picture's size, so an indicator that does not load is passed over here.
  if (const std::shared_ptr<Gleam::Image> indicator = resources.image(s.indicator_path(line.index(), false)))
    game::gui::require_in_window(
        {static_cast<float>(record.indicator_pos.x), static_cast<float>(record.indicator_pos.y),
         static_cast<float>(record.indicator_pos.x + indicator->Width()),
         static_cast<float>(record.indicator_pos.y + indicator->Height())},
        "A line's indicator", line_key + "/@indicator_pos", text(record.indicator_pos));
  // Comes last because traceable() also answers false when the band or the marker is missing, and
  // the checks above look at those pictures under their own keys.
  if (!line.traceable())
    throw game::gui::MiniGameSettingsError("No way along the line's picture leads from one end to the other",
                                           line_key + "/@end1_position", text(record.end1_position));
}

BoardRecovery::BoardRecovery() : m(std::make_unique<Impl>()) {}

// The lines hold a reference to this game, so they go first, while the rest of Impl still stands.
BoardRecovery::~BoardRecovery() { m->lines.clear(); }

void BoardRecovery::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                           std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  // Settings of another type give null here, and the board stays empty: draw() shows nothing and
  // is_finished() stays false.
  m->settings = std::dynamic_pointer_cast<BoardRecoverySettings>(settings);
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<BoardRecoverySettings>(settings)");
    return;
  }
  const BoardRecoverySettings& s = *m->settings;
  // A line without its picture has no band to trace: it would be solved off any line.
  for (size_t i = 0; i < s.lines.size(); ++i)
    if (!image(s.line_path(i)))
      throw game::gui::MiniGameSettingsError("The line picture " + s.line_path(i) + " cannot be loaded",
                                             s.key + "/@graphics_dir", s.graphics_dir);
  // The index ties a line to its record, line picture and indicator, so the lines keep the order
  // of the records.
  for (size_t i = 0; i < s.lines.size(); ++i) m->lines.push_back(std::make_shared<BoardRecoveryLine>(*this, i));
  for (const auto& line : m->lines) m->require_playable(*line);
}

void BoardRecovery::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  if (const std::shared_ptr<Gleam::Image> background = image(m->settings->background_path()))
    g.DrawImage(background.get(), 0, 0);
  for (const auto& line : m->lines) line->draw(g);
}

// With no lines all_complete() holds, but the clock never runs, so an empty board is not won. The
// limit itself is not enough: with updates of 0.5 the clock reads 0.5, 1.0, 1.5, and the game is
// won at the third.
bool BoardRecovery::is_finished() { return m->settings && m->all_complete() && m->time_complete > 1.0f; }

void BoardRecovery::clear() {
  m->settings.reset();
  m->lines.clear();
  m->resources.clear();
  m->time_complete = 0;
}

const BoardRecoverySettings* BoardRecovery::settings() const { return m->settings.get(); }

const std::vector<std::shared_ptr<BoardRecoveryLine>>& BoardRecovery::lines() const { return m->lines; }

std::shared_ptr<Gleam::Image> BoardRecovery::image(const std::string& name) { return m->resources.image(name); }

math::Point2<int> BoardRecovery::mouse_position() const {
  if (!m->settings || !m->settings->mouse_position) return {};
  return m->settings->mouse_position();
}

float BoardRecovery::time_complete() const { return m->time_complete; }

void BoardRecovery::on_update(float dt) {
  ProfileBlock profile("BoardRecovery::on_update()");
  // The lines go first, so the update that completes the last one already adds its dt to the
  // clock.
  for (const auto& line : m->lines) line->update(dt);
  if (!m->lines.empty() && m->all_complete()) m->time_complete += dt;
}

void BoardRecovery::on_select_press() {
  for (const auto& line : m->lines) line->on_lbutton_press();
}

void BoardRecovery::on_select_release() {
  for (const auto& line : m->lines) line->on_lbutton_release();
}

}  // namespace varok::board_recovery
