#pragma once
// The sound manager of the program. Without an audio device it still exists: loads report
// success without a sound, instances are silent and Play answers false.
#include <array>
#include <memory>
#include <string>

#include "framework/media/SoundManager.h"

namespace Gleam {

class DSoundManager;

class DSoundInstance : public SoundInstance {
 public:
  explicit DSoundInstance(DSoundManager* owner);
  ~DSoundInstance() override;

  void Release() override;
  void SetBaseVolume(double volume) override;
  void SetBasePan(int pan) override;
  void AdjustPitch(double semitones) override;
  void SetVolume(double volume) override;
  void SetPan(int pan) override;
  bool Play(bool looping, bool releaseWhenDone) override;
  void Stop() override;
  bool IsPlaying() override;
  bool IsReleased() override;
  double GetVolume() override { return volume; }

  DSoundManager* manager;
  bool releaseWhenDone = false;
  bool hasPlayed = false;
  bool released = false;
  int basePan = 0;
  double baseVolume = 1.0;
  int pan = 0;
  double volume = 1.0;
  int defaultFrequency = 44100;
};

class DSoundManager : public SoundManager {
 public:
  static constexpr int kSoundIds = 256;
  static constexpr int kInstanceSlots = 32;

  // The shell passes its main window; the flag is not used.
  DSoundManager(WindowHandle window, bool flag);
  ~DSoundManager() override;

  bool IsInitialised() override;
  int LoadSound(const std::string& fileName) override;
  bool LoadSound(int id, const std::string& fileName) override;
  void ReleaseSound(int id) override;
  void SetVolume(double newVolume) override;
  bool SetBaseVolume(int id, double newVolume) override;
  bool SetBasePan(int id, int newPan) override;
  SoundInstance* GetSoundInstance(int id) override;
  void ReleaseAllSounds() override;
  void ReleaseAllInstances() override;
  double GetMasterVolume() override;
  void SetMasterVolume(double newVolume) override;
  void Spare() override {}
  void SetCooperativeWindow(WindowHandle window, bool windowed) override;
  void StopAllSounds() override;
  int GetFreeSoundId() override;
  int GetSoundCount() override;

  // The overall effect volume that every instance is scaled by.
  double GetVolume() const { return volume; }

  std::string cacheFolder;

 private:
  int FindFreeInstanceSlot();
  void ReleaseFinishedInstances();

  std::array<bool, kSoundIds> hasSound{};
  std::array<std::string, kSoundIds> fileNames;
  std::array<double, kSoundIds> baseVolumes;
  std::array<int, kSoundIds> basePans{};
  std::array<std::unique_ptr<DSoundInstance>, kInstanceSlots> instances;
  double volume = 1.0;
  double masterVolume = 1.0;
  uint32_t lastSweep = 0;
};

}  // namespace Gleam
