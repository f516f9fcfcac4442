/*
 * Rereads the list on the first use after a change; without a reader it is empty.
 */
#include "Gui/screens/CampaignOpenLevels.h"

namespace varok::game::gui {

const std::vector<StrDup>& CampaignOpenLevels::levels() {
  if (m_stale) {
    m_levels = m_read ? m_read() : std::vector<StrDup>();
    m_stale = false;
  }
  return m_levels;
}

}  // namespace varok::game::gui
