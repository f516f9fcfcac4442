#pragma once
// The campaign: the game's fixed course of chapters, levels and level actions, the fouls a
// player starts with and the ranges of score prizes, read once from the campaign document.
// Three kinds differ in how their levels are grouped and opened.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ChapterDescriptor.h"
#include "logic/XmlValues.h"

namespace varok::game::core {

enum CampaignType : int32_t {
  campaign_type_empty = 0,
  campaign_type_graph = 1,
  campaign_type_random_level = 2,
  campaign_type_graph_groups = 3,
};

// The name's kind; any other text is logged and gives campaign_type_empty.
CampaignType campaign_type_from_string(const std::string& text);

// "levels/@dir" of the application configuration (default "data/logic/levels").
std::string levels_folder();
// The campaign document, loaded on the first call and kept while the calls name the same file
// (a program started from another folder reads its own); throws std::runtime_error "Cannot open
// campaign file" when it is missing or damaged (and tries again on the next call).
const gleam::XmlAttributesReader& campaign_xml();
// Lets the next campaign_xml read the document again (tests that change it).
void forget_campaign_xml();

namespace campaign {

class CampaignButtonsInterface {
 public:
  virtual ~CampaignButtonsInterface() = default;
  // The id of the map button that stands for the level; "" for an unknown level.
  virtual std::string button_id(StrDup level_id) const = 0;
};

class CampaignLevelsGroupInterface {
 public:
  virtual ~CampaignLevelsGroupInterface() = default;
  // The empty id for an unknown level.
  virtual StrDup group_of_level(StrDup level_id) const = 0;
  virtual std::vector<StrDup> group_levels(StrDup group_id) const = 0;
};

}  // namespace campaign

class CampaignProgressBase;

class CampaignBase {
 public:
  virtual ~CampaignBase();
  CampaignBase(const CampaignBase&) = delete;
  CampaignBase& operator=(const CampaignBase&) = delete;

  // A new, empty progress of the campaign's kind.
  virtual std::unique_ptr<CampaignProgressBase> create_progress() const = 0;

  // Every level, chapter by chapter in document order.
  virtual std::vector<StrDup> all_levels() const = 0;
  // An id outside the campaign gives the shared empty list.
  virtual const LevelActions& level_actions(StrDup level_id) const = 0;
  // -1 for an id outside the campaign.
  virtual int chapter_of_level(StrDup level_id) const = 0;

  CampaignType kind() const { return m_kind; }
  uint32_t fouls_for_level() const { return m_fouls_for_level; }
  // (minimum, maximum) pairs in document order.
  const std::vector<logic::Vector2I>& score_groups() const { return m_score_groups; }

 protected:
  CampaignBase(CampaignType kind, const gleam::XmlAttributesReader& xml);

 private:
  CampaignType m_kind;
  uint32_t m_fouls_for_level = 0;
  std::vector<logic::Vector2I> m_score_groups;
};

// The kinds whose chapters hold plain lists of levels, each level with a button of its own.
template <class Chapter>
class CampaignOfLevels : public CampaignBase, public campaign::CampaignButtonsInterface {
 public:
  std::vector<StrDup> all_levels() const override;
  const LevelActions& level_actions(StrDup level_id) const override;
  int chapter_of_level(StrDup level_id) const override;
  std::string button_id(StrDup level_id) const override;

  const std::vector<Chapter>& chapters() const { return m_chapters; }
  // The level's record; the shared empty record for an id outside the campaign.
  const typename Chapter::Level& level(StrDup level_id) const;

 protected:
  // `outside` is the expectation reported for an id outside the lists.
  CampaignOfLevels(CampaignType kind, const gleam::XmlAttributesReader& xml, const char* outside);

 private:
  std::vector<Chapter> m_chapters;
  const char* m_outside;
};

extern template class CampaignOfLevels<ChapterGraphDescriptor>;
extern template class CampaignOfLevels<ChapterDescriptorArray>;

class CampaignGraph : public CampaignOfLevels<ChapterGraphDescriptor> {
 public:
  CampaignGraph();
  explicit CampaignGraph(const gleam::XmlAttributesReader& xml);

  std::unique_ptr<CampaignProgressBase> create_progress() const override;
};

class CampaignRandomLevel : public CampaignOfLevels<ChapterDescriptorArray> {
 public:
  CampaignRandomLevel();
  explicit CampaignRandomLevel(const gleam::XmlAttributesReader& xml);

  std::unique_ptr<CampaignProgressBase> create_progress() const override;
};

class CampaignGraphGroups : public CampaignBase,
                            public campaign::CampaignButtonsInterface,
                            public campaign::CampaignLevelsGroupInterface {
 public:
  CampaignGraphGroups();
  explicit CampaignGraphGroups(const gleam::XmlAttributesReader& xml);

  std::unique_ptr<CampaignProgressBase> create_progress() const override;
  std::vector<StrDup> all_levels() const override;
  const LevelActions& level_actions(StrDup level_id) const override;
  int chapter_of_level(StrDup level_id) const override;
  std::string button_id(StrDup level_id) const override;
  StrDup group_of_level(StrDup level_id) const override;
  std::vector<StrDup> group_levels(StrDup group_id) const override;

  const std::vector<ChapterGraphGroupsDescriptor>& chapters() const { return m_chapters; }

 private:
  // The group of the id's chapter and group numbers; null outside the campaign.
  const ChapterGraphGroupsDescriptor::Group* group_at(int chapter, int group) const;

  std::vector<ChapterGraphGroupsDescriptor> m_chapters;
};

// A campaign of the kind over the document; null for campaign_type_empty.
std::unique_ptr<CampaignBase> make_campaign(CampaignType kind, const gleam::XmlAttributesReader& xml);

// One line per level: its id, its button and its action types ("0;1 pier_button: dialog game").
std::vector<std::string> campaign_outline(const CampaignBase& campaign);

}  // namespace varok::game::core
