#include "logic/LevelMarking.h"

namespace varok::game::logic {

void LevelMarking::read_dyn_objs(Game& /*game*/, const std::string& /*document_path*/) {
  m_dyn_objs_document.clear();
}

void LevelMarking::drop_unknown_place_objects(Game& /*game*/) {}

}  // namespace varok::game::logic
