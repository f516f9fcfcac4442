#include "Core/ChapterDescriptor.h"

#include <array>

#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

std::vector<int> read_numbered_ints(const gleam::XmlAttributesReader& xml, const std::string& prefix) {
  std::vector<int> values;
  for (unsigned k = 0;; ++k) {
    const std::string key = prefix + std::to_string(k);
    if (!xml.exists(key)) break;
    values.push_back(logic::attribute_signed_int(xml, key, 0));
  }
  return values;
}

}  // namespace

StrDup level_id_of(int chapter, int level) { return StrDup(std::to_string(chapter) + ";" + std::to_string(level)); }

StrDup level_id_of(int chapter, int group, int level) {
  return StrDup(std::to_string(chapter) + ";" + std::to_string(group) + ";" + std::to_string(level));
}

StrDup group_id_of(int chapter, int group) { return StrDup(std::to_string(chapter) + "; " + std::to_string(group)); }

bool parse_level_id2(std::string_view id, int& chapter, int& level) {
  const logic::Vector2I v = logic::string_to_vector2i(id, true);
  chapter = v.x;
  level = v.y;
  if (v.x >= 0 && v.y >= 0) return true;
  expect_failed("v.x() >= 0 && v.y() >= 0");
  return false;
}

bool parse_level_id3(std::string_view id, int& chapter, int& group, int& level) {
  const std::array<int, 3> v = logic::string_to_ints3(id);
  chapter = v[0];
  group = v[1];
  level = v[2];
  if (v[0] >= 0 && v[1] >= 0 && v[2] >= 0) return true;
  expect_failed("v.x() >= 0 && v.y() >= 0 && v.z() >= 0");
  return false;
}

bool ChapterDescriptor::load(const gleam::XmlAttributesReader& xml, const std::string& key) {
  return load_base(xml, key);
}

bool ChapterDescriptor::load_base(const gleam::XmlAttributesReader& xml, const std::string& key) {
  const std::string background_key = key + "/@background";
  if (!xml.exists(background_key)) return false;
  m_background = xml.value(background_key);
  m_animation_path = xml.value(key + "/@animation_3d_path");
  const int start = logic::attribute_signed_int(xml, key + "/@start_level_auto", -1);
  m_start_level_auto = start < 0 ? StrDup() : level_id_of(m_index, start);
  return true;
}

namespace {

// The levels key + "/level0", "/level1", ... up to the first without a button; a level without
// actions is kept. `more` reads what a kind adds to a level.
template <class Level, class More>
void read_levels(std::vector<Level>& levels, const gleam::XmlAttributesReader& xml, const std::string& key, More more) {
  for (int j = 0;; ++j) {
    const std::string level_key = key + "/level" + std::to_string(j);
    const std::string button_key = level_key + "/@level_button_id";
    if (!xml.exists(button_key)) break;
    Level& level = levels.emplace_back();
    level.button_id = xml.value(button_key);
    read_level_actions(level.actions, xml, level_key);
    more(level, level_key);
  }
}

}  // namespace

bool ChapterDescriptorArray::load(const gleam::XmlAttributesReader& xml, const std::string& key) {
  if (!load_base(xml, key)) return false;
  read_levels(levels, xml, key, [](Level&, const std::string&) {});
  return true;
}

bool ChapterGraphDescriptor::load(const gleam::XmlAttributesReader& xml, const std::string& key) {
  if (!load_base(xml, key)) return false;
  read_levels(levels, xml, key, [&xml](Level& level, const std::string& level_key) {
    level.activation_levels = read_numbered_ints(xml, level_key + "/@level_for_activation_");
  });
  return true;
}

const ChapterGraphDescriptor::Level& ChapterGraphDescriptor::level(size_t index) const {
  static const Level empty;
  if (!VAROK_EXPECT(index < levels.size())) return empty;
  return levels[index];
}

bool ChapterGraphGroupsDescriptor::load(const gleam::XmlAttributesReader& xml, const std::string& key) {
  if (!load_base(xml, key)) return false;
  for (int j = 0;; ++j) {
    const std::string group_key = key + "/group" + std::to_string(j);
    const std::string button_key = group_key + "/@level_button_id";
    if (!xml.exists(button_key)) break;
    Group& group = groups.emplace_back();
    group.button_descriptor.button_id = xml.value(button_key);
    std::vector<LevelActions>& levels = group.button_descriptor.group_descriptor.levels;
    for (int k = 0;; ++k) {
      LevelActions actions;
      if (!read_level_actions(actions, xml, group_key + "/level" + std::to_string(k))) break;
      levels.push_back(std::move(actions));
    }
    group.activation_groups = read_numbered_ints(xml, group_key + "/@group_for_activation_");
  }
  return true;
}

}  // namespace varok::game::core
