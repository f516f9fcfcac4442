#include "Core/ChapterDescriptor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core {

namespace {

// A level or a group named by its index in its chapter. An index the chapter does not have keeps
// its level closed; one past any chapter's size (or no integer) is a damaged document, refused.
constexpr Range<int> chapter_indices{0, 1000};

std::vector<int> read_numbered_indices(const gleam::XmlAttributesReader& xml, const std::string& prefix) {
  std::vector<int> values;
  for (unsigned k = 0;; ++k) {
    const std::string key = prefix + std::to_string(k);
    if (!xml.exists(key)) break;
    values.push_back(logic::attribute_signed_int(xml, key, 0, chapter_indices));
  }
  return values;
}

}  // namespace

StrDup level_id_of(int chapter, int level) { return StrDup(std::to_string(chapter) + ";" + std::to_string(level)); }

StrDup level_id_of(int chapter, int group, int level) {
  return StrDup(std::to_string(chapter) + ";" + std::to_string(group) + ";" + std::to_string(level));
}

StrDup group_id_of(int chapter, int group) { return StrDup(std::to_string(chapter) + "; " + std::to_string(group)); }

namespace {

// Exactly `count` decimal integers joined by ";", each after optional white space (group ids have
// a space after their ";"), with white space allowed at the end. The lenient number reading of
// other texts would take "", "abc" or "0;0;7" for level 0;0 and let a damaged id stand for it.
bool read_id_numbers(std::string_view id, int* numbers, size_t count) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t at = 0;
  for (size_t k = 0; k < count; ++k) {
    if (k > 0) {
      if (at >= id.size() || id[at] != ';') return false;
      ++at;
    }
    while (at < id.size() && space(id[at])) ++at;
    const bool negative = at < id.size() && id[at] == '-';
    if (at < id.size() && (id[at] == '-' || id[at] == '+')) ++at;
    if (at >= id.size() || !digit(id[at])) return false;
    // Beyond the range of int a number is clamped to it, as the integer reading of texts does.
    int64_t value = 0;
    for (; at < id.size() && digit(id[at]); ++at)
      value = std::min<int64_t>(value * 10 + (id[at] - '0'), int64_t{1} << 32);
    value = std::clamp<int64_t>(negative ? -value : value, std::numeric_limits<int>::min(),
                                std::numeric_limits<int>::max());
    numbers[k] = static_cast<int>(value);
  }
  while (at < id.size() && space(id[at])) ++at;
  return at == id.size();
}

bool read_level_id(std::string_view id, int* numbers, size_t count, const char* form, const char* expectation) {
  if (!read_id_numbers(id, numbers, count)) {
    std::fill_n(numbers, count, -1);
    expect_failed(("level id \"" + std::string(id) + "\" of the form " + form).c_str());
    return false;
  }
  if (std::all_of(numbers, numbers + count, [](int n) { return n >= 0; })) return true;
  expect_failed(expectation);
  return false;
}

}  // namespace

bool parse_level_id2(std::string_view id, int& chapter, int& level) {
  int v[2] = {0, 0};
  const bool ok = read_level_id(id, v, 2, "chapter;level", "v.x() >= 0 && v.y() >= 0");
  chapter = v[0];
  level = v[1];
  return ok;
}

bool parse_level_id3(std::string_view id, int& chapter, int& group, int& level) {
  int v[3] = {0, 0, 0};
  const bool ok = read_level_id(id, v, 3, "chapter;group;level", "v.x() >= 0 && v.y() >= 0 && v.z() >= 0");
  chapter = v[0];
  group = v[1];
  level = v[2];
  return ok;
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
    level.activation_levels = read_numbered_indices(xml, level_key + "/@level_for_activation_");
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
    group.activation_groups = read_numbered_indices(xml, group_key + "/@group_for_activation_");
  }
  return true;
}

}  // namespace varok::game::core
