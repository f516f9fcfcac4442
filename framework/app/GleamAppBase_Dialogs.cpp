// The application object's three ways of telling the user something: framework dialogs kept by
// id, system message boxes (with the display prepared for them in full screen), and the error log
// that takes the boxes' text when the program runs as a screen saver.
#include "framework/app/GleamAppBase.h"

#include "framework/app/GleamAppBaseImpl.h"

#include <algorithm>
#include <string>

#include "framework/common/Common.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/Dialog.h"
#include "framework/graphics/DirectDraw.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "platform/MessageBox.h"
#include "platform/QuitSignals.h"
#include "platform/Text.h"
#include "platform/Window.h"

namespace Gleam {

namespace {

constexpr const char* kErrorLogFile = "ScrError.txt";

// Boxes show UTF-8; the program's narrow text is in its ANSI code page.
std::string BoxText(const std::string& narrow) {
  auto wide = platform::to_utf16(narrow, platform::kCodePageAnsi);
  return wide ? platform::from_utf16(*wide, platform::kCodePageUtf8).value_or(narrow) : narrow;
}

std::string BoxText(const std::u16string& wide) {
  return platform::from_utf16(wide, platform::kCodePageUtf8).value_or(std::string());
}

// The log keeps narrow text. A character beyond the byte range would empty the whole line in the
// plain narrowing; the ANSI code page keeps the line readable instead.
std::string LogText(const std::u16string& wide) {
  std::string narrow = WideToString(wide);
  if (narrow.empty() && !wide.empty()) narrow = platform::from_utf16(wide, platform::kCodePageAnsi).value_or("");
  return narrow;
}

// A quit signal closes the box that shows (QuitSignals.h): the end it asks for begins as the box
// returns, before the step that showed the box goes on.
void EndIfAskedUnderTheBox(GleamAppBase& app) {
  if (platform::quit_requested()) app.Shutdown();
}

}  // namespace

// --- Dialogs ---

Dialog* GleamAppBase::MakeDialog(int dialogId, bool modal, const std::u16string& header, const std::u16string& lines,
                                 const std::u16string& footer, int buttonMode) {
  return new Dialog(nullptr, nullptr, dialogId, modal, header, lines, footer, buttonMode);
}

Dialog* GleamAppBase::ShowDialog(int dialogId, bool modal, const std::u16string& header, const std::u16string& lines,
                                 const std::u16string& footer, int buttonMode) {
  RemoveDialogById(dialogId);
  Dialog* dialog = MakeDialog(dialogId, modal, header, lines, footer, buttonMode);
  AddDialog(dialogId, dialog);
  return dialog;
}

Dialog* GleamAppBase::GetDialog(int dialogId) {
  auto it = impl->dialogs.find(dialogId);
  return it == impl->dialogs.end() ? nullptr : it->second;
}

void GleamAppBase::AddDialogWidget(Dialog* dialog) {
  if (dialog != nullptr) AddDialog(dialog->dialogId, dialog);
}

void GleamAppBase::AddDialog(int dialogId, Dialog* dialog) {
  if (dialog == nullptr) return;
  // Adding the dialog that already stands under the id again must not queue it for deletion.
  if (GetDialog(dialogId) == dialog) return;
  RemoveDialogById(dialogId);

  if (dialog->width == 0) {
    int w = width / 2;
    int h = dialog->GetPreferredHeight(w);
    dialog->Resize((width - w) / 2, height / 5, w, h);
  }
  impl->dialogs[dialogId] = dialog;
  impl->dialogList.push_back(dialog);

  WidgetManager* widgets = impl->widgetManager.get();
  widgets->AddWidget(dialog);
  if (dialog->IsModal()) {
    widgets->PushModalLayerDefault(dialog);
    OnModalDialogOpened();
  }
}

bool GleamAppBase::RemoveDialogWidget(Dialog* dialog) {
  return dialog != nullptr && RemoveDialogById(dialog->dialogId);
}

bool GleamAppBase::RemoveDialogById(int dialogId) { return RemoveDialog(dialogId, true, true); }

bool GleamAppBase::RemoveDialog(int dialogId, bool removeWidget, bool deleteWidget) {
  auto it = impl->dialogs.find(dialogId);
  if (it == impl->dialogs.end()) return false;
  Dialog* dialog = it->second;
  auto& list = impl->dialogList;
  list.erase(std::remove(list.begin(), list.end(), dialog), list.end());
  impl->dialogs.erase(it);

  WidgetManager* widgets = impl->widgetManager.get();
  if (removeWidget || deleteWidget) widgets->RemoveWidget(dialog);
  if (dialog->IsModal()) {
    OnModalDialogClosed();
    widgets->PopModalLayer(dialog);
  }
  // The dialog may be answering a click of its own button right now.
  if (deleteWidget) DeleteLater(dialog);
  return true;
}

int GleamAppBase::GetDialogCount() { return static_cast<int>(impl->dialogs.size()); }

void GleamAppBase::DeleteAllDialogs() {
  std::map<int, Dialog*> dialogs;
  dialogs.swap(impl->dialogs);
  impl->dialogList.clear();
  for (auto& [id, dialog] : dialogs) {
    if (impl->widgetManager) impl->widgetManager->RemoveWidget(dialog);
    delete dialog;
  }
}

void GleamAppBase::OnDialogButtonPress(int dialogId, int buttonId) {
  if (buttonId == 1000)
    OnButtonPress(2000 + dialogId);
  else if (buttonId == 1001)
    OnButtonPress(3000 + dialogId);
}

void GleamAppBase::OnDialogButtonDepress(int dialogId, int buttonId) {
  if (buttonId == 1000)
    OnButtonDepress(2000 + dialogId);
  else if (buttonId == 1001)
    OnButtonDepress(3000 + dialogId);
}

// --- System boxes ---

void GleamAppBase::PrepareForSystemPopup() {
  DDInterface* display = impl->displayDevice.get();
  if (impl->windowedNow || display == nullptr || display->directDraw == nullptr) return;
  display->directDraw->FlipToGDISurface();
  impl->systemPopupShowing = true;
}

void GleamAppBase::RestoreAfterSystemPopup() {
  // Cleared whatever the mode now is: a mark left standing would keep every input out of the
  // queue for good.
  impl->systemPopupShowing = false;
  // The box held the loop up; that time is not to be caught up.
  ResetFrameTimer();
  // Releases that went to the box never reach the widgets.
  ClearKeyStates();
  WidgetManager* widgets = impl->widgetManager.get();
  if (widgets != nullptr && widgets->heldOnCapture != 0) {
    widgets->ReleaseCapturedButtons();
    platform::release_capture();
  }
}

int GleamAppBase::ShowMessageBoxW(const std::u16string& text, const std::u16string& caption, unsigned type) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(LogText(text));
    return platform::kIdOk;
  }
  PrepareForSystemPopup();
  int answer = platform::message_box(BoxText(text), BoxText(caption), type);
  RestoreAfterSystemPopup();
  EndIfAskedUnderTheBox(*this);
  return answer;
}

