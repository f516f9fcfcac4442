/*
 * Keeps a table of decoded sounds by id and a fixed set of slots for the instances that play them.
 * LoadSound fills an id from the cache folder or from a .wav, .ogg or .au file, and caches what it
 * decoded from the last two. GetSoundInstance makes an instance with its own mixer voice on the
 * shared sound; the manager owns it and destroys it once it is released or its one-shot has ended.
 * The mutex guards buffers and names, not instances, base volumes or pans. With no mixer, loading
 * a valid id succeeds and instances are silent.
 */
#include "framework/media/DSoundManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/common/Common.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/FileTime.h"
#include "platform/Paths.h"
#include "src/varok/Log.h"

namespace Gleam {

namespace {

varok::LogCategory& SoundErrors() {
  static varok::LogCategory category("Gleam.Sound", varok::log_error_bit);
  return category;
}

varok::LogCategory& SoundInfo() {
  static varok::LogCategory category("Gleam.Sound", varok::log_information_bit);
  return category;
}

bool ValidId(int id) { return id >= 0 && id < DSoundManager::kSoundIds; }

size_t Index(int id) { return static_cast<size_t>(id); }

// Opens the process's audio device once and says once what the program will sound like.
platform::Mixer* SoundDeviceMixer() {
  static platform::Mixer* mixer = [] {
    if (!platform::AudioDevice::open()) {
      (SoundInfo().begin_line() << "No audio device: the program runs silently.").end();
      return static_cast<platform::Mixer*>(nullptr);
    }
    std::string driver = platform::AudioDevice::driver_name();
    if (driver == "dummy")
      (SoundInfo().begin_line() << "Audio driver \"dummy\": sounds are mixed but not heard.").end();
    else
      (SoundInfo().begin_line() << "Audio driver \"" << driver << "\".").end();
    return &platform::AudioDevice::mixer();
  }();
  return mixer;
}

}  // namespace

// --- Instance ---

DSoundInstance::DSoundInstance(DSoundManager* owner, SoundDataPtr buffer) : manager(owner), source(std::move(buffer)) {
  // Without a sound or a mixer there is no voice, and each method checks for that, so callers can
  // use a silent instance like any other.
  if (source && manager->GetMixer()) {
    duplicate = manager->GetMixer()->create_voice(source);
    if (!duplicate) (SoundErrors().begin_line() << "A sound could not be duplicated; this instance stays silent.").end();
  }
  if (duplicate) defaultFrequency = duplicate->frequency();
  ApplyVolume();
}

DSoundInstance::~DSoundInstance() {
  // A voice exists only if the manager had a mixer, so the mixer needs no check; the manager must
  // still be alive here.
  if (duplicate) manager->GetMixer()->remove(duplicate);
}

void DSoundInstance::Release() {
  Stop();
  // Only marks the instance. The manager destroys it when it next looks for a slot or sweeps, so
  // the caller must drop its pointer now.
  released = true;
}

void DSoundInstance::SetBaseVolume(double newVolume) {
  baseVolume = newVolume;
  ApplyVolume();
}

void DSoundInstance::SetBasePan(int newPan) {
  basePan = newPan;
  ApplyPan();
}

void DSoundInstance::AdjustPitch(double semitones) {
  // Reckons from the voice's first frequency, not the current one, so repeated calls do not add
  // up. Twelve semitones double it: 22050 becomes about 44100, and -12 gives about 11025.
  double frequency = defaultFrequency * std::pow(1.0594630943592953, semitones);
  frequency = std::clamp(frequency, 100.0, 100000.0);
  if (duplicate) duplicate->set_frequency(static_cast<int>(frequency));
}

void DSoundInstance::SetVolume(double newVolume) {
  volume = newVolume;
  ApplyVolume();
}

void DSoundInstance::SetPan(int newPan) {
  pan = newPan;
  ApplyPan();
}

void DSoundInstance::ApplyVolume() {
  if (duplicate) duplicate->set_volume(DSoundManager::VolumeToAttenuation(baseVolume * volume * manager->GetVolume()));
}

void DSoundInstance::ApplyPan() {
  if (duplicate) duplicate->set_pan(basePan + pan);
}

int DSoundInstance::GetFrequency() const { return duplicate ? duplicate->frequency() : 0; }

bool DSoundInstance::Play(bool looping, bool whenDone) {
  // Stop rewinds the voice and clears releaseWhenDone, so it has to come before the flag is set
  // below.
  Stop();
  // Set even when there is no voice: a silent one-shot then counts as finished at once and gives
  // its slot back.
  hasPlayed = true;
  releaseWhenDone = whenDone;
  if (!duplicate) return false;
  duplicate->play(looping);
  return true;
}

void DSoundInstance::Stop() {
  if (duplicate) {
    duplicate->stop();
    duplicate->set_position(0);
  }
  releaseWhenDone = false;
}

bool DSoundInstance::IsPlaying() { return hasPlayed && duplicate && duplicate->is_playing(); }

bool DSoundInstance::IsReleased() {
  // The question itself releases a finished one-shot. An instance that has not been played yet is
  // kept, because its caller may still be about to start it.
  if (!released && releaseWhenDone && hasPlayed && !IsPlaying()) Release();
  return released;
}

// --- Manager ---

DSoundManager::DSoundManager(WindowHandle window, bool /*flag*/, platform::Mixer* replacement) {
  baseVolumes.fill(1.0);
  if (replacement != nullptr)
    mixer = replacement;
  else if (window != kNoWindow)
    mixer = SoundDeviceMixer();
  cacheFolder = GetCommonAppDataFolder() + "cached";
}

DSoundManager::~DSoundManager() {
  // Instances go first: each destructor still calls the manager to take its voice out of the
  // mixer.
  ReleaseAllInstances();
  ReleaseAllSounds();
}

bool DSoundManager::IsInitialised() { return mixer != nullptr; }

int DSoundManager::VolumeToAttenuation(double v) {
  // Volume 1 gives log10(10) - 1 = 0, no attenuation; 0.5 gives about -605. Below roughly 0.043
  // the result falls under -2000 and becomes -10000, as does volume 0 with its -2333.
  const double attenuation = (std::log10(9.0 * v + 1.0) - 1.0) * 2333.0;
  // A volume at or below -1/9 has no logarithm (NaN or minus infinity): it is silence too, and
  // only a number can become an int.
  if (!(attenuation >= -2000.0)) return -10000;
  return attenuation < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(attenuation)
                                                                              : std::numeric_limits<int>::max();
}

int DSoundManager::LoadSound(const std::string& fileName) {
  int freeId = -1;
  {
    // The lock ends with this block because the other LoadSound takes the same mutex. An empty
    // name is not looked up, since released ids have empty names and would match.
    std::lock_guard lock(tableMutex);
    for (int id = 0; id < kSoundIds; ++id)
      if (fileNames[Index(id)] == fileName && !fileName.empty()) return id;
    for (int id = kSoundIds - 1; id >= 0 && freeId < 0; --id)
      if (!buffers[Index(id)]) freeId = id;
  }
  if (freeId < 0) return -1;
  return LoadSound(freeId, fileName) ? freeId : -1;
}

std::string DSoundManager::CachePathFor(const std::string& name) const {
  // An empty result means that the sound is not cached. Very short names and those starting at a
  // root or a drive cannot be placed below the cache folder.
  if (name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':') return "";
  // A name from data must not lead the cache writer out of its folder.
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    // Only a whole path part counts: "a/../b" is refused, while "a..b" is an ordinary name.
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return "";
    start = end + 1;
  }
  return cacheFolder + "/" + name + ".wav";
}

