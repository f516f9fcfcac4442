#pragma once
// A campaign progress without a campaign, for the screens that read and charge scores and
// diary records: one level's record serves every level id.
#include <vector>

#include "Core/CampaignProgressBase.h"

namespace varok::game::gui::test {

class TestCampaignProgress : public core::CampaignProgressBase {
 public:
  const core::ChapterDescriptor* chapter_curr() const override { return nullptr; }
  std::vector<StrDup> open_levels() override { return {}; }
  core::CampaignLevelInfo& level_info(StrDup /*level_id*/) override { return info; }
  bool is_campaign_kind() const override { return true; }
  core::CampaignLevelInfo info;
};

}  // namespace varok::game::gui::test
