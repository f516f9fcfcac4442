#include "minigames/pick_lock/PickLock.h"

#include <algorithm>
#include <cmath>

#include "Core/ImagesCache.h"
#include "Core/MiniGamesXml.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "minigames/pick_lock/PickLockDoorHandle.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "src/varok/Error.h"
#include "src/varok/Profiler.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/Sound.h"

namespace varok::pick_lock {

struct PickLock::Impl {
  game::lib::ImagesCache resources;
  std::shared_ptr<PickLockSettings> settings;
  std::shared_ptr<PickLockKey> key;
  std::shared_ptr<PickLockDoorHandle> door_handle;
  std::function<void(const std::string&)> sound_player;
  bool iterations_disabled = false;
  bool cheating = false;
};

PickLock::PickLock() : m(std::make_unique<Impl>()) {
  m->sound_player = [](const std::string& path) { gleam::play_sound(path, false, true); };
}

PickLock::~PickLock() {
  m->door_handle.reset();
  m->key.reset();
  m->settings.reset();
}

void PickLock::create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
                      std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) {
  clear();
  m->settings = std::dynamic_pointer_cast<PickLockSettings>(settings);
  // Settings of another kind build no key: nothing is drawn and the lock never opens.
  if (!m->settings) {
    expect_failed("dynamic_pointer_cast<PickLockSettings>(settings)");
    return;
  }
  const gleam::Config& config = gleam::app_config();
  m->iterations_disabled = config.get<bool>("debug/@pick_lock_disable_iterations", false);
  m->cheating = config.get<bool>("debug/@cheating", false);
  m->key = std::make_shared<PickLockKey>(*this);
  m->door_handle = std::make_shared<PickLockDoorHandle>(*this);
  const PickLockSettings& s = *m->settings;
  const unsigned needed = s.door_handle_params.warning_click_frames + 1 +
                          s.door_handle_params.success_click_frames * static_cast<unsigned>(s.pick_iterations.size()) * 2;
  // The key's depth stays between 0 and its picture's length, and the player pushes and turns it
  // by the part that sticks out: a target that the pushes carry out past the keyhole (by more
  // than the success band), or so deep that less than twice the catch distance sticks out to hold
  // it by, can never be met.
  float shortest = INFINITY;
  if (m->key->image()) {
    const float length = m->key->length();
    const float reach = s.depth_valid_threshold;
    float target = s.key_depth_initial;
    for (size_t n = 0; n <= s.pick_iterations.size(); ++n) {
      shortest = std::min(shortest, length - target);
      if (!(target >= -reach && target <= length - 2 * s.key_catch_dist)) {
        const std::string at = n == 0 ? s.key + "/@key_depth_initial"
                                      : s.key + "/PickIterations/@depth_" + std::to_string(n - 1);
        throw game::gui::MiniGameSettingsError("The key is " + std::to_string(static_cast<int>(length)) +
                                                   " pixels long; the pushes take it to a depth of " +
                                                   std::to_string(target),
                                               at, n == 0 ? std::to_string(s.key_depth_initial)
                                                          : std::to_string(s.pick_iterations[n - 1].depth));
      }
      if (n < s.pick_iterations.size()) target += s.pick_iterations[n].depth;
    }
  }
  if (m->key->image()) {
    const float length = m->key->length();
    const std::string at = s.key + "/@keyhole_pos";
    const std::string place = std::to_string(s.keyhole_pos.x) + ";" + std::to_string(s.keyhole_pos.y);
    game::gui::require_rest_within(game::lib::mover_seconds(length, s.foul_depth_return_params),
                                   "The key's return after a foul takes longer",
                                   s.key + "/key/foul_depth_return_params/@speed_max_abs",
                                   std::to_string(s.foul_depth_return_params.speed_max_abs));
    // The key is caught on its shaft: the reach is a pixel or more and below half the key.
    game::gui::require_tolerance(s.key_catch_dist, length, "The key's catch distance", s.key + "/@key_catch_dist",
                                 std::to_string(s.key_catch_dist));
    // An angle band the player hits by two pixels of the part that sticks out at its deepest turn.
    game::gui::require_tolerance(s.angle_valid_threshold, INFINITY, "An angle's success band",
                                 s.key + "/PickIterations/@angle_valid_threshold",
                                 std::to_string(s.angle_valid_threshold), 2 / std::max(shortest, 1.0f));
    // The key drawn out over its whole arc lies in the window, where the player catches and turns it.
    const float from = wrap_angle(s.key_angle_interval.x);
    float span = wrap_angle(s.key_angle_interval.y) - from;
    if (span < 0) span += kTwoPi;
    for (int i = 0; i <= 32; ++i) {
      const float a = from + span * static_cast<float>(i) / 32;
      const math::Vector2<float> tip = s.keyhole_pos + math::Vector2<float>{std::cos(a), std::sin(a)} * length;
      game::gui::require_in_window({std::min(tip.x, s.keyhole_pos.x), std::min(tip.y, s.keyhole_pos.y),
                                    std::max(tip.x, s.keyhole_pos.x), std::max(tip.y, s.keyhole_pos.y)},
                                   "The key over its arc", at, place);
    }
  }
  // The handle advances with every success; frames it does not have would leave it past its
  // animation's end.
  if (m->door_handle->frame_count() < needed)
    throw game::gui::MiniGameSettingsError("The door handle's animation has " +
                                               std::to_string(m->door_handle->frame_count()) +
                                               " frames; the lock's iterations need " + std::to_string(needed),
                                           s.key + "/door_handle/@success_click_frames",
                                           std::to_string(s.door_handle_params.success_click_frames));
}

