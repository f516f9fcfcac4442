#pragma once
// The three progress kinds, one per campaign kind: each keeps the states of the levels met and
// decides by its campaign's rule which levels are open.
#include <string>
#include <vector>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"

namespace varok::game::core {

using ChapterLevelInfos = std::vector<std::vector<CampaignLevelInfo>>;

// What every kind keeps alike: its level states (by chapter, and group), written after the base
// body and its own version byte, emptied by init.
template <class Levels, CampaignType Kind>
class CampaignProgressKind : public CampaignProgressBase {
 public:
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void init(const CampaignBase& campaign) override;
  bool is_campaign_kind() const override { return m_campaign && m_campaign->kind() == Kind; }

 protected:
  CampaignProgressKind() = default;
  CampaignProgressKind(const CampaignProgressKind&) = default;

  Levels m_levels;
};

extern template class CampaignProgressKind<ChapterLevelInfos, campaign_type_graph>;
extern template class CampaignProgressKind<std::vector<ChapterLevelInfos>, campaign_type_graph_groups>;
extern template class CampaignProgressKind<ChapterLevelInfos, campaign_type_random_level>;

// Every level not complete whose activation levels are all complete, from the first chapter
// that has such a level.
class CampaignGraphProgress : public CampaignProgressKind<ChapterLevelInfos, campaign_type_graph> {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignGraphProgress";
  CampaignGraphProgress() = default;
  CampaignGraphProgress(const CampaignGraphProgress&) = default;

  const ChapterDescriptor* chapter_curr() const override;
  std::vector<StrDup> open_levels() override;
  CampaignLevelInfo& level_info(StrDup level_id) override;

  // Null (reported) when the bound campaign is of another kind.
  const CampaignGraph* campaign_graph() const;
  // Whether every level of the list, in the id's chapter, is complete; a level number the
  // chapter does not have is never complete.
  bool level_activated(StrDup level_id, const std::vector<int>& activation);
};

// The levels not complete of every open group (a group opens when the groups it names are
// complete) of the first chapter that has any.
class CampaignGraphGroupsProgress
    : public CampaignProgressKind<std::vector<ChapterLevelInfos>, campaign_type_graph_groups> {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignGraphGroupsProgress";
  CampaignGraphGroupsProgress() = default;
  CampaignGraphGroupsProgress(const CampaignGraphGroupsProgress&) = default;

  const ChapterDescriptor* chapter_curr() const override;
  std::vector<StrDup> open_levels() override;
  CampaignLevelInfo& level_info(StrDup level_id) override;

  const CampaignGraphGroups* campaign_graph_groups() const;
  // False (reported) for a group the campaign does not have; a group without levels is complete.
  bool group_complete(int chapter, int group);
  bool group_open(int chapter, int group);

 private:
  // The group of the campaign; null (reported) for one it does not have.
  const ChapterGraphGroupsDescriptor::Group* group_of(int chapter, int group) const;
  // The state if it was met; null otherwise (a level never met is not complete).
  const CampaignLevelInfo* known_level_info(size_t chapter, size_t group, size_t level) const;
};

// One level at a time: drawn among the levels not complete of the current chapter and offered
// until it is complete.
class CampaignRandomLevelProgress : public CampaignProgressKind<ChapterLevelInfos, campaign_type_random_level> {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignRandomLevelProgress";
  CampaignRandomLevelProgress() = default;
  CampaignRandomLevelProgress(const CampaignRandomLevelProgress&) = default;

  // The chosen level follows the level states.
  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void on_level_action_done(StrDup level_id, int32_t action_index) override;
  const ChapterDescriptor* chapter_curr() const override;
  std::vector<StrDup> open_levels() override;
  CampaignLevelInfo& level_info(StrDup level_id) override;

  const CampaignRandomLevel* campaign_random_level() const;
  // -1 when every level is complete.
  int32_t chapter_curr_index() const;
  StrDup chosen_level() const { return m_chosen_level; }

 private:
  // Whether the chosen level is a level of the bound campaign that is not complete.
  bool chosen_level_playable() const;

  StrDup m_chosen_level;
};

}  // namespace varok::game::core
