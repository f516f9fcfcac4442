#pragma once
// The program's music interface: songs under ids the caller chooses, played through our mixer
// (platform/Audio.h) in place of the music library the game was made for. Tracker modules play
// through libopenmpt; Ogg Vorbis (Tremor), MP3 (libmpg123) and WAV files are streams decoded while
// they play. Fades advance at every Update. Without an audio device nothing loads, and the program
// runs on silently.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/WindowHandle.h"
#include "framework/media/MusicInterface.h"

namespace platform {
class Mixer;
class Stream;
}  // namespace platform

namespace Gleam {

// One song.
struct BassMusicInfo {
  bool module = false;
  std::shared_ptr<platform::Stream> channel;
  double volume = 0.0;
  double volumeStep = 0.0;  // per update: positive fading in, negative fading out
  double volumeCeiling = 1.0;
  bool stopWhenFaded = false;
};

class BassMusicInterface : public MusicInterface {
 public:
  // `mixer` replaces the process's audio device (tests); without either nothing plays.
  explicit BassMusicInterface(WindowHandle window, platform::Mixer* mixer = nullptr);
  ~BassMusicInterface() override;

  bool LoadMusic(int id, const std::string& fileName) override;
  void PlayMusic(int id, int offset, bool noLoop) override;
  void StopMusic(int id) override;
  void PauseMusic(int id) override;
  void ResumeMusic(int id) override;
  void StopAllMusic() override;
  void UnloadMusic(int id) override;
  void UnloadAllMusic() override;
  void PauseAllMusic() override;
  void ResumeAllMusic() override;
  void FadeIn(int id, int offset, double speed, bool noLoop) override;
  void FadeOut(int id, bool stopWhenFaded, double speed) override;
  void FadeOutAll(bool stopWhenFaded, double speed) override;
  void SetSongVolume(int id, double volume) override;
  void SetSongVolumeCeiling(int id, double volume) override;
  bool IsPlaying(int id) override;
  void SetVolume(double newVolume) override;
  void SetAmplification(int id, double amplification) override;
  void Update() override;

  double GetVolume() const { return volume; }
  // The song's volume and step (0 when not loaded), for the fades' observers.
  double GetSongVolume(int id) const;
  bool IsLoaded(int id) const { return songs.count(id) != 0; }

  WindowHandle window;

 private:
  BassMusicInfo* Find(int id);
  void ApplyVolume(BassMusicInfo& song);
  // Positions and starts the channel: a module at an order, a stream at a byte offset.
  void Start(BassMusicInfo& song, int offset, bool noLoop, bool fromFade);
  void Free(int id);

  platform::Mixer* mixer = nullptr;
  std::map<int, BassMusicInfo> songs;
  double volume = 1.0;
};

}  // namespace Gleam
