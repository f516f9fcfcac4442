#pragma once
// How a light source is drawn: its light-source animations and the rule for changing between them.
#include <string>
#include <vector>

#include "logic/XmlValues.h"
#include "src/varok/g/CurveKeys.h"
#include "src/varok/Strings.h"

namespace varok::game::logic {

struct LightSourceAnimation {
  std::string file_name;
  int num_rows = 1;
  bool additive = true;
  float play_time = 1.0f;
  Vector2F junction_point;
  g::ValueKeys lighting_animation;
};

struct LightSourceAnimationChanging {
  int times_min = 0;
  int times_max = 0;
};

struct LightSourcePresentationData {
  StrDup id;
  std::vector<LightSourceAnimation> light_source_animations;
  std::vector<LightSourceAnimationChanging> animations_changing;
  std::string lighting_image_default;
  bool lighting_default_center_absent = false;
  Vector2F lighting_default_center_pos;

  // False (and nothing changed) when the element has no "/@id".
  bool read_xml(const gleam::XmlAttributesReader& reader, const std::string& path);
};

}  // namespace varok::game::logic
