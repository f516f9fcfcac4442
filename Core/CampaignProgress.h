#pragma once
// The three progress kinds, one per campaign kind: each keeps the states of the levels met and
// decides by its campaign's rule which levels are open.
#include <string>
#include <vector>

#include "Core/CampaignProgressBase.h"

namespace varok::game::core {

class CampaignGraph;
class CampaignGraphGroups;
class CampaignRandomLevel;

// Every level not complete whose activation levels are all complete, from the first chapter
// that has such a level.
class CampaignGraphProgress : public CampaignProgressBase {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignGraphProgress";
  CampaignGraphProgress() = default;
  CampaignGraphProgress(const CampaignGraphProgress&) = default;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void init(const CampaignBase& campaign) override;
  const ChapterDescriptor* chapter_curr() const override;
  std::vector<StrDup> open_levels() override;
  CampaignLevelInfo& level_info(StrDup level_id) override;
  bool is_campaign_kind() const override;

  // Null (reported) when the bound campaign is of another kind.
  const CampaignGraph* campaign_graph() const;
  // Whether every level of the list, in the id's chapter, is complete; a level number the
  // chapter does not have is never complete.
  bool level_activated(StrDup level_id, const std::vector<int>& activation);

 private:
  std::vector<std::vector<CampaignLevelInfo>> m_levels;
};

// The levels not complete of every open group (a group opens when the groups it names are
// complete) of the first chapter that has any.
class CampaignGraphGroupsProgress : public CampaignProgressBase {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignGraphGroupsProgress";
  CampaignGraphGroupsProgress() = default;
  CampaignGraphGroupsProgress(const CampaignGraphGroupsProgress&) = default;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void init(const CampaignBase& campaign) override;
  const ChapterDescriptor* chapter_curr() const override;
  std::vector<StrDup> open_levels() override;
  CampaignLevelInfo& level_info(StrDup level_id) override;
  bool is_campaign_kind() const override;

  const CampaignGraphGroups* campaign_graph_groups() const;
  // False (reported) for a group the campaign does not have; a group without levels is complete.
  bool group_complete(int chapter, int group);
  bool group_open(int chapter, int group);

 private:
  // The state if it was met; null otherwise (a level never met is not complete).
  const CampaignLevelInfo* known_level_info(size_t chapter, size_t group, size_t level) const;

  std::vector<std::vector<std::vector<CampaignLevelInfo>>> m_levels;
};

// One level at a time: drawn among the levels not complete of the current chapter and offered
// until it is complete.
class CampaignRandomLevelProgress : public CampaignProgressBase {
 public:
  static constexpr const char* type_name = "class varok::game::core::CampaignRandomLevelProgress";
  CampaignRandomLevelProgress() = default;
  CampaignRandomLevelProgress(const CampaignRandomLevelProgress&) = default;

  void write(io::OStream& out) const override;
  void read(io::IStream& in) override;
  void init(const CampaignBase& campaign) override;
  void on_level_action_done(StrDup level_id, int32_t action_index) override;
  const ChapterDescriptor* chapter_curr() const override;
  std::vector<StrDup> open_levels() override;
  CampaignLevelInfo& level_info(StrDup level_id) override;
  bool is_campaign_kind() const override;

  const CampaignRandomLevel* campaign_random_level() const;
  // -1 when every level is complete.
  int32_t chapter_curr_index() const;
  StrDup chosen_level() const { return m_chosen_level; }

 private:
  std::vector<std::vector<CampaignLevelInfo>> m_levels;
  StrDup m_chosen_level;
};

}  // namespace varok::game::core