bool DSoundManager::LoadSound(int id, const std::string& name) {
  if (!ValidId(id)) return false;
  ReleaseSound(id);
  // Success without a buffer, so a program without sound does not take each file for missing.
  if (!mixer) return true;
  {
    std::lock_guard lock(tableMutex);
    fileNames[Index(id)] = name;
  }
  std::string cachePath = CachePathFor(name);
  if (!cachePath.empty()) {
    // A cache file that is missing or refused, for instance because its source has changed, just
    // falls through to the source files below.
    if (LoadWav(id, cachePath)) return true;
    MakeDirectories(GetFileDir(cachePath));
  } else if (name.find("..") != std::string::npos) {
    (SoundInfo().begin_line() << "\"" << name << "\" leaves the cache folder; it is decoded but not cached.").end();
  }
  // A .wav needs no decoding, so it is not copied to the cache.
  if (LoadWav(id, name + ".wav")) return true;
  if (LoadOgg(id, name + ".ogg")) {
    // The result is ignored: without a cache file the sound still plays and is only decoded again
    // next time.
    WriteSoundCache(id, cachePath, name + ".ogg");
    return true;
  }
  if (LoadAu(id, name + ".au")) {
    WriteSoundCache(id, cachePath, name + ".au");
    return true;
  }
  return false;
}

