/*
 * Joins the level's places with the object generators that its play-parameter variants hold:
 * creating a new game's objects, asking whether the markup suffices, and letting the generators
 * set score groups. Only the score groups are set on the level's own places; the other two tasks
 * hand over copies.
 */
#include "logic/LevelMarking.h"

#include "logic/Game.h"
#include "logic/Report.h"
#include "logic/TaskList.h"
#include "logic/XmlValues.h"
#include "src/varok/gleam/XmlNode.h"

namespace varok::game::logic {

// Uses the variant the game has chosen, not the whole list. Without a generator the result comes
// back empty, after a report.
NecessaryObjectsResult LevelMarking::generate_necessary_objs(Game& game) {
  NecessaryObjectsResult result;
  const PlayParams& params = game.play_params();
  const std::shared_ptr<NecessaryObjects>& generator = params.necessary_objects();
  if (!generator) {
    report("play_params.necessary_objects()");
    return result;
  }
  // A place that a dynamic object's state shows belongs to that object; it gets nothing here.
  Places free_of_dyn_objs;
  for (const Place& place : m_places) {
    if (!place_in_dyn_obj(place.id())) free_of_dyn_objs.push_back(place);
  }
  generator->generate_objs(result, game, std::move(free_of_dyn_objs), params.random_filling_percentage(),
                           params.not_everpresent_objects_percentage());
  if (result.task_list) {
    const NecessaryAction& action = params.necessary_action();
    result.task_list->set_necessary_action(action.title_key, action.dyn_obj_id);
  }
  return result;
}

bool LevelMarking::check_marking(Game& game) {
  const Places places = m_places;
  bool all = true;
  for (const PlayParams& params : m_play_params) {
    const std::shared_ptr<NecessaryObjects>& generator = params.necessary_objects();
    // There is no early exit, so each generator is asked even after one has failed. A variant
    // without a generator does not count as a failure.
    if (generator && !generator->check_marking(game, places)) all = false;
  }
  return all;
}

void LevelMarking::read_score_groups(Game& game, const std::string& document_path) {
  if (m_play_params.empty()) return;
  gleam::xml::XmlNodeReader document;
  document.load(document_path);
  const gleam::xml::NodeList& nodes = document.nodes();
  // The generators address the document from its root element, as the play parameters do.
  const std::string root = nodes.empty() || !nodes.front() ? std::string("level") : nodes.front()->name;
  auto read = [&](const PlayParams& params, const std::string& path) {
    if (params.necessary_objects()) {
      with_document_file(document_path, [&] {
        params.necessary_objects()->read_score_groups(game.objs_data_manager(), nodes, path, m_places);
      });
    }
  };
  // The first variant reads the unnumbered element and afterwards play_params0 as well; variant 1
  // reads only play_params1, and so on.
  read(m_play_params.front(), root + "/play_params/necessary_objects");
  for (size_t i = 0; i < m_play_params.size(); ++i) {
    read(m_play_params[i], root + "/play_params" + std::to_string(i) + "/necessary_objects");
  }
}

}  // namespace varok::game::logic
