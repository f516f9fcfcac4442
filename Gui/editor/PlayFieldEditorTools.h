#pragma once
// The developer's tools over a play field: the way to the editor's dialog (always there), the
// level markup editor with its file list (made with debug/@cheating, or when asked), and the
// developer's overlays. They take the keys play leaves (F4 to F7, the place keys, C and X that end
// the mission at once), the presses and releases of the editor, and draw over the play field.
#include <functional>
#include <memory>

#include "Gui/editor/DeveloperOverlays.h"
#include "Gui/play/PlayFieldEditing.h"

namespace varok::game::core {
class CampaignBase;
}

namespace varok::game::gui {

class EditorInterface;
class EditorLibrary;
class EditorPanel;
class FileListPanel;
class GameDesktop;

class PlayFieldEditorTools final : public PlayFieldEditing {
 public:
  // The campaign whose levels the editor's level list offers, asked each time the list is made;
  // none: the list has no campaign.
  using CampaignSource = std::function<const core::CampaignBase*()>;

  PlayFieldEditorTools(GameDesktop& desktop, CampaignSource campaign);
  ~PlayFieldEditorTools() override;

  // The level markup editor (hidden, its callbacks bound), once; the play field's edited plane
  // follows it.
  void create_editor();
  // Null until made.
  EditorInterface* editor() const;
  EditorLibrary& editor_library() const;
  // The built-in dialog panel, null until the dialog library is first used.
  EditorPanel* editor_panel() const;
  // The file list of the import buttons, null until the editor is made.
  FileListPanel* file_list() const { return m_file_list.get(); }
  // F4 with debug/@cheating: edit mode on (the editor and its dialog shown, its lists filled) or
  // off (both hidden, the editor's places checked against the play parameters).
  void toggle_edit_mode();

  void on_key(int key) override;
  bool takes_press(math::Point2<int> at) override;
  void on_press(bool select) override;
  void on_release(bool select) override;
  void draw_over(Gleam::Graphics& g) override;
  void before_play_field_goes(bool has_game) override;

 private:
  void panel_follows_control();

  GameDesktop& m_desktop;
  CampaignSource m_campaign;
  // Its switches are read as the tools are made, with the play field.
  DeveloperOverlays m_overlays;
  // The dialog goes before the editor whose record it holds.
  std::unique_ptr<EditorInterface> m_editor;
  std::unique_ptr<EditorLibrary> m_library;
  // The built-in dialog once the library is loaded; it dies with the library.
  EditorPanel* m_panel = nullptr;
  // The file list of the editor's import buttons; it answers the program's file chooser.
  std::unique_ptr<FileListPanel> m_file_list;
};

// Gives the play field its developer's tools, with the editor when debug/@cheating is on: what the
// game screen does for every play field it builds, straight after building it.
PlayFieldEditorTools& install_editor_tools(GameDesktop& desktop, PlayFieldEditorTools::CampaignSource campaign = {});
// The play field's developer's tools; null when none are installed.
PlayFieldEditorTools* editor_tools(const GameDesktop& desktop);

}  // namespace varok::game::gui
