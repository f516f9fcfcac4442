#pragma once
// The developer screen on which a brush stroke is painted by hand with the mouse, replayed and
// kept in "brush_data.dat" (debug/@brush_effect_editing, B on the main menu). The brush effect
// does the work; the screen feeds it the pointer and draws its picture with the brush's outline.
//
// Keys: P plays the stroke over its own duration, R starts it again at the pointer, S stops,
// F2 saves the stroke and F3 loads it back. The primary button paints while it is held.
#include <memory>
#include <string>

#include "Gui/play/BasicScreen.h"
#include "src/varok/math/Vector.h"

namespace varok::gleam {
class ScreenSystem;
}

namespace varok::game::lib {
struct BrushParams;
}

namespace varok::game::gui {

class BrushEffect;

class BrushEffectEditor : public BasicScreen {
 public:
  static constexpr const char* kSkinPath = "menu/BrushEffectEditor";
  static constexpr const char* kStrokeFile = "brush_data.dat";
  static constexpr const char* kPropertiesFile = "data/properties.xml";
  // Painting areas beyond this come only from a damaged file; their pictures would need gigabytes.
  static constexpr int kMaxSide = 4096;
  // The brush when the properties name none usable.
  static constexpr float kDefaultBrushSize = 20;

  // Reads the painting area and the brush from the properties file (see the .cpp for the keys);
  // F2 and F3 write and read the stroke file.
  BrushEffectEditor(gleam::ScreenSystem& system, const std::string& properties_file, const std::string& stroke_file);
  ~BrushEffectEditor() override;
  static std::shared_ptr<BrushEffectEditor> create(gleam::ScreenSystem& system,
                                                   const std::string& properties_file = kPropertiesFile,
                                                   const std::string& stroke_file = kStrokeFile);

  void on_calculate() override;
  void on_draw(Gleam::Graphics& g) override;
  void on_cancel() override;

  void on_key_press(int key);
  // At the pointer's place at the end of the last update, not the press event's.
  void start_painting();
  void stop_painting();

  BrushEffect& effect() const;
  math::Point2<int> dimensions() const;
  const lib::BrushParams& brush() const;
  math::Point2<int> last_pointer() const;
  // Where the brush outline is drawn, against the painting area: the pointer, or while playing
  // the stroke's current point.
  math::Point2<int> outline_position() const;

 private:
  math::Point2<int> pointer_in_area() const;

  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui
