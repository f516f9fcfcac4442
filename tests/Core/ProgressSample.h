#pragma once
// The sample progress of each kind that progress_bytes.py writes with struct: over the kind's
// campaign fixture, two keys and a coin carried, counter 5, one foul spent, a coin of 30 paid in,
// a second and a half played, the first action of the first level done, two diary records, and
// for the random kind the level drawn with seed 1.
#include <memory>
#include <string>

#include "Core/Campaign.h"
#include "Core/CampaignProgress.h"
#include "platform/Random.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::core::test {

struct ProgressSample {
  // "graph", "groups" or "random", over tests/data/campaign/<file>.
  ProgressSample(const std::string& kind, const std::string& fixtures_folder) {
    const std::string file = kind == "graph" ? "graph.xml" : kind == "groups" ? "groups.xml" : "random.xml";
    xml.load(fixtures_folder + "/" + file);
    campaign = make_campaign(campaign_type_from_string(xml.value("campaign/@type")), xml);
    progress = campaign->create_progress();
    progress->init(*campaign);
    const StrDup level(kind == "groups" ? "0;0;0" : "0;0");
    progress->start_level(level);
    progress->add_item(logic::location_level, StrDup("key"));
    progress->add_item(logic::location_level, StrDup("coin"));
    progress->add_item(logic::location_level, StrDup("key"));
    progress->inc_counter(logic::location_level, 5);
    // A foul spent as play spends one: only while one is left.
    if (progress->num_fouls(logic::location_level) > 0) progress->dec_fouls(logic::location_level, 1);
    progress->inc_score(30, logic::score_coin);
    progress->add_play_time(1.5f);
    progress->on_level_action_done(level, 0);
    progress->add_diary_record({"diary_en.xml", 2});
    progress->add_diary_record({"d.xml", 0});
    if (kind == "random") {
      platform::srand(1);
      progress->open_levels();
    }
  }

  gleam::XmlAttributesReader xml;
  std::unique_ptr<CampaignBase> campaign;
  std::unique_ptr<CampaignProgressBase> progress;
};

}  // namespace varok::game::core::test
