/*
 * Shows one still background picture and otherwise only keeps its settings. create stores them,
 * draw builds the picture's name from their directory on every call and gets the picture through
 * the image cache, and the update step changes nothing.
 */
#include "minigames/mini_game_painter/MiniGamePainter.h"

#include <utility>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"

namespace varok::mini_game_painter {

MiniGamePainterSettings::MiniGamePainterSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                                                 std::function<math::Point2<int>()> position_)
    : position(std::move(position_)), graphics_dir(game::gui::attr_string(reader, key + "/@graphics_dir")) {}

struct MiniGamePainter::Impl {
  game::lib::ImagesCache images;
  std::shared_ptr<MiniGamePainterSettings> settings;
};

MiniGamePainter::MiniGamePainter() : m(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, because the unique pointer in the header cannot delete a
// type that is only declared there.
MiniGamePainter::~MiniGamePainter() = default;

void MiniGamePainter::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                             std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  // The cast shares ownership with the caller and gives null for settings of another kind, which
  // is what the check below tests for.
  m->settings = std::dynamic_pointer_cast<MiniGamePainterSettings>(settings);
  VAROK_EXPECT(m->settings);
}

void MiniGamePainter::draw(Gleam::Graphics& g) {
  const std::string dir = m->settings ? m->settings->graphics_dir : std::string();
  // The picture is tested before drawing, so a missing background draws nothing.
  if (const std::shared_ptr<Gleam::Image> background = m->images.image(dir + "/background")) g.DrawImage(background.get(), 0, 0);
}

bool MiniGamePainter::is_finished() { throw_exception("NOT IMPLEMENTED"); }

void MiniGamePainter::clear() { m->settings.reset(); }

const MiniGamePainterSettings* MiniGamePainter::settings() const { return m->settings.get(); }

void MiniGamePainter::on_update(float /*dt*/) { ProfileBlock profile("MiniGamePainter::on_update()"); }

}  // namespace varok::mini_game_painter
