#pragma once
// One play-parameter variant of a level: so far its play mode, which decides whether the
// document's element counts as a variant. The rest of the variant (generators, bonuses,
// limits) comes with the play rules.
#include <cstdint>
#include <string>

namespace varok::gleam {
class XmlAttributesReader;
}

namespace varok::game::logic {

enum PlayMode : int32_t {
  by_title = 0,
  search_pairs = 1,
  search_differences = 2,
  by_image = 3,
  by_keys = 4,
};

// Exact, case-sensitive; an unknown text is a hard error "Wrong play_mode: " + text.
PlayMode play_mode_from_str(const std::string& text);
const char* play_mode_to_str(PlayMode mode);

class PlayParams {
 public:
  // False, changing nothing, when the element has no "/@play_mode".
  bool load_xml(const gleam::XmlAttributesReader& reader, const std::string& path);

  PlayMode play_mode() const { return m_play_mode; }

 private:
  PlayMode m_play_mode = by_title;
};

}  // namespace varok::game::logic
