/*
 * Runs the radio mini game without the application or any image files. A RadioGame writes its
 * document to a temporary folder and loads it on construction, with its skin already installed for
 * lookups. Nothing is played until create() turns the document into settings and a game. From then
 * on step() and signal() are what move time, while tune() works the player's controls without any
 * update. to_transmitting() chains these up to the state where send() can key a code.
 */
#pragma once
// A radio of the test's own: a document written to a temporary folder, a skin that answers the
// language texts (the alphabet and the message) and paints text with a box font, and pictures
// made in memory. on_event and on_second_event are counted.
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Core/MiniGamesXml.h"
#include "framework/graphics/MemoryImage.h"
#include "minigames/radio/Radio.h"
#include "minigames/radio/RadioSettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/SpotTestFont.h"
#include "support/TempFolder.h"

namespace varok::radio::test {

class RadioSkin : public gleam::SkinAccess {
 public:
  // Installs the skin in the global slot. The destructor sets the slot to null and not to an
  // earlier skin, so two of these must not overlap.
  RadioSkin() { gleam::set_skin_access(this); }
  ~RadioSkin() override { gleam::set_skin_access(nullptr); }
  // A copy's destructor would empty the global slot while the first skin is still in use.
  RadioSkin(const RadioSkin&) = delete;
  RadioSkin& operator=(const RadioSkin&) = delete;

  std::u16string text(const std::string& key) const override {
    // An unknown key answers itself, widened byte by byte, so a missing text shows up as its key;
    // this suits plain ASCII keys.
    auto it = texts.find(key);
    return it != texts.end() ? it->second : std::u16string(key.begin(), key.end());
  }
  bool text_exist(const std::string& key) const override { return texts.count(key) != 0; }
  Gleam::Font* find_font(const std::string& id) override { return id == "radio" ? &font : nullptr; }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    // A fresh blank picture per call: the file need not exist, and two requests for one name do
    // not share an image.
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    image->CreateBlank(40, 30);
    image->ClearAll();
    return image;
  }

  // Each letter is followed by its Morse code, so "...---..." keys the message. A test that wants
  // other texts changes them before create().
  std::map<std::string, std::u16string> texts{{"radio/alphabet", u"S...O---E."}, {"radio/message", u"SOS"}};
  testing_support::SpotTestFont font{10};
};

// Length 40..120 by 10 and amplitude 10..50 by 5; the player starts at 60 and 20, the target at
// 100 and 40, changing after 2 to 4 s.
inline std::string RadioDocument(const std::string& extra = "", const std::string& length = "length=\"100\"",
                                 const std::string& amplitude_range = "value_min=\"10\" value_max=\"50\"",
                                 const std::string& rows = "elements_num_in_col=\"2\"") {
  // The arguments are pasted in as raw attribute text: `extra` into the radio tag, the others into
  // their own elements. An empty `length` therefore leaves the attribute out altogether.
  return "<mini_games><radio graphics_dir=\"radio\" lang_xml_path=\"radio\" wave_dst_change_time_interval=\"2;4\" "
         "wave_matched_effect_time=\"0.5\" wave_matched_color=\"0;255;0\" wave_vibration_speed_initial=\"40\" "
         "wave_vibration_k=\"80\" wave_vibration_friction_k=\"3\" background_1_pos=\"100;50\" "
         "background_1_appearing_time=\"0.25\" click_short_time=\"0.3\" " +
         extra +
         ">"
         "<wave_dst_params " +
         length +
         " amplitude=\"40\" color=\"255;0;0\" speed=\"50\"><out_box position=\"10;20\" dimensions=\"200;80\"/>"
         "</wave_dst_params>"
         "<wave_user_params length=\"60\" amplitude=\"20\" color=\"0;0;255\" speed=\"80\"><out_box position=\"10;20\" "
         "dimensions=\"200;80\"/></wave_user_params>"
         "<changing_length value_min=\"40\" value_max=\"120\" step_abs=\"10\" wave_dst_changing_speed=\"40\"/>"
         "<changing_amplitude " +
         amplitude_range +
         " step_abs=\"5\" wave_dst_changing_speed=\"20\"/>"
         "<alphabet font_id=\"radio\" color=\"1;2;3\" pos=\"300;40\" elements_interval=\"60;20\" " +
         rows +
         "/>"
         "<message font_id=\"radio\" color=\"4;5;6\" position=\"300;200\" dimensions=\"200;40\"/>"
         "<message_sent font_id=\"radio\" color=\"7;8;9\" pos=\"300;260\"/>"
         "<dots_and_dashes_curr font_id=\"radio\" color=\"10;11;12\" pos=\"300;290\"/>"
         "<transmitting_indicator font_id=\"radio\" color=\"13;14;15\" position=\"20;120\"/>"
         "</radio></mini_games>";
}

