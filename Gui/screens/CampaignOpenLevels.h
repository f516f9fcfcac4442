#pragma once
// The campaign map's open levels, kept between frames. Working them out walks the whole campaign,
// and they change only with the campaign's state: the map notes each such change (it comes on
// top, a level is started or left, a level ends, the campaign moves on) and the next use reads
// them again.
#include <functional>
#include <utility>
#include <vector>

#include "src/varok/Strings.h"

namespace varok::game::gui {

class CampaignOpenLevels {
 public:
  using Reader = std::function<std::vector<StrDup>()>;
  explicit CampaignOpenLevels(Reader read) : m_read(std::move(read)) {}

  const std::vector<StrDup>& levels();
  void changed() { m_stale = true; }

 private:
  Reader m_read;
  std::vector<StrDup> m_levels;
  bool m_stale = true;
};

}  // namespace varok::game::gui
