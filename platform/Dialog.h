#pragma once
// Modal dialogs built from in-memory templates, as DialogBoxIndirectParam builds them: the caller
// hands over the template bytes in the system's layout and a dialog procedure, and gets back what
// the procedure passed to end_dialog. The dialog is not drawn by us. A front end acts for the
// user instead: a handler that a test (or a desktop layer) installs, else zenity on a desktop,
// else nobody, in which case the dialog is closed at once.
//
// Template layout (little-endian, 4-byte aligned from its start):
//   DWORD style, DWORD extended style, WORD item count, short x, y, cx, cy,
//   menu, class (each WORD 0 for none, 0xFFFF + WORD ordinal, or a zero-terminated UTF-16 name),
//   title (zero-terminated UTF-16), with DS_SETFONT: WORD point size and a UTF-16 font name.
//   Each item at the next 4-byte boundary: DWORD style, DWORD extended style, short x, y, cx, cy,
//   WORD id, class (0xFFFF + atom, or a UTF-16 name), title (0xFFFF + ordinal, or UTF-16),
//   WORD size of the creation data that follows.
// Positions and sizes in a template are dialog units; everything the operations below take or
// answer is in pixels.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Window.h"

namespace platform {

// Dialog messages and notifications, with the system's numbers.
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr unsigned BN_CLICKED = 0;
inline constexpr unsigned LBN_DBLCLK = 2;

// Styles a template names.
inline constexpr uint32_t DS_SETFONT = 0x00000040;
inline constexpr uint32_t DS_MODALFRAME = 0x00000080;
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;
inline constexpr uint32_t LBS_NOTIFY = 0x00000001;

// Class atoms of the predefined item classes.
inline constexpr uint16_t kButtonAtom = 0x0080;
inline constexpr uint16_t kEditAtom = 0x0081;
inline constexpr uint16_t kStaticAtom = 0x0082;
inline constexpr uint16_t kListBoxAtom = 0x0083;

// What list box operations answer for a bad index (LB_ERR).
inline constexpr int kListError = -1;

struct DialogWindow;
// Valid from WM_INITDIALOG until dialog_box_indirect returns.
using DialogHandle = DialogWindow*;
using DialogProc = intptr_t (*)(DialogHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Runs a modal dialog over the owner (disabled meanwhile) and answers the result given to
// end_dialog; -1 for a damaged template or a missing procedure, without calling it.
intptr_t dialog_box_indirect(const void* templ, size_t size, WindowId owner, DialogProc proc, intptr_t param);
// Ends the dialog once the procedure returns; false for an unknown handle.
bool end_dialog(DialogHandle dialog, intptr_t result);

// Item operations. Narrow text is in the ANSI code page. An unknown id (or an item of another
// class) changes nothing and answers false, 0, an empty text or kListError.
bool set_dialog_item_text(DialogHandle dialog, int id, std::string_view text);
// max_count is the size of the caller's buffer with its terminating zero, as for the system's
// call: the text is cut to max_count - 1 characters.
std::string get_dialog_item_text(DialogHandle dialog, int id, int max_count);
bool set_dialog_item_rect(DialogHandle dialog, int id, const WindowRect& rect);
WindowRect dialog_item_rect(DialogHandle dialog, int id);
WindowRect dialog_client_rect(DialogHandle dialog);
// Selects the whole text of an edit, so that typing replaces it.
bool edit_select_all(DialogHandle dialog, int id);

int list_add_string(DialogHandle dialog, int id, std::string_view text);
int list_count(DialogHandle dialog, int id);
bool list_set_item_data(DialogHandle dialog, int id, int index, intptr_t data);
intptr_t list_item_data(DialogHandle dialog, int id, int index);
int list_selection(DialogHandle dialog, int id);
bool list_set_selection(DialogHandle dialog, int id, int index);
// How far the list scrolls sideways, in pixels.
bool list_set_horizontal_extent(DialogHandle dialog, int id, int pixels);

// The dialog font's average character width, and a text's width in it (an estimate: nothing is
// rendered, so every character counts as average).
int dialog_average_char_width(DialogHandle dialog);
int dialog_text_width(DialogHandle dialog, std::string_view text);

// What a front end sees of a dialog.
enum class DialogItemClass { Button, Edit, Static, ListBox, Other };

struct DialogListEntry {
  std::u16string text;
  intptr_t data = 0;
};

struct DialogItemView {
  DialogItemClass item_class = DialogItemClass::Other;
  std::u16string class_name;  // the system's class name ("Button", "ListBox"...) or the template's
  int id = 0;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  WindowRect rect;
  std::u16string text;
  bool text_selected = false;  // an edit whose whole text is selected
  std::vector<DialogListEntry> entries;
  int selection = kListError;
  int horizontal_extent = 0;
};

struct DialogView {
  std::u16string title;
  std::u16string font;
  int point_size = 0;
  uint32_t style = 0;
  WindowRect client;
  std::vector<DialogItemView> items;
};

// One thing the user does. Typing replaces an edit's text and is followed by a further action.
struct DialogAction {
  enum class Kind { Close, Click, DoubleClick, Type };
  Kind kind = Kind::Close;
  int id = 0;      // the button, list box or edit
  int index = -1;  // the list entry double-clicked
  std::u16string text;

  static DialogAction close() { return {}; }
  static DialogAction click(int button) { return {Kind::Click, button, -1, {}}; }
  static DialogAction double_click(int list, int entry) { return {Kind::DoubleClick, list, entry, {}}; }
  static DialogAction type(int edit, std::u16string typed) { return {Kind::Type, edit, -1, std::move(typed)}; }
};

// Asked for one action at a time until the dialog ends. An empty handler restores the default
// front end (zenity on a desktop where it is installed, else closing at once).
using DialogHandler = std::function<DialogAction(const DialogView& view)>;
void set_dialog_handler(DialogHandler handler);

}  // namespace platform
