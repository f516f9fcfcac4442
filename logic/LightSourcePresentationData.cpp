/*
 * Fills a light source's description from the attributes under one path of an XML document:
 * numbered animations, numbered rules for how many times each plays, and the default lighting
 * image with its centre. Numbers go through helpers that take a fallback and a permitted range.
 */
#include "logic/LightSourcePresentationData.h"

#include "logic/InterpolatorsManager.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::logic {

namespace {
// A strip's rows are rows of pixels at most; an animation plays a countable number of times before
// the next one takes over.
constexpr Range<int> light_frame_rows{1, 4096};
constexpr Range<int> light_repeats{0, 1000000};
}  // namespace

bool LightSourcePresentationData::read_xml(const gleam::XmlAttributesReader& reader, const std::string& path) {
  if (!reader.exists(path + "/@id")) return false;
  // Everything is gathered in a fresh object and moved over at the end, so a repeated read
  // replaces the old lists instead of adding to them.
  LightSourcePresentationData read;
  read.id = StrDup(reader.value(path + "/@id"));
  for (int i = 0;; ++i) {
    const std::string a = path + "/light_source_animation_" + std::to_string(i);
    // The first missing number ends the list, so animations after a gap are not read.
    if (!reader.exists(a + "/@file_name")) break;
    LightSourceAnimation animation;
    animation.file_name = reader.value(a + "/@file_name");
    animation.num_rows = attribute_signed_int(reader, a + "/@num_rows", 1, light_frame_rows);
    animation.junction_point = attribute_vector2f(reader, a + "/@junction_point", {}, bounds::place_f);
    animation.additive = attribute_bool(reader, a + "/@additive", true);
    animation.play_time = attribute_float(reader, a + "/@play_time", 1.0f, bounds::effect_seconds);
    g::read_key_frames(animation.lighting_animation, reader, a + "/lighting_animation");
    read.light_source_animations.push_back(std::move(animation));
  }
  for (int i = 0;; ++i) {
    const std::string c = path + "/animations_changing/animation_" + std::to_string(i);
    if (!reader.exists(c + "/@times_min") || !reader.exists(c + "/@times_max")) break;
    read.animations_changing.push_back(
        {attribute_signed_int(reader, c + "/@times_min", 0, light_repeats),
         attribute_signed_int(reader, c + "/@times_max", 0, light_repeats)});
  }
  const size_t animations = read.light_source_animations.size();
  // A single animation needs no rule; otherwise the counts must match. One animation with no rules
  // passes, three with two rules are reported, yet the data is still taken over.
  if (!((animations == 1 && read.animations_changing.empty()) || animations == read.animations_changing.size()))
    report_expect(
        "(light_source_animations.size() == 1 && animations_changing.size() == 0) || "
        "light_source_animations.size() == animations_changing.size()");
  read.lighting_image_default = reader.value(path + "/@lighting_image_default");
  // Kept apart from the position, because an absent attribute and one that spells out the fallback
  // would give the same vector.
  read.lighting_default_center_absent = !reader.exists(path + "/@lighting_default_center_pos");
  read.lighting_default_center_pos =
      attribute_vector2f(reader, path + "/@lighting_default_center_pos", {}, bounds::place_f);
  *this = std::move(read);
  return true;
}

}  // namespace varok::game::logic
