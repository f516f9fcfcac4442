// Demo playback controls: the key table, the jump-to-time and marker dialogs, and the sound switch.
#include "framework/app/DemoControls.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "framework/common/Common.h"
#include "framework/app/GleamAppBaseImpl.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"

namespace Gleam {

namespace {

constexpr int kListId = 100;
constexpr int kEditId = 100;
constexpr uint32_t kDialogStyle =
    platform::DS_SETFONT | platform::DS_MODALFRAME | platform::WS_POPUP | platform::WS_CAPTION | platform::WS_SYSMENU;
constexpr uint32_t kChildStyle = platform::WS_CHILD | platform::WS_VISIBLE;
constexpr uint32_t kListStyle = kChildStyle | platform::WS_VSCROLL | platform::WS_HSCROLL | platform::LBS_NOTIFY;
// Both templates fit several times over.
constexpr size_t kTemplateSize = 1024;
// The edit's text is taken into a buffer of this size (with its terminating zero); the stored
// text is read back up to the larger size.
constexpr int kJumpTextBuffer = 500;
constexpr size_t kStoredTextLimit = 1000;
constexpr const char* kJumpTimeValue = "DemoJumpTime";

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

// Milliseconds back from the end, in updates; a frame time that is not positive jumps nowhere.
int UpdatesBeforeEnd(int endUpdate, int64_t milliseconds, int frameTime) {
  if (frameTime <= 0) return endUpdate;
  return ClampToInt(endUpdate - milliseconds / frameTime);
}

// The template in the system's layout, written into one zeroed block the way the dialog call
// expects it in memory: items start on 4-byte addresses.
class TemplateWriter {
 public:
  TemplateWriter() : buffer(new (std::nothrow) uint8_t[kTemplateSize]()), at(buffer.get()) {}

  bool Allocated() const { return buffer != nullptr; }
  bool Complete() const { return buffer != nullptr && !overflow; }
  const void* Data() const { return buffer.get(); }
  size_t Size() const { return static_cast<size_t>(at - buffer.get()); }

  void Header(uint16_t itemCount, int x, int y, int cx, int cy, const char* title) {
    Dword(kDialogStyle);
    Dword(0);
    Word(itemCount);
    Rect(x, y, cx, cy);
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Text(title);
    Word(8);
    Text("Tahoma");
  }

  void Item(uint32_t style, uint32_t exStyle, int x, int y, int cx, int cy, int id, uint16_t classAtom,
            const char* title) {
    if (!Allocated()) return;
    at = buffer.get() + (AlignToDword(reinterpret_cast<uintptr_t>(at)) - reinterpret_cast<uintptr_t>(buffer.get()));
    Dword(style);
    Dword(exStyle);
    Rect(x, y, cx, cy);
    Word(static_cast<uint16_t>(id));
    Word(0xFFFF);
    Word(classAtom);
    Text(title);
    Word(0);  // no creation data
  }

