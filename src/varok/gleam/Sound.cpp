/*
 * Plays sound effects through the application's sound manager and music through its music
 * interface, and runs a playlist on top of the music calls. A sound file is first loaded to an id;
 * each playing of it then gets a handle of its own, which a map ties to the manager's instance.
 * The map is pruned before a handle is followed, because the manager may have deleted the instance
 * meanwhile. The map and counters are shared without a lock, so calls must not overlap. The
 * playlist moves on only when MusicPlayer::update is called regularly.
 */
#include "src/varok/gleam/Sound.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "framework/app/GleamAppBase.h"
#include "framework/common/Common.h"
#include "framework/media/BassMusicInterface.h"
#include "framework/media/DSoundManager.h"
#include "framework/media/PakInterface.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "src/varok/Log.h"
#include "src/varok/Profiler.h"

namespace varok::gleam {

namespace {

// The manager owns the instances. Erasing an entry doesn't free one, so a live instance gets
// Release before its entry goes.
std::map<int, Gleam::SoundInstance*>& playing_sounds() {
  static std::map<int, Gleam::SoundInstance*> sounds;
  return sounds;
}

int next_sound_handle = 1;
int music_id_counter = 0;

LogCategory& sound_log() {
  static LogCategory category("varok.gleam.sound", log_information_bit);
  return category;
}

// The application is looked up on each call, so sounds may be asked for when there is none;
// callers then get null and do nothing.
Gleam::DSoundManager* sound_manager() { return Gleam::gApp ? Gleam::gApp->GetSoundManager() : nullptr; }

Gleam::MusicInterface* music_interface() { return Gleam::gApp ? Gleam::gApp->GetMusicInterface() : nullptr; }

// Handles outlive what the manager holds when it deletes its instances (all released, or a
// manager made anew); such handles are forgotten rather than followed.
void forget_deleted_instances() {
  Gleam::DSoundManager* manager = sound_manager();
  auto& sounds = playing_sounds();
  for (auto it = sounds.begin(); it != sounds.end();) {
    // The stored pointer may dangle, so it is only passed for comparison here and must not be
    // followed before this check. Without a manager, all entries go.
    if (!manager || !manager->HoldsInstance(it->second))
      it = sounds.erase(it);
    else
      ++it;
  }
}

Gleam::SoundInstance* instance_of(int handle) {
  forget_deleted_instances();
  auto it = playing_sounds().find(handle);
  return it == playing_sounds().end() ? nullptr : it->second;
}

std::string to_backslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string path_without_extension(const std::string& path) {
  std::string folder = Gleam::GetFileDir(path);
  std::string name = Gleam::GetFileName(path, true);
  return folder.empty() ? name : folder + "\\" + name;
}

// Accepts only paths that stay below the folder they are appended to: no leading separator, no
// drive letter and no part that is exactly "..". A name such as "a..b" passes.
bool is_safe_relative(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':')) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// The 50 bytes of a silent mono WAV (the RIFF size and the 18-byte "fmt " chunk as the game
// has always written them).
std::string empty_wav_bytes() {
  static const unsigned char bytes[50] = {
      'R', 'I', 'F', 'F', 50, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0,
      0x44, 0xAC, 0, 0, 2, 0, 16, 0, 18, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0, 0, 0};
  // The length is given explicitly because the bytes contain zeros, at which a plain C string
  // would end.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

bool disk_file_exists(const std::string& path) {
  auto info = platform::file_info(platform::resolve_path(path));
  // A folder of that name doesn't count as a sound file.
  return info && !info->folder;
}

}  // namespace

int load_sound(const std::string& path, bool create_empty) {
  ProfileBlock block("load_sound()");
  Gleam::DSoundManager* manager = sound_manager();
  if (!manager) return invalid_sound_id;
  std::string name = path_without_extension(to_backslashes(path));
  int id;
  {
    ProfileBlock load("LoadSound");
    id = manager->LoadSound(name);
  }
  // The invalid id is returned even when the placeholder was written, so this call still counts as
  // a failed load.
  if (id == invalid_sound_id && create_empty) create_empty_wav(name + ".wav");
  return id;
}

int play_sound(int loaded_sound_id, bool loop) {
  ProfileBlock block("play_sound(Int loaded_sound_id)");
  // Finished instances are given back before a new one is requested, even if this call ends up
  // playing nothing.
  release_non_playing();
  if (loaded_sound_id == invalid_sound_id) return no_sound_id;
  Gleam::DSoundManager* manager = sound_manager();
  if (!manager) return no_sound_id;
  Gleam::SoundInstance* instance;
  {
    ProfileBlock get("GetSoundInstance");
    instance = manager->GetSoundInstance(loaded_sound_id);
  }
  // The manager may have no instance to give; the sound is then skipped and no handle is used up.
  if (!instance) return no_sound_id;
  instance->Play(loop, false);
  int handle = next_sound_handle++;
  if (next_sound_handle == 0) next_sound_handle = 1;
  if (handle == 0) handle = next_sound_handle++;
  playing_sounds()[handle] = instance;
  return handle;
}

int play_sound(const std::string& fname, bool loop, bool create_empty) {
  ProfileBlock block("play_sound(const std::string& fname)");
  int id = load_sound(fname, create_empty);
  if (id == invalid_sound_id) return no_sound_id;
  return play_sound(id, loop);
}

// Maps a draw from 0 to r_max onto the nearest index. With count 4, r 20 and r_max 100, 3 * 0.2 +
// 0.5 = 1.1 gives index 1. Because of the rounding, the first and last variants cover half as much
// of the range as each inner one when there are three or more.
int random_variant_index(int count, int r, int r_max) {
  if (count <= 0) return 0;
  // A generator range of zero gives share 0 and so the first variant, instead of a division by
  // zero.
  double share = r_max > 0 ? static_cast<double>(r) / r_max : 0.0;
  int index = static_cast<int>((count - 1) * share + 0.5);
  return std::clamp(index, 0, count - 1);
}

int play_random_sound(const std::string& fname, bool loop) {
  std::string folder = Gleam::GetFileDir(fname);
  std::string file = Gleam::GetFileName(fname);
  size_t dot = file.rfind('.');
  std::string name = dot == std::string::npos ? file : file.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : file.substr(dot);
  std::vector<std::string> candidates;
  // Variants are numbered from 0 without gaps: with "step_0", "step_1" and "step_3" on disk, the
  // search stops at 2 and only the first two can be drawn.
  for (int i = 0;; ++i) {
    std::string candidate = (folder.empty() ? "" : folder + "\\") + name + "_" + std::to_string(i) + extension;
    bool exists = false;
    // An extension in the name is binding; without one, any of the four listed sound types makes
    // the variant count.
    if (!extension.empty()) {
      exists = disk_file_exists(candidate);
    } else {
      for (const char* ext : {".wav", ".ogg", ".mp3", ".au"}) exists = exists || disk_file_exists(candidate + ext);
    }
    if (!exists) break;
    candidates.push_back(candidate);
  }
  // With no numbered variant the plain name is played, and a placeholder is asked for if it can't
  // be loaded.
  if (candidates.empty()) return play_sound(fname, loop, true);
  // The draw is scaled by the range of the generator it comes from.
  int index = random_variant_index(static_cast<int>(candidates.size()), platform::rand(), platform::kRandMax);
  return play_sound(candidates[static_cast<size_t>(index)], loop, true);
}

void release_sound(int handle) {
  forget_deleted_instances();
  auto it = playing_sounds().find(handle);
  // An unknown, finished or already released handle is ignored, so releasing twice does no harm.
  if (it == playing_sounds().end()) return;
  it->second->Release();
  playing_sounds().erase(it);
}

bool is_sound_playing(int handle) {
  Gleam::SoundInstance* instance = instance_of(handle);
  return instance && instance->IsPlaying();
}

void set_sound_volume_percent(int handle, int percent) { set_sound_volume(handle, percent / 100.0); }

void set_sound_volume(int handle, double volume) {
  if (Gleam::SoundInstance* instance = instance_of(handle)) instance->SetVolume(volume);
}

double sound_volume(int handle) {
  Gleam::SoundInstance* instance = instance_of(handle);
  return instance ? instance->GetVolume() : 0.0;
}

// Adds a half to round to the nearest percent: 0.29 * 100.0 is slightly below 29 in binary and
// would otherwise be cut to 28.
int sound_volume_percent(int handle) { return static_cast<int>(sound_volume(handle) * 100.0 + 0.5); }

void release_non_playing() {
  ProfileBlock block("release_non_playing()");
  forget_deleted_instances();
  auto& sounds = playing_sounds();
  // erase returns the following entry, so the iterator moves on by itself only when the entry
  // stays.
  for (auto it = sounds.begin(); it != sounds.end();) {
    if (!it->second->IsPlaying()) {
      it->second->Release();
      it = sounds.erase(it);
    } else {
      ++it;
    }
  }
}

void unload_sound(int loaded_sound_id) {
  if (Gleam::DSoundManager* manager = sound_manager()) manager->ReleaseSound(loaded_sound_id);
}

bool create_empty_wav(const std::string& path) {
  ProfileBlock block("create_empty_wav()");
  // The program's own folder is never written: the placeholder goes below the per-user folder.
  if (!is_safe_relative(path)) {
    (sound_log().begin_line() << "No placeholder for \"" << path << "\": the name leaves its folder.").end();
    return false;
  }
  std::string base = Gleam::GetAppDataFolder();
  // Without a per-user folder the target would start at the root ("/" + path), so nothing is
  // written.
  if (base.empty()) return false;
  std::string target = platform::resolve_path(base + "/" + path);
  // Whatever already has this name, file or folder, is left untouched. The answer is true only
  // when a new file was written.
  if (platform::file_info(target)) return false;
  // The name may contain folders that don't exist yet, so they are made before the file is
  // written.
  Gleam::MakeDirectories(Gleam::GetFileDir(target));
  if (!platform::write_file_atomically(target, empty_wav_bytes())) {
    (sound_log().begin_line() << "The placeholder \"" << target << "\" could not be written.").end();
    return false;
  }
  return true;
}

void set_sfx_volume_percent(int percent) {
  if (Gleam::gApp) Gleam::gApp->SetSfxVolume(percent / 100.0);
}

int sfx_volume_percent() { return Gleam::gApp ? static_cast<int>(Gleam::gApp->GetSfxVolume() * 100.0) : 0; }

void set_music_volume_percent(int percent) {
  if (Gleam::gApp) Gleam::gApp->SetMusicVolume(percent / 100.0);
}

int music_volume_percent() { return Gleam::gApp ? static_cast<int>(Gleam::gApp->GetMusicVolume() * 100.0) : 0; }

int load_music_next_id(const std::string& fname) {
  Gleam::MusicInterface* music = music_interface();
  if (!music) return invalid_music_id;
  if (!music->LoadMusic(music_id_counter, fname)) return invalid_music_id;
  // The number moves on only after a successful load. A failed one is tried again with the next
  // file, and no id already given out is used for another song.
  return music_id_counter++;
}

void unload_music(int id) {
  if (auto* music = music_interface()) music->UnloadMusic(id);
}

void play_music(int id, int offset, bool no_loop) {
  if (auto* music = music_interface()) music->PlayMusic(id, offset, no_loop);
}

void stop_music(int id) {
  if (auto* music = music_interface()) music->StopMusic(id);
}

void pause_all_music() {
  if (auto* music = music_interface()) music->PauseAllMusic();
}

void resume_all_music() {
  if (auto* music = music_interface()) music->ResumeAllMusic();
}

bool is_music_playing(int id) {
  auto* music = music_interface();
  return music && music->IsPlaying(id);
}

void fade_in_music(int id, int offset, double speed, bool no_loop) {
  if (auto* music = music_interface()) music->FadeIn(id, offset, speed, no_loop);
}

void fade_out_music(int id, bool stop_when_faded, double speed) {
  if (auto* music = music_interface()) music->FadeOut(id, stop_when_faded, speed);
}

void set_song_volume(int id, int percent) {
  if (auto* music = music_interface()) music->SetSongVolume(id, percent / 100.0);
}

void set_song_volume_ceiling(int id, int percent) {
  if (auto* music = music_interface()) music->SetSongVolumeCeiling(id, percent / 100.0);
}

// --- MusicPlayer ---

struct MusicPlayer::Impl {
  // Says that the playlist has been started, not that a song can be heard; update moves on only
  // while it is set.
  bool playing = false;
  bool paused = false;
  // 0 plays in list order and 1 draws at random. With another value play_next fades the current
  // song out and starts none.
  int order = 0;
  std::vector<std::string> playlist;
  int current_id = invalid_music_id;
  // -1 means no song yet, so playing in list order begins with the first entry.
  int current_index = -1;
  // Songs still fading out after the player has let go of them; they stay loaded until they fall
  // silent.
  std::set<int> fading_ids;
  double fade_in_speed = 0.002;
  double fade_out_speed = 0.002;
  std::string playlist_file;
  // When set, draws come from own_state, so choosing songs doesn't advance the shared generator.
  bool own_random = false;
  // The game's formula (platform::rand) on a state of its own.
  uint32_t own_state = 1;

