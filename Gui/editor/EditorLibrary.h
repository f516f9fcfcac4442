#pragma once
// The level editor's way to its dialog: the dialog library "editor" is found once, on first use,
// through a loader, and reached only by its five entry names. The program's loader gives the
// dialog panel built into the play field; tests give recording fakes. Without a library the
// editor works on and has no dialog.
#include <functional>
#include <memory>
#include <string>

namespace varok::game::gui {

struct EditorCallbacks;

// A loaded dialog library: it answers for each entry name whether it has that entry, and is
// called only through entries it has.
class EditorDialogModule {
 public:
  virtual ~EditorDialogModule() = default;
  virtual bool has_entry(const std::string& name) const = 0;
  virtual void init_editor_dialog(EditorCallbacks* callbacks) = 0;
  virtual void show_editor_dialog() = 0;
  virtual void hide_editor_dialog() = 0;
  virtual bool inited_editor_dialog() = 0;
};

// The library of the bare name, or null when there is none.
using EditorDialogLoader = std::function<std::unique_ptr<EditorDialogModule>(const std::string& name)>;

class EditorLibrary {
 public:
  // No loader: there is no library.
  explicit EditorLibrary(EditorDialogLoader loader = {});
  ~EditorLibrary();
  EditorLibrary(const EditorLibrary&) = delete;
  EditorLibrary& operator=(const EditorLibrary&) = delete;

  void set_callbacks(EditorCallbacks* callbacks);
  // Only the first call does anything, found or not.
  void load();
  void show_dialog();
  void hide_dialog();
  bool shown() const;
  bool loaded() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace varok::game::gui
