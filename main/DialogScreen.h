#pragma once
// One dialog of a quest's sub-quest as a modal screen, item by item: a phrase (the talker's
// picture and name and the words, perhaps over a picture that replaces the background) or a
// question with a button per answer that holds. The player steps back and forth and leaves by
// skip, by OK on the last phrase or by an answer on the last item; the screen pops itself and
// then calls its notify callback. The screen changes nothing in the quests model but what an
// answer's actions do.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/ImagesCache.h"
#include "Gui/play/BasicScreen.h"
#include "Gui/play/PushScreenEffects.h"
#include "src/varok/gleam/Buttons.h"
#include "src/varok/gleam/ImageSpot.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"
#include "src/varok/gleam/gui/TextSpotProp.h"
#include "src/varok/gleam/quests/Quest.h"

namespace varok::game::gui {

class ScreenDataBasic;
class DialogScreenData;

class DialogScreen : public BasicScreen {
 public:
  class DialogPage : public gleam::quests::QuestDialogEvents {
   public:
    DialogPage(DialogScreen& screen, const gleam::quests::QuestDialog* dialog, std::string dialog_key);
    ~DialogPage() override;

    void on_phrase(const gleam::quests::QuestDialogPhrase& phrase, const std::string& key) override;
    void on_question(const gleam::quests::QuestDialogQuestion& question) override;

    // Shows the item at the index (nothing past the end) and sets the buttons.
    void show(int32_t index);
    void next() { show(m_index + 1); }
    void previous() { show(m_index - 1); }
    void update_buttons();
    void draw(Gleam::Graphics& g);

    int32_t index() const { return m_index; }
    const gleam::quests::QuestDialog* dialog() const { return m_dialog; }
    Gleam::Image* phrase_picture() const { return m_phrase_picture.get(); }
    const gleam::ImageSpot& talker() const { return m_talker; }
    const gleam::TextSpotProp& talker_name() const { return *m_talker_name; }
    const gleam::TextSpotProp& text() const { return *m_text; }
    // On a phrase page the OK button; on a question page one button per answer that holds.
    const std::vector<std::shared_ptr<gleam::ImageTextPushButton>>& item_buttons() const { return m_item_buttons; }
    gleam::ImagePushButton& next_button() { return m_next; }
    gleam::ImagePushButton& prev_button() { return m_prev; }
    gleam::ImageTextPushButton& skip_button() { return m_skip; }

   private:
    void set_text(const std::u16string& text, const std::string& key);
    // Buttons go at the next drawing: the one clicked may be among them.
    void clear_item_buttons();
    // The answer's actions, then its own dialog when it has one, else the next item or the end.
    void choose(const gleam::quests::QuestDialogAnswer& answer, size_t index);

    DialogScreen* m_screen;
    const gleam::quests::QuestDialog* m_dialog;
    std::string m_dialog_key;
    int32_t m_index = 0;
    std::shared_ptr<Gleam::Image> m_phrase_picture;
    gleam::ImageSpot m_talker;
    Gleam::Color m_name_colour;
    Gleam::Color m_text_colour;
    std::unique_ptr<gleam::TextSpotProp> m_talker_name;
    // The skin's place of the text, where the debug view outlines it.
    struct {
      math::Point2<int> position;
      math::Dimensions2 size;
    } m_text_rect;
    std::unique_ptr<gleam::TextSpotProp> m_text;
    std::vector<std::shared_ptr<gleam::ImageTextPushButton>> m_item_buttons;
    std::vector<std::shared_ptr<gleam::ImageTextPushButton>> m_retired_buttons;
    gleam::ImagePushButton m_next;
    gleam::ImagePushButton m_prev;
    gleam::ImageTextPushButton m_skip;
  };

  explicit DialogScreen(const DialogScreenData& data);
  ~DialogScreen() override;

  // Null, noted, unless the data is dialog data whose sub-quest was found.
  static std::shared_ptr<DialogScreen> create(const std::shared_ptr<ScreenDataBasic>& data);

  void set_notify(std::function<void()> callback) { m_notify = std::move(callback); }
  void set_on_text(std::function<void(const std::string&)> callback) { m_on_text = std::move(callback); }
  // Pops this screen, then tells whoever pushed it.
  void finish();
  // Shown over a level pushed behind it: of the screen's own picture only its skin's "panel" part
  // is drawn, so that the level shows above it. A phrase's picture still covers everything.
  void set_over_backdrop(bool over);
  // P writes the profiler's report and starts its counts afresh.
  void on_key_press(int key);

  void on_draw(Gleam::Graphics& g) override;
  gleam::PushScreenEffect* push_screen_effect() override { return &m_effect; }

  DialogPage& page() const { return *m_page; }
  const std::string& current_text_key() const { return m_current_text_key; }
  const std::string& dialog_text_key() const { return m_dialog_text_key; }
  gleam::quests::SubQuest* sub_quest() const { return m_sub_quest.get(); }
  lib::ImagesCache& resources() { return m_resources; }
  gleam::quests::QuestsEvents& events() { return m_events; }

 private:
  friend class DialogPage;
  // The phrase's picture while one shows, the screen's own background otherwise.
  void show_background();

  lib::ImagesCache m_resources;
  std::unique_ptr<gleam::Control> m_keys;
  Gleam::Image* m_background_orig = nullptr;
  std::shared_ptr<gleam::quests::SubQuest> m_sub_quest;
  std::shared_ptr<gleam::quests::QuestDialog> m_dialog;
  // Answers' actions run with the plain events; they change only the quests in memory.
  gleam::quests::QuestsEvents m_events;
  amber_vale::FaderPushScreenEffect m_effect;
  std::function<void()> m_notify;
  std::string m_current_text_key;
  std::string m_dialog_text_key;
  std::function<void(const std::string&)> m_on_text;
  std::shared_ptr<DialogPage> m_page;
  bool m_over_backdrop = false;
};

// The dialog screen's skin key, with which its data is made.
std::string string_from_default();

}  // namespace varok::game::gui