  int draw() {
    if (!own_random) return platform::rand();
    // The unsigned type makes the overflow wrap, as the formula needs. From state 1 the new state
    // is 2745024; shifted right by 16 bits this gives 41, the first draw. Results run from 0 to
    // 32767.
    own_state = own_state * 214013u + 2531011u;
    return static_cast<int>((own_state >> 16) & 0x7FFFu);
  }

  void fade_out_current() {
    if (current_id == invalid_music_id) return;
    // Asks for the song to stop once it has faded, which is how unload_faded later recognises it
    // as finished.
    fade_out_music(current_id, true, fade_out_speed);
    fading_ids.insert(current_id);
    // Clearing the id makes a second call do nothing and keeps the song from being both current
    // and fading.
    current_id = invalid_music_id;
  }

  void play_next() {
    Gleam::DSoundManager* manager = sound_manager();
    // Checked before the fade, so that without a working sound system the player's state stays as
    // it is.
    if (!manager || !manager->IsInitialised()) return;
    // The old song is only told to fade, so it overlaps with the new one fading in below.
    fade_out_current();
    if (playlist.empty()) return;
    int size = static_cast<int>(playlist.size());
    if (order == 0) {
      // Wraps after the last entry: with three songs the index runs -1, 0, 1, 2, 0. An index left
      // over from a longer playlist also goes back to 0.
      current_index = (current_index < 0 || current_index >= size - 1) ? 0 : current_index + 1;
    } else if (order == 1) {
      // Each draw is independent, so the same song may come twice in a row.
      current_index = draw() % size;
    } else {
      return;
    }
    current_id = load_music_next_id(playlist[static_cast<size_t>(current_index)]);
    // Started without looping: the song has to end by itself for update to notice and play the
    // next one.
    if (current_id != invalid_music_id) fade_in_music(current_id, 0, fade_in_speed, true);
  }

