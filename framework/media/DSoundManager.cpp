#include "framework/media/DSoundManager.h"

#include <cmath>

#include "framework/common/Common.h"
#include "platform/Clock.h"

namespace Gleam {

DSoundInstance::DSoundInstance(DSoundManager* owner) : manager(owner) {}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::Release() {
  Stop();
  released = true;
}

void DSoundInstance::SetBaseVolume(double newVolume) { baseVolume = newVolume; }

void DSoundInstance::SetBasePan(int newPan) { basePan = newPan; }

void DSoundInstance::AdjustPitch(double /*semitones*/) {}

void DSoundInstance::SetVolume(double newVolume) { volume = newVolume; }

void DSoundInstance::SetPan(int newPan) { pan = newPan; }

bool DSoundInstance::Play(bool /*looping*/, bool whenDone) {
  Stop();
  hasPlayed = true;
  releaseWhenDone = whenDone;
  return false;  // no sound to play without a device
}

void DSoundInstance::Stop() { releaseWhenDone = false; }

bool DSoundInstance::IsPlaying() { return false; }

bool DSoundInstance::IsReleased() {
  if (!released && releaseWhenDone && hasPlayed && !IsPlaying()) Release();
  return released;
}

DSoundManager::DSoundManager(WindowHandle /*window*/, bool /*flag*/) {
  baseVolumes.fill(1.0);
  cacheFolder = GetCommonAppDataFolder() + "cached";
}

DSoundManager::~DSoundManager() {
  ReleaseAllInstances();
  ReleaseAllSounds();
}

bool DSoundManager::IsInitialised() { return false; }

int DSoundManager::LoadSound(const std::string& fileName) {
  for (int id = 0; id < kSoundIds; ++id)
    if (fileNames[static_cast<size_t>(id)] == fileName && hasSound[static_cast<size_t>(id)]) return id;
  for (int id = kSoundIds - 1; id >= 0; --id)
    if (!hasSound[static_cast<size_t>(id)]) return LoadSound(id, fileName) ? id : -1;
  return -1;
}

// Without a device there is nothing to load into, and the name is not kept either, so the next
// request for the same file tries again.
bool DSoundManager::LoadSound(int id, const std::string& /*fileName*/) { return id >= 0 && id < kSoundIds; }

void DSoundManager::ReleaseSound(int id) {
  if (id < 0 || id >= kSoundIds) return;
  hasSound[static_cast<size_t>(id)] = false;
  fileNames[static_cast<size_t>(id)].clear();
}

void DSoundManager::SetVolume(double newVolume) { volume = newVolume; }

bool DSoundManager::SetBaseVolume(int id, double newVolume) {
  if (id < 0 || id >= kSoundIds) return false;
  baseVolumes[static_cast<size_t>(id)] = newVolume;
  return true;
}

bool DSoundManager::SetBasePan(int id, int newPan) {
  if (id < 0 || id >= kSoundIds) return false;
  basePans[static_cast<size_t>(id)] = newPan;
  return true;
}

SoundInstance* DSoundManager::GetSoundInstance(int id) {
  if (id < 0 || id >= kSoundIds) return nullptr;
  int slot = FindFreeInstanceSlot();
  if (slot < 0) return nullptr;
  auto& instance = instances[static_cast<size_t>(slot)];
  instance = std::make_unique<DSoundInstance>(this);
  instance->SetBasePan(basePans[static_cast<size_t>(id)]);
  instance->SetBaseVolume(baseVolumes[static_cast<size_t>(id)]);
  return instance.get();
}

void DSoundManager::ReleaseAllSounds() { hasSound.fill(false); }

void DSoundManager::ReleaseAllInstances() {
  for (auto& instance : instances) instance.reset();
}

double DSoundManager::GetMasterVolume() { return masterVolume; }

void DSoundManager::SetMasterVolume(double newVolume) { masterVolume = newVolume; }

void DSoundManager::SetCooperativeWindow(WindowHandle /*window*/, bool /*windowed*/) {}

void DSoundManager::StopAllSounds() {
  // Stopping clears the one-shot flag, but one-shot sounds must still be swept away later.
  for (auto& instance : instances) {
    if (!instance) continue;
    bool whenDone = instance->releaseWhenDone;
    instance->Stop();
    instance->releaseWhenDone = whenDone;
  }
}

int DSoundManager::GetFreeSoundId() {
  for (int id = 0; id < kSoundIds; ++id)
    if (!hasSound[static_cast<size_t>(id)]) return id;
  return -1;
}

int DSoundManager::GetSoundCount() {
  int count = 0;
  for (bool loaded : hasSound) count += loaded ? 1 : 0;
  return count;
}

int DSoundManager::FindFreeInstanceSlot() {
  uint32_t now = platform::tick_count_ms();
  if (now - lastSweep > 1000) {
    ReleaseFinishedInstances();
    lastSweep = now;
  }
  for (int slot = 0; slot < kInstanceSlots; ++slot) {
    auto& instance = instances[static_cast<size_t>(slot)];
    if (!instance) return slot;
    if (instance->IsReleased()) {
      instance.reset();
      return slot;
    }
  }
  return -1;
}

void DSoundManager::ReleaseFinishedInstances() {
  for (auto& instance : instances)
    if (instance && instance->IsReleased()) instance.reset();
}

}  // namespace Gleam
