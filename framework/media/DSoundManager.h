#pragma once
// The sound manager of the program, over our mixer (platform/Audio.h). Without an audio device it
// still exists: loads report success without a sound, instances are silent and Play answers false.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "framework/media/SoundFile.h"
#include "framework/media/SoundManager.h"

namespace platform {
class Mixer;
class Voice;
}  // namespace platform

namespace Gleam {

class DSoundManager;

class DSoundInstance : public SoundInstance {
 public:
  // Plays `buffer` (null: a silent instance) on the manager's mixer.
  explicit DSoundInstance(DSoundManager* owner, SoundDataPtr buffer = nullptr);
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

  void ApplyVolume();
  void ApplyPan();
  // The voice's rate in samples per second, 0 without a buffer.
  int GetFrequency() const;

  DSoundManager* manager;
  SoundDataPtr source;
  std::shared_ptr<platform::Voice> duplicate;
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
  // The byte the cache's sample data is XORed with.
  static constexpr uint8_t kCacheScramble = 0x5A;

  // The shell passes its main window; without one (kNoWindow) there is no device. The flag is
  // not used. `mixer` replaces the process's audio device (tests and benchmarks).
  DSoundManager(WindowHandle window, bool flag, platform::Mixer* mixer = nullptr);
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

  // The loaders fill the id's buffer from one file (path with its extension).
  bool LoadWav(int id, const std::string& path);
  bool LoadOgg(int id, const std::string& path);
  bool LoadAu(int id, const std::string& path);
  bool WriteSoundCache(int id, const std::string& cachePath, const std::string& sourcePath);
  // The file's last-write time on disk as a Windows file time; false (and 0) when it is not on disk.
  static bool GetFileWriteTime(const std::string& path, uint64_t& fileTime);
  void SetCacheFolder(const std::string& folder);
  // The cache file for a sound name, "" when the name may not have one (absolute, or leaving the
  // cache folder with "..").
  std::string CachePathFor(const std::string& name) const;

  // The overall effect volume that every instance is scaled by.
  double GetVolume() const { return volume; }
  SoundDataPtr GetBuffer(int id);
  // Whether the instance lives in one of the slots (not yet deleted by the manager).
  bool HoldsInstance(const SoundInstance* instance) const;
  platform::Mixer* GetMixer() const { return mixer; }

  // Volume 0..1 to the sound card's attenuation in hundredths of a decibel.
  static int VolumeToAttenuation(double volume);

  std::string cacheFolder;

 private:
  int FindFreeInstanceSlot();
  void ReleaseFinishedInstances();
  void SetBuffer(int id, SoundDataPtr buffer);

  platform::Mixer* mixer = nullptr;  // null: no device
  // Sounds are loaded on the screen-data loader thread while the main thread plays; the tables
  // of ids are guarded, the decoding runs outside the lock.
  std::mutex tableMutex;
  std::array<SoundDataPtr, kSoundIds> buffers;
  std::array<std::string, kSoundIds> fileNames;
  std::array<double, kSoundIds> baseVolumes;
  std::array<int, kSoundIds> basePans{};
  std::array<std::unique_ptr<DSoundInstance>, kInstanceSlots> instances;
  double volume = 1.0;
  uint32_t lastSweep = 0;
};

}  // namespace Gleam