  void unload_faded() {
    for (auto it = fading_ids.begin(); it != fading_ids.end();) {
      // Unloading waits for silence, since doing it earlier would cut the fade short.
      if (!is_music_playing(*it)) {
        unload_music(*it);
        it = fading_ids.erase(it);
      } else {
        ++it;
      }
    }
  }
};

MusicPlayer::MusicPlayer() : m_impl(std::make_unique<Impl>()) {}

// Defined here, where Impl is a complete type, because the owning pointer needs that to delete it.
MusicPlayer::~MusicPlayer() = default;

bool MusicPlayer::load_playlist(const std::string& fname) {
  PakFile* file = p_fopen(fname.c_str(), "r");
  // A file that can't be opened leaves the previous playlist and its name in place.
  if (!file) return false;
  m_impl->playlist_file = fname;
  m_impl->playlist.clear();
  char line[1024];
  while (p_fgets(line, sizeof line, file)) {
    std::string entry(line);
    // Text mode on Windows turned "\r\n" into "\n" before the line was seen; here both go.
    if (!entry.empty() && entry.back() == '\n') entry.pop_back();
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    m_impl->playlist.push_back(entry);
  }
  p_fclose(file);
  return true;
}

// Called while a song is playing, this fades it out and goes on to the next entry.
void MusicPlayer::play() {
  m_impl->playing = true;
  m_impl->play_next();
}

void MusicPlayer::stop() {
  ProfileBlock block("MusicPlayer::stop()");
  m_impl->playing = false;
  m_impl->fade_out_current();
  // The next play in list order starts again from the first entry.
  m_impl->current_index = -1;
}

// Doesn't set the playing flag: after next on a stopped player one song plays, and update won't
// follow it with another.
void MusicPlayer::next() { m_impl->play_next(); }

void MusicPlayer::pause() {
  // While this is set, update does nothing, so a paused song isn't taken for one that has ended.
  // The pause itself reaches all music of the interface, not just this playlist.
  m_impl->paused = true;
  pause_all_music();
}

void MusicPlayer::resume() {
  m_impl->paused = false;
  resume_all_music();
}

void MusicPlayer::update() {
  if (!m_impl->playing || m_impl->current_id == invalid_music_id || m_impl->paused) return;
  // Runs before the player moves on, so songs that have faded to silence are unloaded before
  // another is loaded.
  m_impl->unload_faded();
  if (!is_music_playing(m_impl->current_id)) m_impl->play_next();
}

bool MusicPlayer::is_playing() const { return m_impl->playing; }
bool MusicPlayer::is_paused() const { return m_impl->paused; }
int MusicPlayer::order() const { return m_impl->order; }
// Takes effect when the next song is chosen; the current one plays on.
void MusicPlayer::set_order(int order) { m_impl->order = order; }
// Switching doesn't reset the private state, so its sequence continues where it stopped.
void MusicPlayer::set_own_random(bool own) { m_impl->own_random = own; }
void MusicPlayer::set_fade_in_speed(double speed) { m_impl->fade_in_speed = speed; }
void MusicPlayer::set_fade_out_speed(double speed) { m_impl->fade_out_speed = speed; }
std::string MusicPlayer::playlist_file() const { return m_impl->playlist_file; }

}  // namespace varok::gleam
