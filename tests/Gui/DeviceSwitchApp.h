#pragma once
// The game's application as the star and lighting tests need it: whether the play field draws
// through the 3D device is the test's to say. It is the installed application while it lives.
#include <string>

#include "Gui/GameAppAccess.h"

namespace varok::game::gui::test {

class DeviceSwitchApp : public GameAppAccess {
 public:
  explicit DeviceSwitchApp(bool three_d = false) : with_3d(three_d) { set_game_app_access(this); }
  ~DeviceSwitchApp() override { set_game_app_access(nullptr); }
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.01f; }
  bool app_3d_enabled() const override { return with_3d; }
  logic::GamePacketSender* game_packet_sender() override { return nullptr; }

  bool with_3d;
};

}  // namespace varok::game::gui::test