void DSoundManager::SetBuffer(int id, SoundDataPtr buffer) {
  // Files are read and decoded before this call, so the lock is held just for the exchange. The id
  // is not checked here; the loaders have done it.
  std::lock_guard lock(tableMutex);
  buffers[Index(id)] = std::move(buffer);
}

SoundDataPtr DSoundManager::GetBuffer(int id) {
  if (!ValidId(id)) return nullptr;
  std::lock_guard lock(tableMutex);
  // The caller shares ownership, so the sound outlives a ReleaseSound while an instance still
  // plays it.
  return buffers[Index(id)];
}

bool DSoundManager::LoadWav(int id, const std::string& path) {
  if (!ValidId(id)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadPakFile(path, bytes)) return false;
  std::string error;
  SoundDataPtr sound = ParseWav(bytes.data(), bytes.size(), error, [](const std::string& source, uint64_t time) {
    // The result of GetFileWriteTime is ignored on purpose: a source with no file time of its own
    // gives 0 here and gave 0 in WriteSoundCache, so its cache file still matches.
    uint64_t now = 0;
    GetFileWriteTime(source, now);
    return now == time;
  });
  if (!sound) {
    (SoundInfo().begin_line() << "\"" << path << "\": " << error).end();
    return false;
  }
  SetBuffer(id, std::move(sound));
  return true;
}

bool DSoundManager::LoadOgg(int id, const std::string& path) {
  if (!ValidId(id)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadPakFile(path, bytes)) return false;
  std::string error;
  SoundDataPtr sound = DecodeOgg(bytes.data(), bytes.size(), error);
  if (!sound) {
    (SoundErrors().begin_line() << "\"" << path << "\": " << error).end();
    return false;
  }
  SetBuffer(id, std::move(sound));
  return true;
}

bool DSoundManager::LoadAu(int id, const std::string& path) {
  if (!ValidId(id)) return false;
  std::vector<uint8_t> bytes;
  if (!ReadPakFile(path, bytes)) return false;
  std::string error;
  SoundDataPtr sound = ParseAu(bytes.data(), bytes.size(), error);
  if (!sound) {
    (SoundErrors().begin_line() << "\"" << path << "\": " << error).end();
    return false;
  }
  SetBuffer(id, std::move(sound));
  return true;
}

bool DSoundManager::GetFileWriteTime(const std::string& path, uint64_t& fileTime) {
  // Cleared first because callers use the value even when this returns false.
  fileTime = 0;
  std::string resolved = platform::resolve_path(path);
  std::optional<platform::FileInfo> info = platform::file_info(resolved);
  if (!info || info->folder) return false;
  std::optional<int64_t> seconds = platform::file_modified_time(resolved);
  if (!seconds) return false;
  fileTime = FileTimeFromUnixSeconds(*seconds);
  return true;
}

bool DSoundManager::WriteSoundCache(int id, const std::string& cachePath, const std::string& sourcePath) {
  if (cachePath.empty() || !ValidId(id)) return false;
  SoundDataPtr sound = GetBuffer(id);
  if (!sound) return false;
  uint64_t time = 0;
  GetFileWriteTime(sourcePath, time);
  // Written whole to a temporary file and renamed, so a loader never meets half a cache file.
  if (!platform::write_file_atomically(platform::resolve_path(cachePath), BuildCacheWav(*sound, sourcePath, time, kCacheScramble))) {
    (SoundErrors().begin_line() << "The sound cache \"" << cachePath << "\" could not be written.").end();
    return false;
  }
  return true;
}

void DSoundManager::SetCacheFolder(const std::string& folder) { cacheFolder = folder; }

