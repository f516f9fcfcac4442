#pragma once
// A widget host made of fields, in place of the application: it owns a widget manager, keeps the
// cursor type and the clipboard, and runs a scripted loop step for modal dialogs. It is the
// program's host while it lives.
#include <functional>
#include <string>
#include <vector>

#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace widget_test {

class WidgetTestHost : public Gleam::WidgetHost {
 public:
  WidgetTestHost() : previous(Gleam::GetWidgetHost()) { Gleam::SetWidgetHost(this); }
  virtual ~WidgetTestHost() { Gleam::SetWidgetHost(previous); }

  void SetCursorType(int type) override { cursorType = type; }
  int GetCursorType() const { return cursorType; }
  void CopyToClipboard(const std::string& text) override { clipboard = text; }
  std::string GetClipboardText() override { return clipboard; }
  // Each step runs the scripted step with its number; without one the program has ended.
  bool PumpAndUpdateStep(bool* updated) override {
    if (updated != nullptr) *updated = true;
    ++steps;
    return step ? step(steps) : false;
  }
  bool RemoveDialogById(int dialogId) override {
    removed.push_back(dialogId);
    return true;
  }
  Gleam::DDInterface* GetDisplayDevice() const override { return nullptr; }
  bool Is3DAccelerated() const override { return false; }
  Gleam::DialogListener* GetDefaultDialogListener() override { return &dialogListener; }
  Gleam::WidgetManager* GetWidgetManager() { return &manager; }

  int cursorType = 0;
  std::string clipboard;
  std::function<bool(int)> step;
  int steps = 0;
  std::vector<int> removed;
  Gleam::DialogListener dialogListener;

 private:
  Gleam::WidgetHost* previous;
  Gleam::WidgetManager manager{this};
};

}  // namespace widget_test
