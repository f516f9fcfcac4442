#include "Gui/editor/PlayFieldEditorTools.h"

#include <optional>

#include "Core/ObjsDataReader.h"
#include "Gui/scene/DifferencesMirror.h"
#include "Gui/editor/EditorInterface.h"
#include "Gui/editor/EditorLibrary.h"
#include "Gui/editor/EditorPanel.h"
#include "Gui/editor/FileListPanel.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "Gui/play/SeparateWindowFrame.h"
#include "framework/widgets/WidgetHost.h"
#include "logic/DynamicObj.h"
#include "logic/Game.h"
#include "logic/LevelMarking.h"
#include "logic/Mission.h"
#include "logic/ObjsMap.h"
#include "platform/MessageBox.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/utils.h"

namespace varok::game::gui {

namespace {

constexpr int kKeyF4 = 0x73;
constexpr int kKeyF5 = 0x74;
constexpr int kKeyF6 = 0x75;
constexpr int kKeyF7 = 0x76;
constexpr int kKeyDelete = 0x2E;
constexpr int kKeyC = 0x43;
constexpr int kKeyE = 0x45;
constexpr int kKeyV = 0x56;
constexpr int kKeyX = 0x58;
constexpr int kKeyZ = 0x5A;
constexpr int kKeyOemPlus = 0xBB;
constexpr int kKeyOemMinus = 0xBD;

bool cheating() { return gleam::app_config().get<bool>("debug/@cheating", false); }

// The object shown in its own window leaves it when it lies under the point (drawing
// coordinates), as a right press of the editor asks.
void close_separate_window_at(logic::Game& game, const logic::Vector2F& p) {
  const std::shared_ptr<logic::DynamicObj> shown = game.dyn_obj_in_separate_window().lock();
  if (!shown) return;
  for (const logic::ObjsMap::Weak& weak : game.objs_map().find(game, p)) {
    if (weak.lock().get() != static_cast<logic::MaterialObj*>(shown.get())) continue;
    SeparateWindowFrame::close(game);
    return;
  }
}

}  // namespace

// The built-in dialog stands where the editor's control stands, wherever F5 and F7 put it.
PlayFieldEditorTools::PlayFieldEditorTools(GameDesktop& desktop, CampaignSource campaign)
    : m_desktop(desktop), m_campaign(std::move(campaign)) {
  m_library = std::make_unique<EditorLibrary>(EditorPanel::loader(
      desktop,
      [this] {
        const EditorInterface* editor = m_editor.get();
        if (editor == nullptr) return math::Rect2<int>{};
        const math::Point2<int> at = editor->position();
        const math::Dimensions2 size = editor->dimensions();
        return math::Rect2<int>{at.x, at.y, at.x + static_cast<int>(size.width), at.y + static_cast<int>(size.height)};
      },
      [this](EditorPanel* panel) {
        m_panel = panel;
        panel->set_editing([this] { return m_editor && m_desktop.game().edit_mode() == 1; });
      }));
}

PlayFieldEditorTools::~PlayFieldEditorTools() = default;

void PlayFieldEditorTools::create_editor() {
  if (m_editor) return;
  m_editor = std::make_unique<EditorInterface>(m_desktop);
  m_editor->set_campaign_source(m_campaign);
  m_desktop.set_editor(m_editor.get());
  m_editor->hide();
  m_library->set_callbacks(m_editor->build_callbacks());
  // While the developer chooses, the program goes on running, as under a modal dialog.
  m_file_list = std::make_unique<FileListPanel>(m_desktop);
  m_file_list->install_as_chooser([] {
    Gleam::WidgetHost* host = Gleam::GetWidgetHost();
    return host != nullptr && host->PumpAndUpdateStep(nullptr);
  });
}

EditorInterface* PlayFieldEditorTools::editor() const { return m_editor.get(); }
EditorLibrary& PlayFieldEditorTools::editor_library() const { return *m_library; }
EditorPanel* PlayFieldEditorTools::editor_panel() const { return m_panel; }

// The built-in dialog stands on the editor's control, so it shows and hides with it.
void PlayFieldEditorTools::panel_follows_control() {
  if (m_panel != nullptr && m_editor) m_panel->follow_control(m_editor->is_visible());
}

void PlayFieldEditorTools::toggle_edit_mode() {
  EditorInterface* editor = m_editor.get();
  if (editor == nullptr) return;
  logic::Game& game = m_desktop.game();
  core::ObjsDataReader* reader = m_desktop.objs_data_reader();
  if (game.edit_mode() == 1) {
    // Places changed since the last save would be taken afresh from the level on the next entry.
    if (!editor->may_drop_places("leaving the editor")) return;
    // Whatever was imported and not saved goes with the unsaved places.
    editor->drop_pending_imports();
    editor->hide();
    panel_follows_control();
    m_library->hide_dialog();
    if (reader != nullptr) reader->leave_edit_mode();
    // The level's own markup keeps its places until the editor saves; the check runs on a copy
    // that holds the editor's.
    logic::LevelMarking check = game.marking();
    check.places() = editor->place_list();
    if (!check.check_marking(game))
      platform::message_box("Алгоритм авторазметки не всегда сможет заполнить уровень в соответствии с заданием",
                            "Error", platform::kMbOk);
    editor->clear_places_view();
    // The head-up display's panels opened while editing close with it.
    if (Interface* hud = m_desktop.interface_()) hud->clear_panels();
    game.set_edit_mode(0);
    return;
  }
  editor->set_visible(true);
  panel_follows_control();
  m_library->show_dialog();
  if (reader != nullptr) reader->enter_edit_mode();
  game.set_edit_mode(1);
  editor->update_param_limits();
  editor->settle_pending_imports();
}

// The level editor's keys; those that change places act only in edit mode and not while a text
// box of the editor's has the keyboard.
void PlayFieldEditorTools::on_key(int key) {
  EditorInterface* editor = m_editor.get();
  if (editor == nullptr || !cheating()) return;
  logic::Game& game = m_desktop.game();
  const bool edit = game.edit_mode() == 1 && !gleam::text_entry_focused();
  // In play the developer ends the mission at once: C completes it, X fails it.
  const bool play = game.edit_mode() == 0 && !gleam::text_entry_focused() && game.mission() != nullptr;
  switch (key) {
    case kKeyF4:
      toggle_edit_mode();
      break;
    case kKeyF5:
      editor->show_panel_left();
      panel_follows_control();
      m_library->show_dialog();
      break;
    case kKeyF6:
      editor->hide();
      panel_follows_control();
      break;
    case kKeyF7:
      editor->show_panel_right();
      panel_follows_control();
      break;
    case kKeyDelete:
      if (edit) editor->delete_selected_place();
      break;
    case kKeyC:
      if (edit) editor->copy_selected_place();
      if (play) game.mission()->force_complete();
      break;
    case kKeyV:
      if (edit) editor->paste_place();
      break;
    case kKeyZ:
      if (edit) editor->undo();
      break;
    case kKeyX:
      if (edit) editor->redo();
      if (play) game.mission()->fail();
      break;
    case kKeyE:
      if (edit &&
          platform::message_box("Обнулить всем точкам obj_everpresent ?", "Подтверждение",
                                platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes)
        editor->reset_everpresent(false);
      break;
    case kKeyOemPlus:
      if (edit) editor->next_index();
      break;
    case kKeyOemMinus:
      if (edit) editor->previous_index();
      break;
    default:
      break;
  }
}

bool PlayFieldEditorTools::takes_press(math::Point2<int> at) {
  // The press that answered the file list comes after the list has gone.
  if (m_file_list && m_file_list->take_answering_press(at)) return true;
  return m_panel != nullptr && m_panel->covers(at);
}

void PlayFieldEditorTools::on_press(bool select) {
  EditorInterface* editor = m_editor.get();
  if (editor == nullptr) return;
  logic::Game& game = m_desktop.game();
  const bool on_editor = editor->is_visible() && editor->contains_point(m_desktop.cursor_pos());
  if (select) {
    // A press on the editor's own control is not a press on the scene.
    if (game.edit_mode() != 0 && !on_editor) editor->pick_or_add_place();
    editor->on_select_press();
    return;
  }
  if (game.edit_mode() != 0 && !on_editor) {
    // An object opened in its own window under the pointer, or at the same place of the
    // differences' other picture, goes back first, so that the scene shows its place.
    const logic::Vector2F at = m_desktop.cursor_pos_f();
    close_separate_window_at(game, at);
    if (game.play_mode() == logic::search_differences)
      if (const std::optional<logic::Vector2F> other = DifferencesMirror::mirror(game.windows(), at))
        close_separate_window_at(game, *other);
    // The selected place takes its position for its parent's state as it is now.
    editor->apply_selected_place();
  }
  editor->start_right_drag();
}

void PlayFieldEditorTools::on_release(bool select) {
  if (!m_editor) return;
  if (select) {
    m_editor->release_handle();
  } else {
    m_editor->cancel_drag();
  }
}

void PlayFieldEditorTools::draw_over(Gleam::Graphics& g) {
  if (m_editor) m_editor->draw_debug_overlay(g);
  m_overlays.draw(g, m_desktop);
}

void PlayFieldEditorTools::before_play_field_goes(bool has_game) {
  if (!m_editor) return;
  // The editor's renderers point into its places: they let go before anything else goes.
  m_editor->drop_place_renderers();
  // Imports not saved with the level go with it.
  if (has_game) m_editor->drop_pending_imports();
}

PlayFieldEditorTools& install_editor_tools(GameDesktop& desktop, PlayFieldEditorTools::CampaignSource campaign) {
  auto tools = std::make_unique<PlayFieldEditorTools>(desktop, std::move(campaign));
  PlayFieldEditorTools& installed = *tools;
  desktop.set_editing(std::move(tools));
  if (cheating()) installed.create_editor();
  return installed;
}

PlayFieldEditorTools* editor_tools(const GameDesktop& desktop) {
  return dynamic_cast<PlayFieldEditorTools*>(desktop.editing());
}

}  // namespace varok::game::gui
