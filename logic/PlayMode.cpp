/*
 * Converts play modes to and from their document texts through one table indexed by the enum
 * value, so the table must keep the enum's order. play_mode_none has no text and can't be parsed.
 */
#include "logic/PlayMode.h"

#include "src/varok/Error.h"

namespace varok::game::logic {

namespace {
const char* const play_mode_texts[] = {"by_title", "search_pairs", "search_differences", "by_image",
                                       "by_keys"};
}

PlayMode play_mode_from_str(const std::string& text) {
  for (int i = 4; i >= 0; --i) {
    if (text == play_mode_texts[i]) return static_cast<PlayMode>(i);
  }
  throw_runtime_error(SourcePlace{__FILE__, __LINE__, "varok::game::logic::play_mode_from_str"},
                      "Wrong play_mode: " + text);
}

const char* play_mode_to_str(PlayMode mode) {
  return mode >= 0 && mode <= 4 ? play_mode_texts[mode] : "";
}

}  // namespace varok::game::logic
