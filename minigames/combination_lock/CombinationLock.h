#pragma once
// The combination lock: a lock picture with a row of rollers, each a ring of symbols with one in
// front. A click on a roller turns it by one symbol. The screen's check button tests the symbols in
// front against the code: when every roller shows its symbol of the code and none is turning, the
// lock opens, the rollers take no more clicks, and the completion animation plays; once it has
// played the game is won. The code and the symbols are language texts.
#include <memory>
#include <string>
#include <vector>

#include "src/varok/gleam/MiniGameBase.h"

namespace Gleam {
class Image;
}

namespace varok::game::lib {
class ImagesCache;
class UniversalDrawer;
}  // namespace varok::game::lib

namespace varok::combination_lock {

class CombinationLockRoller;
class CombinationLockSettings;

// What the code test reads of one roller.
struct RollerReading {
  bool idle = true;
  int symbol_index = 0;
  std::u16string symbols;
};

// Every roller rests and shows the code's character of its position; a code shorter than the
// rollers never opens (the rest compare with the text's end), characters past the rollers are not
// read. A symbol index outside its text is reported and does not open.
bool code_opens(const std::u16string& code, const std::vector<RollerReading>& rollers);

class CombinationLock : public gleam::MiniGameBase {
 public:
  CombinationLock();
  ~CombinationLock() override;

  // A roller per position of the settings, and the completion animation hidden. A body picture
  // that cannot be loaded raises MiniGameSettingsError (a roller without one could be neither
  // clicked nor drawn); a missing font raises the skin's error.
  void create(std::shared_ptr<gleam::MiniGameSettingsBase> settings,
              std::shared_ptr<gleam::MiniGamePrecomputeDataBase> precomputed) override;
  // The background, the clue, the rollers in order, the wrong-code words while they show, the
  // completion animation.
  void draw(Gleam::Graphics& g) override;
  // Opened and the completion has played.
  bool is_finished() override;
  // Lets go of the settings and the pictures; the lock is closed again.
  void clear();

  // The check button: opens the lock when the code matches; nothing once it is open. A wrong code
  // shows the wrong-code words for their time.
  void check_code();
  bool code_matches() const;
  bool opened() const;
  // Roller i's symbols, read from the language texts at each use.
  std::u16string roller_chars(size_t index) const;
  // Loaded once through the game's store; a missing picture is reported and gives empty.
  std::shared_ptr<Gleam::Image> image(const std::string& name);
  // Null before create and after clear.
  const CombinationLockSettings* settings() const;
  const std::vector<std::shared_ptr<CombinationLockRoller>>& rollers() const;
  const game::lib::UniversalDrawer& complete_drawer() const;
  // Seconds played since the lock opened.
  float open_time() const;
  // The clue's words on the board (empty without a place for them) and whether the words of a
  // wrong code show now.
  std::u16string clue() const;
  bool wrong_shown() const;

 protected:
  void on_update(float dt) override;
  void on_select_press() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::combination_lock
