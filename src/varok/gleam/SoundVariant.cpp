#include "src/varok/gleam/SoundVariant.h"

#include "platform/Random.h"
#include "src/varok/Folder.h"
#include "src/varok/gleam/Sound.h"

namespace varok {

void play_random_sound_variant(const std::string& base) {
  // The placeholder flag stays off: the data folder is read only, and a missing variant is
  // silence rather than a file written beside the game.
  play_random_sound_variant(base, [](const std::string& name) { gleam::play_sound(name, false, false); });
}

void play_random_sound_variant(const std::string& base, const std::function<void(const std::string&)>& play) {
  int count = 0;
  while (exists_with_any_extension(base + "_" + std::to_string(count))) ++count;
  if (count > 0) {
    play(base + "_" + std::to_string(platform::rand() % count));
    return;
  }
  play(base + "_0");
  if (exists_with_any_extension(base)) play(base);
}

}  // namespace varok
