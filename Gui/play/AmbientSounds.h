#pragma once
// The background sounds of a level: some loop for as long as the level plays, others start again
// and again at random intervals of play time. They sound only while the game runs and its play
// field is on the active screen: a pause stops them all, the return starts the looped ones from
// their beginning and schedules the others anew.
#include <functional>
#include <string>
#include <vector>

#include "logic/XmlValues.h"

namespace varok::game::gui {

class AmbientSounds {
 public:
  // How sounds are played: the application's sound system, or a test's.
  struct Player {
    // The sound's id, or the no-sound id.
    std::function<int(const std::string& path, bool looped)> play;
    std::function<bool(int id)> is_playing;
    std::function<void(int id)> release;
  };
  struct Entry {
    // Below "data//sound//game//amb//".
    std::string fname;
    bool looped = false;
    // Minimum and maximum seconds between the starts of a sound that does not loop.
    logic::Vector2F time_interval;
    float next_time = 0;
    int sound = 0;
  };
  enum State { not_started = 0, playing = 1, stopped = 2 };

  // The clock is the game's play time, which stands still while the game is paused.
  explicit AmbientSounds(std::function<float()> play_time);
  AmbientSounds(std::function<float()> play_time, Player player);
  ~AmbientSounds();
  AmbientSounds(const AmbientSounds&) = delete;
  AmbientSounds& operator=(const AmbientSounds&) = delete;

  // The list's sounds replace those of an earlier load (a restarted level would otherwise hold
  // every sound twice) and start. A list that cannot be read leaves the level silent; a "looped"
  // that is no bool throws the conversion error.
  void load(const std::string& path);
  // Every frame; active: the game is not paused and its screen is the active one.
  void update(bool active);

  State state() const { return m_state; }
  const std::vector<Entry>& sounds() const { return m_sounds; }

 private:
  void start();
  void stop();
  void play_entry(Entry& entry);
  void schedule(Entry& entry);

  std::function<float()> m_play_time;
  Player m_player;
  State m_state = not_started;
  std::vector<Entry> m_sounds;
};

}  // namespace varok::game::gui
