#pragma once
// The transitions of pushed screens. The wave fades the new screen in while horizontal strips of
// it sway sideways on a decaying sine; the brush paints it in along a recorded stroke; the fader
// only fades it in. Every game screen takes its effect by the name its skin gives.
#include <memory>
#include <string>

#include "src/varok/gleam/gui/ScreenEffect.h"

namespace Gleam {
class MemoryImage;
}

namespace varok::game::gui {

// The common skin's "push_screen_effect_type" of the path or, without one, of the dialog type
// the language skin names there ("menu/dialogs/<type>"). Null: no transition.
std::unique_ptr<gleam::PushScreenEffect> make_push_screen_effect(gleam::BasicScreen& screen,
                                                                 const std::string& skin_path);
// "WavePushScreenEffect" or "BrushPushScreenEffect"; an empty name gives none, any other none
// after a soft check.
std::unique_ptr<gleam::PushScreenEffect> create_push_screen_effect(gleam::BasicScreen& screen,
                                                                   const std::string& effect_type,
                                                                   const std::string& skin_path);

class WavePushScreenEffect : public gleam::PushScreenEffect {
 public:
  // The timing and the wave from "menu/wave_push_screen_effect".
  explicit WavePushScreenEffect(gleam::BasicScreen& screen);
  ~WavePushScreenEffect() override;

  void finish() override;
  void start() override;
  bool update() override;
  void draw(Gleam::Graphics& g) override;

  float progress() const { return m_progress; }
  float phase() const { return m_phase; }
  float amplitude() const { return m_amplitude; }
  int segment_height() const { return m_segment_height; }
  const Gleam::MemoryImage* picture() const { return m_picture.get(); }
  // The x of the strip that starts at row y, as the next draw places it.
  float strip_x(int y, int window_width) const;

 private:
  float m_dt;
  std::unique_ptr<Gleam::MemoryImage> m_picture;
  float m_progress = 0;
  float m_rate = 0;
  int m_segment_height = 0;
  float m_phase = 0;
  float m_amplitude = 0;
  float m_wave_speed = 0;
  float m_amplitude_max = 0;
  float m_stretching = 0;
};

class BrushEffect;
struct BrushPushScreenEffect_Impl_;

// Paints the new screen in along the recorded stroke its skin names, a brush picture following
// the stroke. A stroke that cannot be read is reported, and the screen comes without the
// transition.
class BrushPushScreenEffect : public gleam::PushScreenEffect {
 public:
  BrushPushScreenEffect(gleam::BasicScreen& screen, const std::string& skin_path);
  ~BrushPushScreenEffect() override;

  void finish() override;
  void start() override;
  bool update() override;
  void draw(Gleam::Graphics& g) override;

  const std::string& skin_path() const;
  // Seconds of the stroke played, and its length.
  float played_time() const;
  float total_time() const;
  const BrushEffect& brush() const;
  // Whether the last start gave no transition.
  bool disabled() const;

 private:
  void without_transition();

  std::unique_ptr<BrushPushScreenEffect_Impl_> m;
};

}  // namespace varok::game::gui

namespace varok::amber_vale {

class FaderPushScreenEffect : public gleam::PushScreenEffect {
 public:
  FaderPushScreenEffect(gleam::BasicScreen& screen, float fade_time);
  ~FaderPushScreenEffect() override;

  void finish() override;
  void start() override;
  bool update() override;
  void draw(Gleam::Graphics& g) override;
  float progress() const { return m_progress; }

 private:
  float m_dt;
  std::unique_ptr<Gleam::MemoryImage> m_picture;
  float m_progress = 0;
  float m_rate = 0;
};

}  // namespace varok::amber_vale
