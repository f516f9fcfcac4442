#pragma once
// Stands in for the mini-game kinds not built yet: a slate that names the type and the key. Enter
// held at a frame wins it; it takes no other input. Each kind, as it comes, takes its type out of
// the placeholder's rows in main/MiniGameKinds.cpp; the placeholder goes with the last of them.
#include <memory>
#include <string>
#include <utility>

#include "Core/MiniGameType.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Graphics.h"
#include "main/MiniGameKinds.h"
#include "platform/WinMessages.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/InputEvents.h"
#include "src/varok/gleam/MiniGameBase.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

class MiniGamePlaceholderSettings : public gleam::MiniGameSettingsBase {
 public:
  MiniGamePlaceholderSettings(int type_, std::string key_, MiniGameEvents events_)
      : type(type_), key(std::move(key_)), events(std::move(events_)) {}

  int type;
  std::string key;
  MiniGameEvents events;
};

class MiniGamePlaceholder : public gleam::MiniGameBase {
 public:
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> /*precomputed*/) override {
    m_settings = std::dynamic_pointer_cast<MiniGamePlaceholderSettings>(settings);
    m_won = false;
  }
  void draw(Gleam::Graphics& g) override {
    if (!m_settings) return;
    g.SetColor(Gleam::Color(64, 80, 96));
    g.FillRect(112, 96, 800, 544);
    g.SetColor(Gleam::Color(236, 240, 244));
    g.SetFont(gleam::skin_access().find_font("FONT_TEXT"));
    g.DrawString(to_wide("mini-game " + std::string(mini_game_type_name(m_settings->type)) + " \"" +
                         m_settings->key + "\""),
                 136, 140);
    g.DrawString(u"Enter solves it", 136, 180);
  }
  bool is_finished() override { return m_won; }

 protected:
  void on_update(float /*dt*/) override {
    if (input() != nullptr && input()->key_down(static_cast<int>(platform::VK_RETURN))) m_won = true;
  }

 private:
  std::shared_ptr<MiniGamePlaceholderSettings> m_settings;
  bool m_won = false;
};

}  // namespace varok::game::gui
