#pragma once
// The program's application object while the game's own does not exist yet: the framework's
// shell with the game's identity, screen size and pacing. It shows an empty screen and ends when
// its window is closed.
#include <memory>
#include <string>

#include "framework/app/GleamAppBase.h"
#include "src/varok/gleam/Sound.h"

namespace varok::game {

// The product's name and version as data/properties.xml gives them (attributes ProdName and
// ProductVersion of its element "app"). False, with both left alone, when the file is missing or
// names neither.
bool ReadProductProperties(const std::string& path, std::string& productName, std::string& productVersion);

class ShellApp : public Gleam::GleamAppBase {
 public:
  ShellApp();

  void Init() override;
  // The framework's step never sleeps; the application sleeps out the wait it reports, as the
  // application layer will.
  bool PaceFrame(bool allowSleep) override;
  void UpdateOnce() override;

  // The title music, played from data/music/playlist.txt once the shell is up.
  varok::gleam::MusicPlayer& GetMusicPlayer() { return *musicPlayer; }

 private:
  std::unique_ptr<varok::gleam::MusicPlayer> musicPlayer = std::make_unique<varok::gleam::MusicPlayer>();
};

}  // namespace varok::game