 private:
  void Word(uint16_t value) {
    if (!Allocated() || buffer.get() + kTemplateSize - at < 2) {
      overflow = true;
      return;
    }
    *at++ = static_cast<uint8_t>(value & 0xFF);
    *at++ = static_cast<uint8_t>(value >> 8);
  }
  void Dword(uint32_t value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
  }
  void Rect(int x, int y, int cx, int cy) {
    for (int v : {x, y, cx, cy}) Word(static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  // The titles here are ASCII, so each byte is its own UTF-16 unit.
  void Text(const char* text) {
    for (; *text != '\0'; ++text) Word(static_cast<uint8_t>(*text));
    Word(0);
  }

  std::unique_ptr<uint8_t[]> buffer;
  uint8_t* at;
  bool overflow = false;
};

intptr_t RunDialog(const TemplateWriter& writer, platform::DialogProc proc) {
  if (!writer.Complete()) return -1;
  WindowHandle owner = gApp != nullptr ? gApp->GetMainWindow() : kNoWindow;
  return platform::dialog_box_indirect(writer.Data(), writer.Size(), owner, proc, 0);
}

// The jump time is kept beside the registry settings but not through them: those are recorded
// into a demo and replayed from it, and a control of playback must be neither.
std::string JumpTimeKey(const GleamAppBase& app) {
  std::string key = RemoveTrailingSlash(app.registryKey);
  if (!key.empty()) return key;
  // An empty key would name the store's shared root, where every program's values would meet.
  return app.companyName.empty() ? app.productName : app.companyName + "\\" + app.productName;
}

std::string MarkerEntryText(const DemoMarker& marker, int endUpdate, int frameTime) {
  int seconds = ClampToInt((int64_t{endUpdate} - marker.update) * frameTime / 1000);
  char time[64];
  std::snprintf(time, sizeof time, " (%02d:%02d:%02d)", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return marker.name + time;
}

intptr_t DemoMarkerListProc(platform::DialogHandle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  GleamAppBase* app = gApp;
  if (app == nullptr) return 0;
  switch (message) {
    case platform::WM_INITDIALOG: {
      platform::WindowRect client = platform::dialog_client_rect(dialog);
      platform::set_dialog_item_rect(dialog, kListId, {10, 10, client.width - 20, client.height - 20});
      int widest = 0;
      for (const DemoMarker& marker : app->GetDemoMarkers()) {
        if (marker.update <= app->GetUpdateCount()) continue;
        std::string text = MarkerEntryText(marker, app->GetDemoEndUpdate(), app->frameTime);
        int index = platform::list_add_string(dialog, kListId, text);
        platform::list_set_item_data(dialog, kListId, index, marker.update);
        widest = std::max(widest, platform::dialog_text_width(dialog, text));
      }
      platform::list_set_horizontal_extent(dialog, kListId, widest + platform::dialog_average_char_width(dialog));
      return 1;
    }
    case platform::WM_COMMAND: {
      if (platform::low_word(wParam) != kListId || platform::high_word(wParam) != platform::LBN_DBLCLK) return 0;
      int selected = platform::list_selection(dialog, kListId);
      if (selected == platform::kListError) return 1;
      intptr_t update = platform::list_item_data(dialog, kListId, selected);
      // Playback only runs forward: a marker already passed cannot be reached.
      if (update > app->GetUpdateCount()) {
        app->SetDemoJumpTarget(static_cast<int>(update));
        platform::end_dialog(dialog, platform::kIdOk);
      }
      return 1;
    }
    case platform::WM_CLOSE:
      platform::end_dialog(dialog, platform::kIdCancel);
      return 1;
    default:
      return 0;
  }
}

intptr_t DemoJumpDialogProc(platform::DialogHandle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  GleamAppBase* app = gApp;
  if (app == nullptr) return 0;
  switch (message) {
    case platform::WM_INITDIALOG: {
      auto stored = platform::read_setting(JumpTimeKey(*app), "", kJumpTimeValue);
      if (stored && stored->type == kRegString) {
        std::string text = stored->data.substr(0, kStoredTextLimit);
        platform::set_dialog_item_text(dialog, kEditId, text.substr(0, text.find('\0')));
      }
      platform::edit_select_all(dialog, kEditId);
      return 1;
    }
    case platform::WM_COMMAND: {
      int id = static_cast<int>(platform::low_word(wParam));
      if (id == kEditId) return 0;
      if (id == platform::kIdOk) {
        std::string text = platform::get_dialog_item_text(dialog, kEditId, kJumpTextBuffer);
        // Stored as the registry keeps strings, with the terminating zero.
        platform::write_setting(JumpTimeKey(*app), "", kJumpTimeValue, {kRegString, text + '\0'});
        app->SetDemoJumpTarget(JumpTargetForTime(text, app->GetDemoEndUpdate(), app->frameTime));
      }
      platform::end_dialog(dialog, id);
      return 1;
    }
    case platform::WM_CLOSE:
      platform::end_dialog(dialog, platform::kIdCancel);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int JumpTargetForTime(const std::string& text, int endUpdate, int frameTime) {
  // Empty parts ("1::30") are passed over, as a tokenizer at ":" passes them.
  int64_t seconds = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t colon = std::min(text.find(':', start), text.size());
    if (colon > start) {
      // Held far from overflow; no demo is that long anyway.
      seconds = std::clamp<int64_t>(seconds * 60 + LeadingDecimal(text.substr(start, colon - start)),
                                    -int64_t{INT_MAX} * 1000, int64_t{INT_MAX} * 1000);
    }
    start = colon + 1;
  }
  return UpdatesBeforeEnd(endUpdate, (seconds + 1) * 1000, frameTime);
}

uintptr_t AlignToDword(uintptr_t address) { return (address + 3) & ~uintptr_t{3}; }

int ShowDemoMarkerList() {
  TemplateWriter writer;
  writer.Header(1, 10, 10, 200, 200, "Marker List");
  writer.Item(kListStyle, platform::WS_EX_CLIENTEDGE, 5, 5, 190, 195, kListId, platform::kListBoxAtom, "");
  return static_cast<int>(RunDialog(writer, DemoMarkerListProc));
}

int ShowDemoJumpDialog() {
  TemplateWriter writer;
  writer.Header(3, 10, 10, 200, 50, "Jump To Time");
  writer.Item(kChildStyle, platform::WS_EX_CLIENTEDGE, 5, 5, 190, 15, kEditId, platform::kEditAtom, "");
  writer.Item(kChildStyle | platform::BS_DEFPUSHBUTTON, 0, 30, 25, 60, 15, platform::kIdOk, platform::kButtonAtom,
              "Ok");
  writer.Item(kChildStyle, 0, 100, 25, 60, 15, platform::kIdCancel, platform::kButtonAtom, "Cancel");
  return static_cast<int>(RunDialog(writer, DemoJumpDialogProc));
}

void ToggleSoundVolumes() {
  GleamAppBase* app = gApp;
  if (app == nullptr) return;
  GleamAppBase::Impl& state = *app->impl;
  if (app->GetMusicVolume() != 0) {
    state.savedMusicVolume = app->GetMusicVolume();
    app->SetMusicVolume(0);
  } else {
    app->SetMusicVolume(state.savedMusicVolume);
  }
  if (app->GetSfxVolume() != 0) {
    state.savedSfxVolume = app->GetSfxVolume();
    app->SetSfxVolume(0);
  } else {
    app->SetSfxVolume(state.savedSfxVolume);
  }
}

void GleamAppBase::HandleDemoControlKey(char16_t character) {
  switch (character) {
    case u'+':
      updateMultiplier *= 1.5;
      break;
    case u'-':
      updateMultiplier /= 1.5;
      break;
    case u'=':
      updateMultiplier = 1.0;
      break;
    case u'0':
      impl->jumpTarget = impl->demoEndUpdate;
      break;
    case u'4':
    case u'5':
    case u'6':
    case u'7':
    case u'8':
    case u'9': {
      static const int kMillisecondsBeforeEnd[] = {120000, 90000, 60000, 30000, 10000, 5000};
      impl->jumpTarget = UpdatesBeforeEnd(impl->demoEndUpdate, kMillisecondsBeforeEnd[character - u'4'], frameTime);
      break;
    }
    case u'J':
    case u'j':
      ShowDemoJumpDialog();
      break;
    case u'L':
    case u'l':
      ShowDemoMarkerList();
      break;
    case u'M':
    case u'm':
      impl->runToEnd = true;
      break;
    case u'N':
    case u'n':
      impl->jumpTarget = impl->updateCount + 1;
      impl->singleStep = true;
      break;
    case u'P':
    case u'p':
      impl->demoPaused = !impl->demoPaused;
      // The paused time must not be caught up afterwards.
      ResetFrameTimer();
      break;
    case u'S':
    case u's':
      ToggleSoundVolumes();
      break;
    default:
      break;
  }
}

int GleamAppBase::GetDemoJumpTarget() const { return impl->jumpTarget; }

void GleamAppBase::SetDemoJumpTarget(int update) { impl->jumpTarget = update; }

int GleamAppBase::GetDemoEndUpdate() const { return impl->demoEndUpdate; }

}  // namespace Gleam
