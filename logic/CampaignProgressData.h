#pragma once
// What a running level reads of the current player's campaign progress.
namespace varok::game::logic {

class CampaignProgressData {
 public:
  virtual ~CampaignProgressData() = default;
  // 0 when none are left.
  virtual int fouls_left() const = 0;
};

}  // namespace varok::game::logic
