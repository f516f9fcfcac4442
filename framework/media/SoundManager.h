#pragma once
// Sound effects: sounds are loaded into 256 ids, and playing one makes a sound instance with its
// own volume, pan, pitch and play state. Volumes are linear factors 0..1; pans run from -10000
// (left) to 10000 (right); pitch is in semitones.
#include <string>

#include "framework/graphics/WindowHandle.h"

namespace Gleam {

class SoundInstance {
 public:
  SoundInstance() = default;
  SoundInstance(const SoundInstance&) = delete;
  SoundInstance& operator=(const SoundInstance&) = delete;
  virtual ~SoundInstance() = default;

  virtual void Release() = 0;
  virtual void SetBaseVolume(double volume) = 0;
  virtual void SetBasePan(int pan) = 0;
  virtual void AdjustPitch(double semitones) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual void SetPan(int pan) = 0;
  virtual bool Play(bool looping, bool releaseWhenDone) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsReleased() = 0;
  virtual double GetVolume() = 0;
};

class SoundManager {
 public:
  SoundManager() = default;
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;
  virtual ~SoundManager() = default;

  virtual bool IsInitialised() = 0;
  // The id that holds this file already, or a newly loaded one, or -1.
  virtual int LoadSound(const std::string& fileName) = 0;
  virtual bool LoadSound(int id, const std::string& fileName) = 0;
  virtual void ReleaseSound(int id) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual bool SetBaseVolume(int id, double volume) = 0;
  virtual bool SetBasePan(int id, int pan) = 0;
  // A new instance owned by the manager (callers Release it or play it once and forget it).
  virtual SoundInstance* GetSoundInstance(int id) = 0;
  virtual void ReleaseAllSounds() = 0;
  virtual void ReleaseAllInstances() = 0;
  virtual double GetMasterVolume() = 0;
  virtual void SetMasterVolume(double volume) = 0;
  // Keeps its slot in the table; it has no effect.
  virtual void Spare() = 0;
  virtual void SetCooperativeWindow(WindowHandle window, bool windowed) = 0;
  virtual void StopAllSounds() = 0;
  virtual int GetFreeSoundId() = 0;
  virtual int GetSoundCount() = 0;
};

}  // namespace Gleam
