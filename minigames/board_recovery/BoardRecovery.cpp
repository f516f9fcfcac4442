#include "minigames/board_recovery/BoardRecovery.h"

#include "Core/MiniGamesXml.h"

#include "Core/ImagesCache.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::board_recovery {

struct BoardRecovery::Impl {
  std::shared_ptr<BoardRecoverySettings> settings;
  game::lib::ImagesCache resources;
  std::vector<std::shared_ptr<BoardRecoveryLine>> lines;
  float time_complete = 0;

  bool all_complete() const {
    for (const auto& line : lines)
      if (line->state() != BoardRecoveryLine::state_complete) return false;
    return true;
  }
};

BoardRecovery::BoardRecovery() : m(std::make_unique<Impl>()) {}

BoardRecovery::~BoardRecovery() { m->lines.clear(); }

void BoardRecovery::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                           std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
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
  for (size_t i = 0; i < s.lines.size(); ++i) m->lines.push_back(std::make_shared<BoardRecoveryLine>(*this, i));
}

void BoardRecovery::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  if (const std::shared_ptr<Gleam::Image> background = image(m->settings->background_path()))
    g.DrawImage(background.get(), 0, 0);
  for (const auto& line : m->lines) line->draw(g);
}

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
