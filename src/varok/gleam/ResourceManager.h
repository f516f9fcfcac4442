#pragma once
// The application's resource manager: it prefers the language copy of each resource file, and
// loads a group one resource per call so that a loading screen can show progress
// (start_loading, then load_next until it answers false).
#include <string>

#include "framework/media/ResourceManager.h"

namespace varok::gleam {

class ResourceManager : public Gleam::ResourceManager {
 public:
  explicit ResourceManager(Gleam::ResourceHost* application);

  // A record whose language copy exists takes the copy's path for good, then loads as the
  // framework loads it.
  bool LoadImageResource(ImageRes& record) override;
  bool LoadFontResource(FontRes& record) override;
  bool LoadSoundResource(SoundRes& record) override;

  // Begins loading the group (one more hold on it) and answers how many resources it has.
  unsigned start_loading(const std::string& group);
  // Loads the next resource: true when one was loaded; false when the group is done, which
  // marks it loaded. A failed load is a runtime error "Can't load resources" with the reason.
  // Whole-group loads and manifest reads between two steps, on any thread, leave the steps' place.
  bool load_next();
  unsigned loaded_count() const { return m_loaded_count; }
  unsigned total_count() const { return m_total_count; }

 private:
  void prefer_local_copy(BaseRes& record);

  unsigned m_total_count = 0;
  unsigned m_loaded_count = 0;
};

}  // namespace varok::gleam
