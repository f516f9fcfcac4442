#pragma once
// What the widgets need of the program they run in: its cursor, its clipboard, a step of its loop
// for modal dialogs. The application object implements it; widget tests give their own.
#include <string>

namespace Gleam {

class DDInterface;
class DialogListener;

class WidgetHost {
 public:
  WidgetHost() = default;
  WidgetHost(const WidgetHost&) = delete;
  WidgetHost& operator=(const WidgetHost&) = delete;

  virtual void SetCursorType(int type) = 0;
  // Clipboard text in the ANSI code page.
  virtual void CopyToClipboard(const std::string& text) = 0;
  virtual std::string GetClipboardText() = 0;
  // One step of the program's loop while a modal dialog waits; false once the program ends.
  virtual bool PumpAndUpdateStep(bool* updated) = 0;
  virtual bool RemoveDialogById(int dialogId) = 0;
  virtual DDInterface* GetDisplayDevice() const = 0;
  virtual bool Is3DAccelerated() const = 0;
  // Where a dialog reports its buttons when nobody else listens.
  virtual DialogListener* GetDefaultDialogListener() = 0;

 protected:
  ~WidgetHost() = default;
};

// The program's host from the start of its construction to the end of its destruction; widgets
// that are in no widget manager use it.
WidgetHost* GetWidgetHost();
void SetWidgetHost(WidgetHost* host);

}  // namespace Gleam
