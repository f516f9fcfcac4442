#pragma once
// A mini-game kind for tests: it records what the host calls, shows a state and a cursor request
// that the test sets, and is won when the test says so.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/MiniGamePrecomputeData.h"

namespace testing_support {

class FakeMiniGame : public varok::gleam::MiniGameBase {
 public:
  void create(std::shared_ptr<varok::gleam::MiniGameSettingsBase> given,
              std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> data) override {
    settings = std::move(given);
    precomputed = std::move(data);
    calls.push_back("create");
  }
  void draw(Gleam::Graphics& /*g*/) override { ++draws; }
  bool is_finished() override { return finished; }
  int state() const override { return shown_state; }
  void set_state(int state) { shown_state = state; }

  std::shared_ptr<varok::gleam::MiniGameSettingsBase> settings;
  std::shared_ptr<varok::gleam::MiniGamePrecomputeDataBase> precomputed;
  std::vector<std::string> calls;
  // What on_update sees and does: the flags of the buttons, and the request it then makes.
  std::vector<float> updates;
  int request_in_update = 0;
  // Called from on_update when set.
  std::function<void()> on_each_update;
  bool finished = false;
  int draws = 0;
  int shown_state = 0;

 protected:
  void on_update(float dt) override {
    updates.push_back(dt);
    if (request_in_update != 0) set_cursor_request(request_in_update);
    if (on_each_update) on_each_update();
  }
  void on_select_press() override { calls.push_back(select_down() ? "select press, down" : "select press, up"); }
  void on_select_release() override {
    calls.push_back(select_down() ? "select release, down" : "select release, up");
  }
  void on_context_press() override { calls.push_back(context_down() ? "context press, down" : "context press, up"); }
  void on_context_release() override {
    calls.push_back(context_down() ? "context release, down" : "context release, up");
  }
};

}  // namespace testing_support
