#pragma once
// Sound effects by file name and music by id for the game, over the application's sound manager
// and music interface; MusicPlayer plays a playlist file song after song with fades. Volumes are
// whole percent here. Main thread only.
#include <memory>
#include <string>

namespace varok::gleam {

inline constexpr int invalid_sound_id = -1;  // a loaded-sound id that failed
inline constexpr int no_sound_id = 0;        // a playing-sound handle for no sound
inline constexpr int invalid_music_id = -1;

// Loads the sound (the extension is ignored: ".wav", ".ogg" and ".au" are searched) into an id of
// the sound manager. With `create_empty`, a missing sound leaves a silent placeholder WAV in the
// per-user folder, where someone can find and replace it; it is still -1.
int load_sound(const std::string& path, bool create_empty);
// Plays a loaded sound; a handle counted from 1, or 0.
int play_sound(int loaded_sound_id, bool loop);
int play_sound(const std::string& fname, bool loop, bool create_empty);
// Plays one of the numbered variants name_0, name_1, ... that exist, chosen at random.
int play_random_sound(const std::string& fname, bool loop);
void release_sound(int handle);
bool is_sound_playing(int handle);
void set_sound_volume_percent(int handle, int percent);
void set_sound_volume(int handle, double volume);
double sound_volume(int handle);
int sound_volume_percent(int handle);
// Forgets every handle whose sound has ended.
void release_non_playing();
void unload_sound(int loaded_sound_id);
// Writes the 50-byte silent WAV at `path` below the per-user folder, unless a file is there. A
// path that is absolute or climbs with ".." is refused; false when nothing was written.
bool create_empty_wav(const std::string& path);
void set_sfx_volume_percent(int percent);
int sfx_volume_percent();
void set_music_volume_percent(int percent);
int music_volume_percent();

// Index of a numbered variant for a draw r of a generator whose largest result is r_max.
int random_variant_index(int count, int r, int r_max);

int load_music_next_id(const std::string& fname);
void unload_music(int id);
void play_music(int id, int offset, bool no_loop);
void stop_music(int id);
void pause_all_music();
void resume_all_music();
bool is_music_playing(int id);
void fade_in_music(int id, int offset, double speed, bool no_loop);
void fade_out_music(int id, bool stop_when_faded, double speed);
void set_song_volume(int id, int percent);
void set_song_volume_ceiling(int id, int percent);

class MusicPlayer {
 public:
  MusicPlayer();
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // One song file per line; false (and nothing changed) when the file cannot be opened.
  bool load_playlist(const std::string& fname);
  void play();
  void stop();
  void next();
  void pause();
  void resume();
  // Every frame: unloads faded songs and starts the next when the current one ended.
  void update();
  bool is_playing() const;
  bool is_paused() const;
  // 0 in order, 1 random.
  int order() const;
  void set_order(int order);
  // The random order draws from a generator of the player's own rather than the game's: when a
  // song ends is the sound device's pace, and a draw from the game's generator then would move
  // every number the game draws after it. A demo that records or plays asks for it.
  void set_own_random(bool own);
  void set_fade_in_speed(double speed);
  void set_fade_out_speed(double speed);
  std::string playlist_file() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace varok::gleam