int GleamAppBase::ShowMessageBoxA(const std::string& text, const std::string& caption, unsigned type) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(text);
    return platform::kIdOk;
  }
  PrepareForSystemPopup();
  int answer = platform::message_box(BoxText(text), BoxText(caption), type);
  RestoreAfterSystemPopup();
  EndIfAskedUnderTheBox(*this);
  return answer;
}

void GleamAppBase::ShowFatalErrorW(const std::u16string& text) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(LogText(text));
    return;
  }
  PrepareForSystemPopup();
  if (!IsShuttingDown())
    platform::message_box(BoxText(text), BoxText(GetString("FATAL_ERROR", u"FATAL ERROR")), platform::kMbIconError);
  RestoreAfterSystemPopup();
}

void GleamAppBase::ShowFatalErrorA(const std::string& text) {
  if (IsScreenSaverMode()) {
    AppendErrorLog(text);
    return;
  }
  PrepareForSystemPopup();
  // The caption goes to the box straight from the string table: narrowing it first would lose a
  // translated caption.
  if (!IsShuttingDown())
    platform::message_box(BoxText(text), BoxText(GetString("FATAL_ERROR", u"FATAL ERROR")), platform::kMbIconError);
  RestoreAfterSystemPopup();
}

// --- Error log ---

void GleamAppBase::AppendErrorLog(const std::string& text) {
  platform::TimeOfDay time = platform::local_time_of_day();
  std::string line = text + FormatString(" %02d:%02d:%02d %u\n", time.hour, time.minute, time.second,
                                         static_cast<unsigned>(platform::tick_count_ms()));
  // The program's folder may be shared or read-only: the log goes with everything else the
  // program writes, into the per-user folder; only an application that names none keeps it in the
  // folder it runs in.
  const std::string folder = GetAppDataFolder();
  const std::string path = folder.empty() ? std::string(kErrorLogFile) : folder + kErrorLogFile;
  if (!impl->errorLogStarted) {
    if (!folder.empty()) MakeDirectories(folder);
    // The previous run's log goes in one step: a crash now leaves either it or the new line.
    impl->errorLogStarted = platform::write_file_atomically(path, line);
    return;
  }
  platform::FileHandle file = platform::open_file(path, platform::kAccessWrite, platform::Disposition::OpenAlways);
  if (file == platform::kInvalidFile) return;
  // One write of the whole line at the end; a line that did not fit whole is cut off again, so
  // the log never ends in half a line.
  int64_t end = platform::seek_file(file, 0, 2);
  if (end >= 0) {
    if (platform::write_file(file, line.data(), line.size()) == static_cast<int64_t>(line.size()))
      platform::flush_file(file);
    else
      platform::set_file_end(file, end);
  }
  platform::close_file(file);
}

}  // namespace Gleam
