#pragma once
// The modal screens of players and play: type a new player's name, pick, create or remove a
// player, load the saved game or start anew, and choose campaign or single play. Only the
// select-player screen changes the players; the others report the choice through a callback,
// whose receiver pops them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Gui/play/BasicScreen.h"
#include "Gui/screens/ModalScreenWithText.h"
#include "src/varok/gleam/TextSpot.h"

namespace varok::gleam {
class EditBox;
class ImageTextPushButton;
class ListBox;
}  // namespace varok::gleam

namespace varok::game::core {
class ProfilesList;
class Session;
}  // namespace varok::game::core

namespace varok::game::gui {

// A typed name without the spaces (and tabs, and no-break spaces) before and after it: what is
// checked and stored of it.
std::u16string trimmed_player_name(const std::u16string& name);

// Whether a typed name may make a new player: trimmed, not empty and no player's name, compared
// byte for byte (case counts) in the narrow code page.
bool new_player_name_acceptable(const std::u16string& name, const core::ProfilesList& profiles);

class NewPlayerScreen : public BasicModalScreen {
 public:
  NewPlayerScreen(gleam::ScreenSystem& system, bool cancel_allowed);
  ~NewPlayerScreen() override;
  static std::shared_ptr<NewPlayerScreen> create(gleam::ScreenSystem& system, bool cancel_allowed);

  // OK calls it with the typed name, cancel with the empty text.
  void set_on_name(std::function<void(const std::string&)> on_name) { m_on_name = std::move(on_name); }
  void on_activated() override;
  void on_calculate() override;
  void on_cancel() override;
  void on_forward() override;
  void on_draw(Gleam::Graphics& g) override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }

  void check_name();
  gleam::EditBox& name_box() const { return *m_edit; }
  gleam::ImageTextPushButton& ok_button() const { return *m_ok; }
  gleam::ImageTextPushButton& cancel_button() const { return *m_cancel; }

 private:
  std::unique_ptr<gleam::EditBox> m_edit;
  std::unique_ptr<gleam::ImageTextPushButton> m_ok;
  std::unique_ptr<gleam::ImageTextPushButton> m_cancel;
  gleam::TextSpot m_prompt;
  std::function<void(const std::string&)> m_on_name;
  bool m_cancel_allowed;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
  bool m_focus_pending = false;
};

class SelectPlayerScreen : public BasicModalScreen {
 public:
  explicit SelectPlayerScreen(gleam::ScreenSystem& system);
  ~SelectPlayerScreen() override;
  static std::shared_ptr<SelectPlayerScreen> create(gleam::ScreenSystem& system);

  void on_activated() override;
  void on_calculate() override;
  void on_cancel() override;
  void on_forward() override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }

  void choose(int index);
  void on_new_player();
  void on_name(const std::string& name);
  void on_remove_player();
  void fill_list();

  gleam::ImageTextPushButton& ok_button() const { return *m_ok; }
  gleam::ImageTextPushButton& new_player_button() const { return *m_new_player; }
  gleam::ImageTextPushButton& remove_player_button() const { return *m_remove_player; }
  gleam::ListBox& list() const { return *m_list; }

 private:
  std::unique_ptr<gleam::ImageTextPushButton> m_ok;
  std::unique_ptr<gleam::ImageTextPushButton> m_new_player;
  std::unique_ptr<gleam::ImageTextPushButton> m_remove_player;
  std::unique_ptr<gleam::ListBox> m_list;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

// Notifies 0 for cancel or Escape, 1 for load saved game, 2 for start new game.
class ContinueSavedGameScreen : public ModalScreenWithText {
 public:
  explicit ContinueSavedGameScreen(gleam::ScreenSystem& system);
  ~ContinueSavedGameScreen() override;
  static std::shared_ptr<ContinueSavedGameScreen> create(gleam::ScreenSystem& system);

  void on_cancel() override;
  void on_draw(Gleam::Graphics& g) override;
  gleam::PushScreenEffect* push_screen_effect() override { return m_push_effect.get(); }
  void answer(int32_t code);
  gleam::ImageTextPushButton& load_button() const { return *m_load; }
  gleam::ImageTextPushButton& start_new_button() const { return *m_start_new; }
  gleam::ImageTextPushButton& cancel_button() const { return *m_cancel; }

 private:
  gleam::StringSpot m_score;
  gleam::StringSpot m_game_stage;
  std::unique_ptr<gleam::ImageTextPushButton> m_load;
  std::unique_ptr<gleam::ImageTextPushButton> m_start_new;
  std::unique_ptr<gleam::ImageTextPushButton> m_cancel;
  std::unique_ptr<gleam::PushScreenEffect> m_push_effect;
};

// Notifies 0 for campaign, 1 for single play, 2 for back.
class SelectGameModeScreen : public ModalScreenWithText {
 public:
  explicit SelectGameModeScreen(gleam::ScreenSystem& system);
  ~SelectGameModeScreen() override;
  static std::shared_ptr<SelectGameModeScreen> create(gleam::ScreenSystem& system);
  void answer(int32_t code);

 private:
  std::unique_ptr<gleam::ImageTextPushButton> m_campaign;
  std::unique_ptr<gleam::ImageTextPushButton> m_single;
  std::unique_ptr<gleam::ImageTextPushButton> m_back;
};

}  // namespace varok::game::gui