void PickLock::draw(Gleam::Graphics& g) {
  if (!m->settings) return;
  const PickLockSettings& s = *m->settings;
  if (const std::shared_ptr<Gleam::Image> background = image(s.graphics_dir + "/background", false))
    g.DrawImage(background.get(), 0, 0);
  m->door_handle->draw(g);
  m->key->draw(g);
  if (const std::shared_ptr<Gleam::Image> front = image(s.graphics_dir + "/background_1", false))
    g.DrawImage(front.get(), s.background_1_pos.x, s.background_1_pos.y);
  if (m->cheating) m->settings->pick_lock_plane.draw_debug(g);
}

bool PickLock::is_finished() {
  if (!m->settings) return false;
  return m->key->count() >= m->settings->pick_iterations.size() &&
         m->door_handle->state() == PickLockDoorHandle::at_rest;
}

void PickLock::clear() {
  m->door_handle.reset();
  m->key.reset();
  m->settings.reset();
  m->resources.clear();
}

const PickLockSettings* PickLock::settings() const { return m->settings.get(); }
PickLockSettings* PickLock::settings() { return m->settings.get(); }
PickLockKey* PickLock::key() const { return m->key.get(); }
PickLockDoorHandle* PickLock::door_handle() const { return m->door_handle.get(); }

math::Point2<int> PickLock::mouse() const {
  if (!m->settings || !m->settings->mouse_position) return {};
  return m->settings->mouse_position();
}

std::shared_ptr<Gleam::Image> PickLock::image(const std::string& name, bool report) {
  // A picture that failed once is remembered empty by the store and not reported again.
  if (m->resources.has_image(name)) return m->resources.image(name);
  return m->resources.image(name, false, report ? 1 : 0);
}

game::lib::ImagesCache& PickLock::resources() { return m->resources; }

void PickLock::play_sound(const std::string& path) const {
  if (m->sound_player) m->sound_player(path);
}

void PickLock::set_sound_player(std::function<void(const std::string&)> player) { m->sound_player = std::move(player); }

bool PickLock::iterations_disabled() const { return m->iterations_disabled; }
void PickLock::set_iterations_disabled(bool disabled) { m->iterations_disabled = disabled; }
bool PickLock::cheating() const { return m->cheating; }
void PickLock::set_cheating(bool cheating) { m->cheating = cheating; }

void PickLock::on_update(float dt) {
  ProfileBlock profile("PickLock::on_update()");
  if (!m->settings) return;
  m->key->update(dt);
  m->door_handle->update(dt);
}

void PickLock::on_select_press() {
  if (m->key) m->key->press();
}

void PickLock::on_select_release() {
  if (m->key) m->key->release();
}

}  // namespace varok::pick_lock
