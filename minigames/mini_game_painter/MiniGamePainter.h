#pragma once
// The painter type of the mini-game list, which has no game: it reads its settings and shows its
// background, takes no input and has no rules, and its finished test cannot answer. The mini-game
// screen refuses it when it is built (the finished test raises before a frame could run).
#include <functional>
#include <memory>
#include <string>

#include "src/varok/gleam/MiniGameBase.h"

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::mini_game_painter {

class MiniGamePainterSettings : public gleam::MiniGameSettingsBase {
 public:
  // key + "/@graphics_dir", empty when absent.
  MiniGamePainterSettings(const gleam::XmlAttributesReader& reader, const std::string& key,
                          std::function<math::Point2<int>()> position);

  // The cursor-position callback given at construction.
  std::function<math::Point2<int>()> position;
  std::string graphics_dir;
};

class MiniGamePainter : public gleam::MiniGameBase {
 public:
  MiniGamePainter();
  ~MiniGamePainter() override;

  // Keeps the settings; nothing else is built.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // graphics_dir + "/background" at (0, 0), when it exists.
  void draw(Gleam::Graphics& g) override;
  // Raises varok::Exception "NOT IMPLEMENTED": there is no state in which a painter is won.
  bool is_finished() override;
  // Lets go of the settings.
  void clear();
  const MiniGamePainterSettings* settings() const;

 protected:
  void on_update(float dt) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::mini_game_painter
