#pragma once
// The screen of the level action "scenario_action": the first phrase of a quest sub-quest's
// dialog beside an illustration, with a "next" button. Next files the dialog's diary record in the
// player's progress, runs the sub-quest's actions, closes the screen and then calls the close
// callback. An id that names no sub-quest (or a sub-quest without a dialog) shows the picture
// alone, and next goes on without a record or actions.
#include <functional>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/play/PushScreenEffects.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/ImageSpot.h"
#include "src/varok/gleam/gui/TextSpotProp.h"
#include "src/varok/gleam/quests/Quest.h"

namespace varok::amber_vale {

class ScenarioActionScreen : public game::gui::BasicScreen {
 public:
  class DialogPage : public gleam::quests::QuestDialogEvents {
   public:
    DialogPage(ScenarioActionScreen& screen, const gleam::quests::QuestDialog* dialog, std::string image_name);
    ~DialogPage() override;

    void on_phrase(const gleam::quests::QuestDialogPhrase& phrase, const std::string& key) override;
    void fill_phrase(const gleam::quests::QuestDialogPhrase& phrase, const std::string& key);
    // The illustration alone, where there is no phrase to show it beside.
    void show_image();
    void draw(Gleam::Graphics& g);

    const gleam::ImageSpot& image() const { return m_image; }
    const gleam::TextSpotProp& text() const { return *m_text; }
    gleam::ImagePushButton& next_button() { return m_next; }

   private:
    ScenarioActionScreen* m_screen;
    const gleam::quests::QuestDialog* m_dialog;
    std::string m_image_name;
    gleam::ImageSpot m_image;
    Gleam::Color m_colour;
    std::unique_ptr<gleam::TextSpotProp> m_text;
    gleam::ImagePushButton m_next;
    game::lib::ImagesCache m_images;
  };

  ScenarioActionScreen(gleam::ScreenSystem& system, std::shared_ptr<gleam::quests::SubQuest> sub_quest,
                       const std::string& image_name);
  ~ScenarioActionScreen() override;

  void set_on_close(std::function<void()> callback) { m_on_close = std::move(callback); }
  void on_next();

  void on_draw(Gleam::Graphics& g) override;
  gleam::PushScreenEffect* push_screen_effect() override { return &m_fader; }

  DialogPage& page() const { return *m_page; }
  const std::string& text_key() const { return m_text_key; }
  gleam::quests::QuestsEvents& events() { return m_events; }

 private:
  // The screen's own: the actions run with it for the screen's whole life.
  gleam::quests::QuestsEvents m_events;
  std::shared_ptr<gleam::quests::SubQuest> m_sub_quest;
  std::shared_ptr<gleam::quests::QuestDialog> m_dialog;
  std::shared_ptr<DialogPage> m_page;
  FaderPushScreenEffect m_fader;
  std::string m_text_key;
  std::function<void()> m_on_close;
  bool m_closed = false;
};

}  // namespace varok::amber_vale
