/*
 * Loads the editor dialog's module on first use, then shows or hides its dialog. Showing and
 * hiding both start with the one load attempt, which notes the entries the module has and hands it
 * the callbacks. Without a module both do nothing.
 */
#include "Gui/editor/EditorLibrary.h"

#include "src/varok/Error.h"

namespace varok::game::gui {

struct EditorLibrary::Impl {
  EditorDialogLoader loader;
  std::unique_ptr<EditorDialogModule> module;
  bool init_editor_dialog = false;
  bool show_editor_dialog = false;
  bool hide_editor_dialog = false;
  bool inited_editor_dialog = false;
  // Looked up as the library's fifth entry; nothing calls it.
  bool editor_dialog = false;
  bool shown = false;
  bool load_tried = false;
  EditorCallbacks* callbacks = nullptr;

  // The flag can be true only once a module is loaded, so testing it first keeps a null module
  // from being called.
  bool dialog_exists() const { return inited_editor_dialog && module->inited_editor_dialog(); }
};

EditorLibrary::EditorLibrary(EditorDialogLoader loader) : m(std::make_unique<Impl>()) {
  m->loader = std::move(loader);
}

// The library goes without being told to hide its dialog: it leaves with the play field.
EditorLibrary::~EditorLibrary() = default;

// Keeps the pointer without owning it; set after the load attempt, it no longer reaches the
// module.
void EditorLibrary::set_callbacks(EditorCallbacks* callbacks) { m->callbacks = callbacks; }

void EditorLibrary::load() {
  if (m->load_tried) return;
  // Set before the attempt, so a failed load is not tried again.
  m->load_tried = true;
  if (m->loader) m->module = m->loader("editor");
  if (!m->module) return;
  m->init_editor_dialog = m->module->has_entry("init_editor_dialog");
  m->show_editor_dialog = m->module->has_entry("show_editor_dialog");
  m->hide_editor_dialog = m->module->has_entry("hide_editor_dialog");
  m->inited_editor_dialog = m->module->has_entry("inited_editor_dialog");
  m->editor_dialog = m->module->has_entry("editor_dialog");
  if (m->callbacks == nullptr) expect_failed("m.callbacks");
  if (m->callbacks != nullptr && m->init_editor_dialog) m->module->init_editor_dialog(m->callbacks);
}

void EditorLibrary::show_dialog() {
  load();
  if (!m->show_editor_dialog || !m->dialog_exists()) return;
  m->module->show_editor_dialog();
  m->shown = true;
}

void EditorLibrary::hide_dialog() {
  load();
  if (!m->hide_editor_dialog || !m->dialog_exists()) return;
  m->module->hide_editor_dialog();
  m->shown = false;
}

// Tells which of show and hide last went through, without asking the module.
bool EditorLibrary::shown() const { return m->shown; }
bool EditorLibrary::loaded() const { return m->module != nullptr; }

}  // namespace varok::game::gui
