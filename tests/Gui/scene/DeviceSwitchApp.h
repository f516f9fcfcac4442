#pragma once
// The game's application as the star and lighting tests need it: whether the play field draws
// through the 3D device, and the length of an update step, are the test's to say. It is the
// installed application while it lives.
#include <string>

#include "Gui/scene/GameAppAccess.h"

namespace varok::game::gui::test {

class DeviceSwitchApp : public GameAppAccess {
 public:
  explicit DeviceSwitchApp(bool three_d = false, float step_seconds = 0.01f) : with_3d(three_d), step(step_seconds) {
    set_game_app_access(this);
  }
  ~DeviceSwitchApp() override { set_game_app_access(nullptr); }
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return step; }
  bool app_3d_enabled() const override { return with_3d; }
  logic::GamePacketSender* game_packet_sender() override { return nullptr; }

  bool with_3d;
  float step;
};

}  // namespace varok::game::gui::test
