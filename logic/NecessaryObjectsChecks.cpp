// Temporary: the markup checks of the keys, images and differences generators.
#include "logic/NecessaryObjectsDifferences.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/NecessaryObjectsKeys.h"

namespace varok::game::logic {
bool NecessaryObjectsKeys::check_marking(Game&, const Places&) { return true; }
bool NecessaryObjectsImages::check_marking(Game&, const Places&) { return true; }
bool NecessaryObjectsDifferences::check_marking(Game&, const Places&) { return true; }
}  // namespace varok::game::logic