void DSoundManager::ReleaseSound(int id) {
  if (!ValidId(id)) return;
  std::lock_guard lock(tableMutex);
  buffers[Index(id)].reset();
  fileNames[Index(id)].clear();
}

void DSoundManager::SetVolume(double newVolume) {
  volume = newVolume;
  // Instances made later take the new volume in their constructor.
  for (auto& instance : instances)
    if (instance) instance->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(int id, double newVolume) {
  if (!ValidId(id)) return false;
  // Read when an instance is made; those already handed out keep the base volume they have. The
  // same goes for SetBasePan.
  baseVolumes[Index(id)] = newVolume;
  return true;
}

bool DSoundManager::SetBasePan(int id, int newPan) {
  if (!ValidId(id)) return false;
  basePans[Index(id)] = newPan;
  return true;
}

SoundInstance* DSoundManager::GetSoundInstance(int id) {
  if (!ValidId(id)) return nullptr;
  int slot = FindFreeInstanceSlot();
  if (slot < 0) return nullptr;
  SoundDataPtr buffer = GetBuffer(id);
  // With a mixer, an id without a sound gives null; with none, the caller gets a silent instance.
  // Null also comes back for a bad id or when no slot is free.
  if (mixer && !buffer) return nullptr;
  auto& instance = instances[Index(slot)];
  instance = std::make_unique<DSoundInstance>(this, buffer);
  instance->SetBasePan(basePans[Index(id)]);
  instance->SetBaseVolume(baseVolumes[Index(id)]);
  return instance.get();
}

bool DSoundManager::HoldsInstance(const SoundInstance* instance) const {
  if (instance == nullptr) return false;
  for (const auto& held : instances)
    if (held.get() == instance) return true;
  return false;
}

void DSoundManager::ReleaseAllSounds() {
  std::lock_guard lock(tableMutex);
  for (auto& buffer : buffers) buffer.reset();
}

void DSoundManager::ReleaseAllInstances() {
  for (auto& instance : instances) instance.reset();
}

// The system volume of the sound card, which the mixer applies in front of everything.
double DSoundManager::GetMasterVolume() {
  // The device's mixer stands in when the manager has none, so the master volume can be read and
  // set even then.
  platform::Mixer& m = mixer ? *mixer : platform::AudioDevice::mixer();
  return m.master() / 65535.0;
}

void DSoundManager::SetMasterVolume(double newVolume) {
  platform::Mixer& m = mixer ? *mixer : platform::AudioDevice::mixer();
  // Full volume is 65535 and fractions are cut off: 0.5 is stored as 32767 and reads back slightly
  // below 0.5.
  m.set_master(static_cast<uint32_t>(std::clamp(newVolume, 0.0, 1.0) * 65535.0));
}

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
  std::lock_guard lock(tableMutex);
  // The id is not reserved: until a sound is loaded into it, the next call gives the same one.
  for (int id = 0; id < kSoundIds; ++id)
    if (!buffers[Index(id)]) return id;
  return -1;
}

int DSoundManager::GetSoundCount() {
  std::lock_guard lock(tableMutex);
  int count = 0;
  for (const auto& buffer : buffers) count += buffer ? 1 : 0;
  return count;
}

int DSoundManager::FindFreeInstanceSlot() {
  uint32_t now = platform::tick_count_ms();
  if (now - lastSweep > 1000) {
    // The search below stops at the first usable slot, so finished instances behind it would keep
    // their voices; a sweep, at most about once a second, clears those.
    ReleaseFinishedInstances();
    lastSweep = now;
  }
  for (int slot = 0; slot < kInstanceSlots; ++slot) {
    auto& instance = instances[Index(slot)];
    if (!instance) return slot;
    // Catches an instance that ended since the last sweep, so its slot can be used without waiting
    // for the next.
    if (instance->IsReleased()) {
      instance.reset();
      return slot;
    }
  }
  // Every slot holds an instance that is still in use; none is cut off to make room.
  return -1;
}

void DSoundManager::ReleaseFinishedInstances() {
  for (auto& instance : instances)
    if (instance && instance->IsReleased()) instance.reset();
}

}  // namespace Gleam
