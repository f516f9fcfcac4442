/*
 * Fills the two numbers of a compound-object task into its skin text. The element leads to its
 * object in the level; that object's current state gives the parts installed, while the total
 * comes from the presentation data held by the game, so the two counts have different sources.
 * Both go into one placeholder map, which is then substituted into the text. Failed lookups are
 * reported and give 0 or an empty text.
 */
#include "Gui/play/CompoundElementText.h"

#include <algorithm>

#include "logic/Game.h"
#include "logic/MaterialObj.h"
#include "logic/PresentationData.h"
#include "logic/TaskElement.h"
#include "logic/TaskListTitles.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

void set_placeholder_number(PlaceholderMap& map, const std::u16string& name, int number) {
  map[name] = to_wide(std::to_string(number));
}

void set_placeholder_number(PlaceholderMap& map, const char16_t* name, int number) {
  set_placeholder_number(map, std::u16string(name), number);
}

int compound_parts_installed(const logic::MaterialObj& obj) {
  const std::vector<bool>& parts = obj.presentation_curr_stats().compound_parts_stats;
  return static_cast<int>(std::count(parts.begin(), parts.end(), true));
}

int compound_parts_total(logic::MaterialObj& obj) {
  logic::Game* game = obj.game();
  const StrDup name = obj.presentation_curr_name();
  // The game pointer is tested first, and the data is fetched below only once the name is known to
  // exist.
  if (!game || !game->objs_data_manager().presentation_exists(name)) {
    expect_failed("obj.game()->objs_data_manager().presentation_exists(obj.presentation_curr_name())");
    return 0;
  }
  const logic::PresentationDataPtr data = game->objs_data_manager().presentation(name);
  if (data->out_type != logic::presentation_data::out_compound) {
    expect_failed("presentation_data->out_type == presentation_data::out_compound");
    return 0;
  }
  return static_cast<int>(data->compound_out_data.parts.size());
}

std::u16string compound_element_text(logic::Game& game, const logic::TaskElementCompoundComplete& element) {
  const std::shared_ptr<logic::MaterialObj> obj = logic::compound_obj_of_element(game, element);
  if (!obj) {
    expect_failed(("Не найден объект для TaskElementCompoundComplete с presentation_data_id = " +
                   element.presentation_data_id.str())
                      .c_str());
    return {};
  }
  PlaceholderMap values;
  // The keys include their percent signs; with 2 of 5 parts set, the map holds 2 and 5 as text.
  set_placeholder_number(values, u"%parts_installed%", compound_parts_installed(*obj));
  set_placeholder_number(values, u"%parts_total%", compound_parts_total(*obj));
  std::u16string text = gleam::skin_access().text("menu/game/interface/tasks_list/TaskElementCompoundComplete/" +
                                                   element.presentation_data_id.str());
  gleam::Skin::substitute(values, text);
  return text;
}

}  // namespace varok::game::gui
