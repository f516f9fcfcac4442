#pragma once
// A campaign progress for levels run without a campaign: it keeps the fouls left and answers
// nothing else.
#include "logic/CampaignProgressData.h"

namespace varok::game::logic::test {

struct FoulsOnlyProgress : CampaignProgressData {
  int32_t fouls = 3;

  const ItemCounts& items(int /*location*/) const override { return none; }
  void add_item(int /*location*/, StrDup /*name*/) override {}
  bool remove_item(int /*location*/, StrDup /*name*/) override { return false; }
  int32_t counter(int /*location*/) const override { return 0; }
  void inc_counter(int /*location*/, int32_t /*n*/) override {}
  void dec_counter(int /*location*/, int32_t /*n*/) override {}
  int32_t num_fouls(int /*location*/) const override { return fouls; }
  void inc_fouls(int /*location*/, int32_t n) override { fouls += n; }
  void dec_fouls(int /*location*/, int32_t n) override { fouls -= n; }
  int32_t score(int /*location*/) const override { return 0; }
  void inc_score(int32_t /*amount*/, int /*event*/) override {}
  void dec_score(int32_t /*amount*/, int /*event*/) override {}

  ItemCounts none;
};

}  // namespace varok::game::logic::test
