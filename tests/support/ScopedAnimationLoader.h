#pragma once
// The images cache's animation loader is one for the process: a test that stands in its own puts
// the real one back when it ends, or the suites after it in the same process load nothing.
#include "Core/ImagesCache.h"
#include "src/varok/gleam/a3d/AnimationIo.h"

namespace testing_support {

class ScopedAnimationLoader {
 public:
  explicit ScopedAnimationLoader(varok::game::lib::ImagesCache::AnimationLoader loader) {
    varok::game::lib::ImagesCache::set_animation_loader(loader);
  }
  ~ScopedAnimationLoader() { varok::game::lib::ImagesCache::set_animation_loader(&varok::gleam::a3d::load_animation); }
  ScopedAnimationLoader(const ScopedAnimationLoader&) = delete;
  ScopedAnimationLoader& operator=(const ScopedAnimationLoader&) = delete;
};

}  // namespace testing_support
