#pragma once
// One chapter of the campaign document in memory: its pictures, its automatic start level and
// its levels (or groups of levels) with their button ids, actions and opening conditions. Also
// the text form of level and group ids.
#include <string>
#include <vector>

#include "Core/LevelActions.h"
#include "src/varok/Strings.h"

namespace varok::game::core {

// "chapter;level" and "chapter;group;level": decimal numbers without spaces.
StrDup level_id_of(int chapter, int level);
StrDup level_id_of(int chapter, int group, int level);
// "chapter; group", with the space.
StrDup group_id_of(int chapter, int group);

// The numbers of an id; false when the id is not exactly that many numbers joined by ";" or a
// number is negative (reported as a failed expectation; a malformed id gives -1 for each number).
// White space is allowed before a number and at the end.
bool parse_level_id2(std::string_view id, int& chapter, int& level);
bool parse_level_id3(std::string_view id, int& chapter, int& group, int& level);

class ChapterDescriptor {
 public:
  explicit ChapterDescriptor(int index) : m_index(index) {}
  virtual ~ChapterDescriptor() = default;

  virtual StrDup start_level_auto() const { return m_start_level_auto; }
  // False when the chapter has no background: the campaign's chapters end before it.
  virtual bool load(const gleam::XmlAttributesReader& xml, const std::string& key);

  int index() const { return m_index; }
  const std::string& background() const { return m_background; }
  const std::string& animation_path() const { return m_animation_path; }

 protected:
  ChapterDescriptor(const ChapterDescriptor&) = default;
  ChapterDescriptor& operator=(const ChapterDescriptor&) = default;
  // The background, the animation and the start level.
  bool load_base(const gleam::XmlAttributesReader& xml, const std::string& key);

 private:
  int m_index = 0;
  std::string m_background;
  std::string m_animation_path;
  StrDup m_start_level_auto;
};

class ChapterDescriptorArray : public ChapterDescriptor {
 public:
  struct Level {
    std::string button_id;
    LevelActions actions;
  };
  using ChapterDescriptor::ChapterDescriptor;
  ChapterDescriptorArray(const ChapterDescriptorArray&) = default;
  ChapterDescriptorArray& operator=(const ChapterDescriptorArray&) = default;

  bool load(const gleam::XmlAttributesReader& xml, const std::string& key) override;

  std::vector<Level> levels;
};

class ChapterGraphDescriptor : public ChapterDescriptor {
 public:
  struct Level {
    std::string button_id;
    LevelActions actions;
    std::vector<int> activation_levels;
  };
  using ChapterDescriptor::ChapterDescriptor;
  ChapterGraphDescriptor(const ChapterGraphDescriptor&) = default;
  ChapterGraphDescriptor& operator=(const ChapterGraphDescriptor&) = default;

  bool load(const gleam::XmlAttributesReader& xml, const std::string& key) override;
  size_t levels_num() const { return levels.size(); }
  // The level at the position; the shared empty level when there is none.
  const Level& level(size_t index) const;

  std::vector<Level> levels;
};

class ChapterGraphGroupsDescriptor : public ChapterDescriptor {
 public:
  struct GroupDescriptor {
    std::vector<LevelActions> levels;
  };
  struct ButtonDescriptor {
    std::string button_id;
    GroupDescriptor group_descriptor;
  };
  struct Group {
    ButtonDescriptor button_descriptor;
    std::vector<int> activation_groups;
  };
  using ChapterDescriptor::ChapterDescriptor;
  ChapterGraphGroupsDescriptor(const ChapterGraphGroupsDescriptor&) = default;
  ChapterGraphGroupsDescriptor& operator=(const ChapterGraphGroupsDescriptor&) = default;

  bool load(const gleam::XmlAttributesReader& xml, const std::string& key) override;

  std::vector<Group> groups;
};

}  // namespace varok::game::core