struct RadioGame {
  explicit RadioGame(const std::string& document = RadioDocument()) {
    // The unnamed stream closes at the end of this statement, so the document is complete on disk
    // before the reader opens it.
    std::ofstream(folder / "mini_games.xml") << document;
    reader.load(folder / "mini_games.xml");
  }

  // Reads the settings and creates the game; the settings' error escapes.
  void create() {
    settings = std::make_shared<RadioSettings>(reader, "radio", [] { return math::Point2<int>{}; });
    // The callbacks are in place before the game is created, so events raised during creation
    // count too.
    settings->on_event = [this] { ++events; };
    settings->on_second_event = [this] { ++second_events; };
    game.create(settings, nullptr);
  }
  void step(int count = 1, float dt = 0.05f) {
    for (int i = 0; i < count; ++i) game.update(dt);
  }
  // The player's wave stepped onto the target values.
  void tune() {
    // Half a step of tolerance avoids comparing floats for equality. From 60 to 100 by 10, the
    // first loop runs while the length is below 95: four presses. The cap of 40 ends a loop whose
    // wave never arrives.
    const RadioChangingParams& l = settings->changing_length;
    const RadioChangingParams& a = settings->changing_amplitude;
    for (int i = 0; i < 40 && game.user_wave().length < game.target_length() - l.step_abs * 0.5f; ++i)
      game.inc_wave_user_length();
    for (int i = 0; i < 40 && game.user_wave().length > game.target_length() + l.step_abs * 0.5f; ++i)
      game.dec_wave_user_length();
    for (int i = 0; i < 40 && game.user_wave().amplitude < game.target_amplitude() - a.step_abs * 0.5f; ++i)
      game.inc_wave_user_amplitude();
    for (int i = 0; i < 40 && game.user_wave().amplitude > game.target_amplitude() + a.step_abs * 0.5f; ++i)
      game.dec_wave_user_amplitude();
  }
  // Tuned, matched and faded in: transmitting.
  void to_transmitting() {
    // Calls create() itself. Tuning comes before the first update, so the target has had no time
    // to change.
    create();
    tune();
    step();
    // Gives up after 100 updates, 5 s of play, without failing the test; the caller has to check
    // the state.
    for (int i = 0; i < 100 && game.state() != Radio::state_transmitting; ++i) step();
  }
  // The switch held for `held` seconds of play.
  void signal(float held) {
    game.on_transmitter_on();
    // The whole hold is one update of `held` seconds.
    game.update(held);
    game.on_transmitter_off();
  }
  void send(const std::string& code) {
    // 0.1 and 0.5 s lie on either side of the document's click_short_time of 0.3. Any character
    // but a dot is held long, and no time passes between signals.
    for (char c : code) signal(c == '.' ? 0.1f : 0.5f);
  }

  // Members are destroyed in reverse order, so the folder and the installed skin outlive the game,
  // its settings and the reader.
  testing_support::TempFolder folder;
  RadioSkin skin;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<RadioSettings> settings;
  Radio game;
  int events = 0;
  int second_events = 0;
};

}  // namespace varok::radio::test
