#pragma once
// The file list that the level editor's import buttons open, in place of a system open-file
// dialog: a panel over the play field with the folder in an edit field, the folder's subfolders
// and the files of the asked kinds, several files chosen by clicks, and OK and Cancel. Installed
// as the program's file chooser (platform/FileChooser.h), it keeps the program running until
// the developer answers, as a modal dialog does: shown above everything of the play field, it
// alone takes the mouse and the keys meanwhile, and the press that answers it reaches nothing
// else.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/varok/gleam/Control.h"
#include "src/varok/math/Rect.h"

namespace varok::game::gui {

class FileListPanel : public gleam::Control {
 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 380;
  static constexpr int kRows = 16;

  explicit FileListPanel(gleam::Control& parent);
  ~FileListPanel() override;

  // Shows the panel and calls step (one pass of the program's loop; false when the program
  // stops) until the developer answered. The chosen files' full paths, or none for Cancel.
  std::optional<std::vector<std::string>> choose(std::string_view title, const std::vector<std::string>& extensions,
                                                 const std::function<bool()>& step);
  // The panel answers platform::choose_files until it goes.
  void install_as_chooser(std::function<bool()> step);

  // --- What the developer does, and what a test does in their place ---
  // Shows the panel with the files of the last folder (the working folder the first time).
  void open(std::string_view title, const std::vector<std::string>& extensions);
  // As typed into the field: the list follows the folder when there is one.
  void set_folder(const std::string& folder);
  const std::string& folder() const;
  // The lines of the list: ".." and the subfolders (ending in "/"), then the files.
  const std::vector<std::string>& entries() const;
  // A file is chosen or, chosen already, let go; a folder is entered.
  void click_entry(size_t index);
  // Full paths, in the order they were chosen.
  const std::vector<std::string>& chosen() const;
  void press_ok();
  void press_cancel();
  bool answered() const;
  // Whether the press at the window point is the one on OK or Cancel that answered the list:
  // that press reaches the play field after the list is gone, and is no press on the scene. Asked
  // once for every press; the answer is forgotten then.
  bool take_answering_press(math::Point2<int> at);
  const std::optional<std::vector<std::string>>& answer() const;
  // In panel coordinates.
  math::Rect2<int> entry_rect(int row) const;
  math::Rect2<int> ok_rect() const;
  math::Rect2<int> cancel_rect() const;
  math::Rect2<int> field_rect() const;

  void accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) override;
  void process_event(gleam::ProcessResult& result, const gleam::events::Event& event) override;
  void on_update(float seconds) override;
  void on_draw(Gleam::Graphics& g) override;
  void on_left_down(int x, int y) override;

 private:
  // Hidden, its modal layer gone.
  void close();

  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui
