#pragma once
// Music: songs loaded under ids that the caller chooses, played, paused, faded and given volumes.
// Every operation of this base does nothing; an operation on an id that is not loaded does
// nothing either. Fades advance at every Update (once per fixed update).
#include <string>

namespace Gleam {

class MusicInterface {
 public:
  MusicInterface() = default;
  MusicInterface(const MusicInterface&) = delete;
  MusicInterface& operator=(const MusicInterface&) = delete;
  virtual ~MusicInterface() = default;

  virtual bool LoadMusic(int /*id*/, const std::string& /*fileName*/) { return false; }
  virtual void PlayMusic(int /*id*/, int /*offset*/, bool /*noLoop*/) {}
  virtual void StopMusic(int /*id*/) {}
  virtual void PauseMusic(int /*id*/) {}
  virtual void ResumeMusic(int /*id*/) {}
  virtual void StopAllMusic() {}
  virtual void UnloadMusic(int /*id*/) {}
  virtual void UnloadAllMusic() {}
  virtual void PauseAllMusic() {}
  virtual void ResumeAllMusic() {}
  virtual void FadeIn(int /*id*/, int /*offset*/, double /*speed*/, bool /*noLoop*/) {}
  virtual void FadeOut(int /*id*/, bool /*stopWhenFaded*/, double /*speed*/) {}
  virtual void FadeOutAll(bool /*stopWhenFaded*/, double /*speed*/) {}
  virtual void SetSongVolume(int /*id*/, double /*volume*/) {}
  virtual void SetSongVolumeCeiling(int /*id*/, double /*volume*/) {}
  virtual bool IsPlaying(int /*id*/) { return false; }
  virtual void SetVolume(double /*volume*/) {}
  virtual void SetAmplification(int /*id*/, double /*amplification*/) {}
  virtual void Update() {}
};

}  // namespace Gleam
