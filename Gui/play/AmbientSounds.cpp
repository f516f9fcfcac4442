/*
 * Plays a level's background sounds through a replaceable Player and a clock of play time. A load
 * reads the entries from an XML list, swaps them in and starts them; after that update moves
 * between playing and stopped and fires the unlooped sounds that are due. Starting plays the
 * looped entries at once and gives the others a random first time, while stopping releases
 * whatever still sounds.
 */
#include "Gui/play/AmbientSounds.h"

#include "Gui/scene/RandomUnit.h"
#include "src/varok/gleam/ConfigAttribute.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/XmlAttributesReader.h"

namespace varok::game::gui {

namespace {

constexpr const char* kFolder = "data//sound//game//amb//";

AmbientSounds::Player application_player() {
  AmbientSounds::Player player;
  player.play = [](const std::string& path, bool looped) { return gleam::play_sound(path, looped, true); };
  player.is_playing = [](int id) { return gleam::is_sound_playing(id); };
  player.release = [](int id) { gleam::release_sound(id); };
  return player;
}

}  // namespace

AmbientSounds::AmbientSounds(std::function<float()> play_time)
    : AmbientSounds(std::move(play_time), application_player()) {}

AmbientSounds::AmbientSounds(std::function<float()> play_time, Player player)
    : m_play_time(std::move(play_time)), m_player(std::move(player)) {}

AmbientSounds::~AmbientSounds() { stop(); }

void AmbientSounds::load(const std::string& path) {
  gleam::XmlAttributesReader xml;
  if (!xml.load(path)) return;
  std::vector<Entry> read;
  for (int i = 0;; ++i) {
    // Entries are numbered from 0 without gaps: with sound0, sound1 and sound3 in the file,
    // reading ends after two. They gather in a local list, so a conversion that throws leaves the
    // present sounds untouched.
    const std::string key = "sounds/sound" + std::to_string(i);
    if (!xml.exists(key + "/@fname") || !xml.exists(key + "/@looped") || !xml.exists(key + "/@time_interval")) break;
    Entry entry;
    entry.fname = xml.value(key + "/@fname");
    entry.looped = static_cast<bool>(gleam::ConfigAttribute(xml.value(key + "/@looped")));
    entry.time_interval = logic::string_to_vector2f(xml.value(key + "/@time_interval"));
    entry.sound = gleam::no_sound_id;
    read.push_back(std::move(entry));
  }
  stop();
  m_sounds = std::move(read);
  // The new list starts whatever state the old one was in.
  m_state = stopped;
  start();
}

void AmbientSounds::update(bool active) {
  if (active) {
    start();
  } else if (m_state != stopped) {
    m_state = stopped;
    stop();
  }
  if (m_state != playing) return;
  const float now = m_play_time();
  for (Entry& entry : m_sounds) {
    if (!entry.looped && entry.next_time <= now) play_entry(entry);
  }
}

void AmbientSounds::start() {
  if (m_state == playing) return;
  m_state = playing;
  for (Entry& entry : m_sounds) {
    if (entry.looped) {
      play_entry(entry);
    } else {
      entry.sound = gleam::no_sound_id;
      schedule(entry);
    }
  }
}

void AmbientSounds::stop() {
  for (const Entry& entry : m_sounds) {
    // Stopping keeps the old ids in the entries, so a second stop, such as the destructor's after
    // a pause, has to ask is_playing before it releases.
    if (entry.sound != gleam::no_sound_id && m_player.is_playing(entry.sound)) m_player.release(entry.sound);
  }
}

void AmbientSounds::play_entry(Entry& entry) {
  entry.sound = m_player.play(kFolder + entry.fname, entry.looped);
  if (!entry.looped) schedule(entry);
}

void AmbientSounds::schedule(Entry& entry) {
  // With the interval 5 to 15 and r = 0.25 the sound is due 5 + 10 * 0.25 = 7.5 seconds of play
  // time from now.
  const float r = rand_unit();
  const float low = entry.time_interval.x;
  const float high = entry.time_interval.y;
  entry.next_time = m_play_time() + (low + (high - low) * r);
}

}  // namespace varok::game::gui
