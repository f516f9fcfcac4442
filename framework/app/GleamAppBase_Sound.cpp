// The application object's volume model in front of the sound manager and the music interface:
// the user's music and effect volumes, and a mute count that silences both without losing them.
// Automatic muting (focus, minimising, fast-forwarding a demo) adds to the same count and keeps
// its own share, so that the registry remembers only what the user muted.
#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include "framework/media/BassMusicInterface.h"
#include "framework/media/DSoundManager.h"

#include <memory>
#include <utility>

namespace Gleam {

namespace {

// Volumes are fractions of full loudness. A hand-edited registry value or a caller's sum must not
// amplify (or invert) the sound.
double ClampVolume(double volume) {
  if (!(volume > 0.0)) return 0.0;  // also NaN
  return volume > 1.0 ? 1.0 : volume;
}

}  // namespace

void GleamAppBase::PlaySoundAtPan(int soundId, int pan) {
  if (!impl->soundManager) return;
  if (SoundInstance* instance = impl->soundManager->GetSoundInstance(soundId)) {
    instance->SetPan(pan);
    instance->Play(false, true);
  }
}

void GleamAppBase::PlaySoundById(int soundId) {
  if (!impl->soundManager) return;
  if (SoundInstance* instance = impl->soundManager->GetSoundInstance(soundId)) instance->Play(false, true);
}

double GleamAppBase::GetMasterVolume() { return impl->soundManager ? impl->soundManager->GetMasterVolume() : 0.0; }

double GleamAppBase::GetMusicVolume() { return impl->musicVolume; }

double GleamAppBase::GetSfxVolume() { return impl->sfxVolume; }

bool GleamAppBase::IsMuted() { return impl->muteCount > 0; }

// The master volume is the system mixer's, shared with every other program; it is kept apart
// from the effect volume that the registry stores for this one.
void GleamAppBase::SetMasterVolume(double volume) {
  if (impl->soundManager) impl->soundManager->SetMasterVolume(ClampVolume(volume));
}

void GleamAppBase::SetMusicVolume(double volume) {
  impl->musicVolume = ClampVolume(volume);
  // A hidden window plays no music, whatever a later unmute re-applies.
  if (impl->musicInterface)
    impl->musicInterface->SetVolume(IsMuted() || impl->hidden ? 0.0 : impl->musicVolume);
}

void GleamAppBase::SetSfxVolume(double volume) {
  impl->sfxVolume = ClampVolume(volume);
  if (impl->soundManager) impl->soundManager->SetVolume(IsMuted() ? 0.0 : impl->sfxVolume);
}

void GleamAppBase::Mute(bool automatic) {
  ++impl->muteCount;
  if (automatic) ++impl->autoMuteCount;
  SetMusicVolume(impl->musicVolume);
  SetSfxVolume(impl->sfxVolume);
}

void GleamAppBase::Unmute(bool automatic) {
  // An automatic unmute takes back only what automatic muting added: one without its pair (a
  // window re-created while minimised) must not lift the user's own muting.
  bool unpaired = automatic && impl->autoMuteCount <= 0;
  if (impl->muteCount > 0 && !unpaired) {
    --impl->muteCount;
    if (automatic) --impl->autoMuteCount;
  }
  SetMusicVolume(impl->musicVolume);
  SetSfxVolume(impl->sfxVolume);
}

void GleamAppBase::SetSoundManager(std::unique_ptr<DSoundManager> manager) { impl->soundManager = std::move(manager); }

}  // namespace Gleam
