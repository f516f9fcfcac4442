/*
 * Turns the key's state into a frame number of the handle's animation. The count of successes
 * fixes a rest frame; warnings swing below it and back, a success moves on to the next one, and a
 * foul returns to the first. One shared motion carries all three, and update steps it and shows
 * its value. The owner must already hold its settings when the handle is built, and its key before
 * the first update.
 */
#include "minigames/pick_lock/PickLockDoorHandle.h"

#include <algorithm>
#include <cmath>

#include "minigames/pick_lock/PickLock.h"
#include "minigames/pick_lock/PickLockKey.h"
#include "minigames/pick_lock/PickLockSettings.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/utils.h"

namespace varok::pick_lock {

namespace {

constexpr const char* kWarningSound = "data/sound/game/PickLock/lock_click_warning";

}  // namespace

PickLockDoorHandle::PickLockDoorHandle(PickLock& owner) : m_owner(owner) {
  const PickLockSettings& s = *owner.settings();
  const std::string a3d = s.graphics_dir + "/door_handle.a3d";
  const std::string name = gleam::file_exists(a3d) ? a3d : s.graphics_dir + "/door_handle";
  m_image = owner.image(name);
  if (!m_image) expect_failed("m_image");
  m_drawer.load(name, &owner.resources());
  m_drawer.set_position({static_cast<float>(s.door_handle_params.position.x),
                         static_cast<float>(s.door_handle_params.position.y)});
  std::shared_ptr<gleam::AnimationData> data;
  if (m_image) data = gleam::skin_access().animation_data(*m_image);
  // Without animation data the frame count stays 0, and PickLock::create then refuses the game,
  // since it needs at least one frame.
  if (!data) {
    expect_failed("animation_data");
  } else {
    m_frame_count = data->frame_count();
    // A play time of one second per frame makes the drawer's time a frame number.
    m_drawer.set_animation_params({static_cast<float>(m_frame_count), 0, false});
  }
  m_drawer.restart();
  show_frame(static_cast<float>(base_frame()));
  // With 3 warning frames, 2 success frames and 4 iterations the last rest frame is 3 + 2 * 4 * 2
  // = 19, so 20 frames are needed, counting frame 0.
  if (m_drawer.play_time_total() <
      static_cast<float>(s.door_handle_params.warning_click_frames + 1 +
                         s.door_handle_params.success_click_frames * s.pick_iterations.size() * 2))
    expect_failed(
        "settings().door_handle_params.warning_click_frames + 1 + settings().door_handle_params.success_click_frames "
        "* settings().pick_iterations.size() * 2 <= (UInt)m_drawer.animation_cycle_time()");
}

PickLockDoorHandle::~PickLockDoorHandle() = default;

// With 3 warning frames and 2 success frames, the handle rests at frame 3 at first and at 7 after
// two successes. Starting at the warning frames leaves room for the first swing to go down to
// frame 0.
unsigned PickLockDoorHandle::base_frame() const {
  const PickLockSettings& s = *m_owner.settings();
  return m_clicks * s.door_handle_params.success_click_frames + s.door_handle_params.warning_click_frames;
}

float PickLockDoorHandle::frame() const { return m_drawer.time(); }

void PickLockDoorHandle::show_frame(float frame) {
  m_drawer.set_time(std::min(frame, m_drawer.play_time_total()));
}

void PickLockDoorHandle::update(float dt) {
  const PickLockSettings& s = *m_owner.settings();
  const PickLockKey& key = *m_owner.key();
  const auto base = static_cast<float>(base_frame());
  const auto swing = static_cast<float>(s.door_handle_params.warning_click_frames);
  // A warning starts only from rest, so it never cuts short a success or a foul return. If the key
  // is still in the band when a swing ends, the next update starts another.
  if (key.in_warning_band() && m_state == at_rest) {
    m_state = warning;
    m_warning_phase = 0;
    // Motions run between the middles of frames, so a small rounding error cannot show a
    // neighbouring frame. From rest frame 7 with a swing of 3, this goes from 7.5 to 4.5.
    m_frame_motion.start(base + 0.5f, base - swing + 0.5f, s.door_handle_params.warning_click_movement_0);
    m_owner.play_sound(kWarningSound);
  }
  switch (m_state) {
    case warning:
      // The nearer the key comes to the foul, the faster the handle rattles.
      m_frame_motion.update(dt * (1 + key.warning_factor()));
      show_frame(m_frame_motion.value());
      if (!m_frame_motion.finished()) break;
      if (m_warning_phase == 0) {
        m_warning_phase = 1;
        m_frame_motion.start(base - swing + 0.5f, base + 0.5f, s.door_handle_params.warning_click_movement_1);
      } else {
        m_state = at_rest;
        show_frame(base);
        if (s.on_warning) s.on_warning(static_cast<int>(key.action()));
      }
      break;
    case success:
      m_frame_motion.update(dt);
      show_frame(m_frame_motion.value());
      if (m_frame_motion.finished()) {
        // The state is set before the callback runs, so the callback already finds the handle at
        // rest.
        m_state = at_rest;
        if (s.on_success_click) s.on_success_click();
      }
      break;
    case foul_return:
      m_frame_motion.update(dt);
      show_frame(m_frame_motion.value());
      if (m_frame_motion.finished()) m_state = at_rest;
      break;
    case at_rest:
      break;
  }
}

void PickLockDoorHandle::draw(Gleam::Graphics& g) { m_drawer.draw(g); }

void PickLockDoorHandle::success_click() {
  const PickLockSettings& s = *m_owner.settings();
  // Taken before the count goes up, so the motion runs from the old rest frame to the new one,
  // even when a warning had the handle elsewhere.
  const auto from = static_cast<float>(base_frame());
  ++m_clicks;
  m_state = success;
  m_frame_motion.start(from + 0.5f, static_cast<float>(base_frame()) + 0.5f, s.door_handle_params.success_click_movement);
}

void PickLockDoorHandle::foul() {
  const PickLockSettings& s = *m_owner.settings();
  m_state = foul_return;
  m_clicks = 0;
  // Starts from the frame now shown, since a foul can interrupt a swing or an advance.
  m_frame_motion.start(std::floor(m_drawer.time()) + 0.5f,
                       static_cast<float>(s.door_handle_params.warning_click_frames) + 0.5f,
                       s.door_handle_params.foul_movement_params);
}

}  // namespace varok::pick_lock
