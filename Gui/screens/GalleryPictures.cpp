/*
 * Picks gallery pictures by walking the done actions in their given order and counting those that
 * pass every filter, and decides from a level's document whether its room fills the screen. The
 * screen-size test comes in as a function, so the walk itself opens no level documents.
 */
#include "Gui/screens/GalleryPictures.h"

#include "Core/Campaign.h"
#include "Core/LevelActions.h"
#include "Core/LevelStateIo.h"
#include "logic/LevelMarking.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {

namespace {
// Null, after a report, when the action's data is of another kind; both callers check for it.
const core::LevelActionData_Game* game_data(const core::LevelActionDescriptor& action) {
  const auto* game = dynamic_cast<const core::LevelActionData_Game*>(action.data.get());
  if (game == nullptr) expect_failed("dynamic_cast<const LevelActionData_Game*>(level_action.data.get())");
  return game;
}
}  // namespace

core::LevelActionID gallery_picture(const core::CampaignBase& campaign, const std::vector<core::LevelActionID>& done,
                                    int chapter, int n, const ScreenSizedLevel& screen_sized) {
  if (n < 0) return {};
  int found = 0;
  for (const core::LevelActionID& id : done) {
    // The cheap chapter test comes first; the screen-size test, which may have to read a document,
    // comes last.
    if (chapter >= 0 && campaign.chapter_of_level(id.level_id) != chapter) continue;
    const core::LevelActions& actions = campaign.level_actions(id.level_id);
    if (id.action_index >= actions.size()) {
      expect_failed("level_action_index < campaign().level(level_id).actions.size()");
      continue;
    }
    const core::LevelActionDescriptor& action = actions[id.action_index];
    if (action.type != core::level_action_game) continue;
    const core::LevelActionData_Game* game = game_data(action);
    if (game == nullptr || !screen_sized(game->fname)) continue;
    // found counts only the actions that passed all the tests: if the done actions 1, 4 and 5
    // pass, n = 1 returns action 4.
    if (found++ == n) return id;
  }
  return {};
}

std::string gallery_level_name(const core::CampaignBase& campaign, const core::LevelActionID& id) {
  if (id.level_id.empty()) return {};
  const core::LevelActions& actions = campaign.level_actions(id.level_id);
  if (id.action_index >= actions.size()) return {};
  const core::LevelActionData_Game* game = game_data(actions[id.action_index]);
  return game == nullptr ? std::string() : game->fname;
}

bool level_document_fills_screen(const std::string& document_path) {
  const logic::Vector2I screen{gleam::config_keys::screen_lx.value(),
                               gleam::config_keys::screen_ly.value()};
  const logic::Vector2I window = logic::LevelMarking::level_window_size(document_path);
  // One window of exactly the screen's size settles it without loading the document again.
  if (window.x == screen.x && window.y == screen.y) return true;
  if (window.x == 0 && window.y == 0) return false;  // unreadable, reported
  // Side-by-side windows (the differences search) each show part of one plane: the room is the
  // plane, and its picture the screen when the plane is the screen's size.
  gleam::XmlAttributesReader reader;
  if (!reader.load(document_path) || !reader.exists("window1/@dimensions") || !reader.exists("plane0/@dimensions"))
    return false;
  // Two windows of 512 x 768 on a plane of 1024 x 768 pass for a 1024 x 768 screen, though neither
  // window does alone.
  const logic::Vector2I plane = logic::string_to_vector2i(reader.value("plane0/@dimensions"), true);
  return plane.x == screen.x && plane.y == screen.y;
}

bool level_fills_screen(const std::string& level_name) {
  return level_document_fills_screen(LevelInfo::from_name(level_name).level_dir + ".xml");
}

}  // namespace varok::game::gui
