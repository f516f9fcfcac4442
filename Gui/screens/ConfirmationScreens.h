#pragma once
// The small modal questions: leave the game, shuffle the match-lines board, restart the level,
// remove a player, clear the results, take an object. Each shows the title and text of its skin
// key with an OK button and (but the shuffle question) a cancel button; Enter answers as OK and
// Escape as cancel. Every answer pops the screen first and then reports, but the take-object
// question, which sends its answer on the game-action bus and then pops.
#include <functional>
#include <memory>
#include <string>

#include "Gui/screens/ModalScreenWithText.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

// The buttons and the push effect of a question, on the suffixes "/ok" and "/cancel" of its key.
class ConfirmationScreen : public ModalScreenWithText {
 public:
  ConfirmationScreen(gleam::ScreenSystem& system, const std::string& skin_key, bool with_cancel);
  ~ConfirmationScreen() override;

  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }
  gleam::ImageTextPushButton& ok_button() { return *m_ok; }
  // Null for a question without one.
  gleam::ImageTextPushButton* cancel_button() { return m_cancel.get(); }

 private:
  std::unique_ptr<gleam::ImageTextPushButton> m_ok;
  std::unique_ptr<gleam::ImageTextPushButton> m_cancel;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

class ConfirmCloseGameScreen : public ConfirmationScreen {
 public:
  static std::shared_ptr<ConfirmCloseGameScreen> create(gleam::ScreenSystem& system);
  explicit ConfirmCloseGameScreen(gleam::ScreenSystem& system);
  void set_on_cancel(std::function<void()> callback) { m_on_cancel = std::move(callback); }
  void on_forward() override;
  void on_cancel() override;

 private:
  std::function<void()> m_on_cancel;
};

class MatchLinesNeedShuffleScreen : public ConfirmationScreen {
 public:
  static std::shared_ptr<MatchLinesNeedShuffleScreen> create(gleam::ScreenSystem& system);
  explicit MatchLinesNeedShuffleScreen(gleam::ScreenSystem& system);
  void on_forward() override;
  void on_cancel() override;
};

// The play field's restart stands in for the play field itself, which is not part of the
// program yet.
class ConfirmLevelRestartScreen : public ConfirmationScreen {
 public:
  static std::shared_ptr<ConfirmLevelRestartScreen> create(gleam::ScreenSystem& system,
                                                           std::function<void()> restart_level);
  ConfirmLevelRestartScreen(gleam::ScreenSystem& system, std::function<void()> restart_level);
  void on_forward() override;
  void on_cancel() override;

 private:
  std::function<void()> m_restart_level;
};

class ConfirmRemovePlayerScreen : public ConfirmationScreen {
 public:
  static std::shared_ptr<ConfirmRemovePlayerScreen> create(gleam::ScreenSystem& system, const std::string& name);
  ConfirmRemovePlayerScreen(gleam::ScreenSystem& system, const std::string& name);
  void on_forward() override;
  void on_cancel() override;
  void on_draw(Gleam::Graphics& g) override;
  const gleam::StringSpot& name_line() const { return m_name; }

 private:
  gleam::StringSpot m_name;
};

class ConfirmRemoveResultsScreen : public ConfirmationScreen {
 public:
  static std::shared_ptr<ConfirmRemoveResultsScreen> create(gleam::ScreenSystem& system);
  explicit ConfirmRemoveResultsScreen(gleam::ScreenSystem& system);
  void on_forward() override;
  void on_cancel() override;
};

// Sends game action 31 with true for OK, false for cancel or Escape.
class ConfirmTakeObjScreen : public ConfirmationScreen {
 public:
  // The value is the play field's, kept for it.
  static std::shared_ptr<ConfirmTakeObjScreen> create(gleam::ScreenSystem& system, int value);
  ConfirmTakeObjScreen(gleam::ScreenSystem& system, int value);
  void on_forward() override;
  void on_cancel() override;
  int value() const { return m_value; }

 private:
  void answer(bool take);
  int m_value;
};

}  // namespace varok::game::gui
