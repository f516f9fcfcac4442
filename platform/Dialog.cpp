/*
 * Runs a modal dialog from start to finish without drawing it. dialog_box_indirect decodes the
 * template into a DialogWindow on its own stack, registers it as open, sends WM_INITDIALOG so the
 * procedure can fill the items, and then lets a front end act for the user. Front end answers
 * arrive as DialogAction values, which carry_out turns into item changes and messages to the
 * procedure. The procedure works back on the dialog through the handle functions at the end, which
 * look the handle up among the open dialogs first. The run stops once end_dialog has marked the
 * dialog ended, or once an unattended close forces that mark.
 */
#include "platform/Dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/Debug.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace platform {

// State of one running dialog; its address is the handle the procedure receives.
struct DialogWindow {
  DialogView view;
  DialogProc proc = nullptr;
  // The font's base units: a dialog unit is a quarter of base_x wide and an eighth of base_y high.
  int base_x = 8;
  int base_y = 16;
  // Set by end_dialog while the procedure is still running, and looked at after the procedure has
  // returned.
  bool ended = false;
  intptr_t result = 0;
};

namespace {

// Guards g_handler and g_open, not the contents of a DialogWindow. It is not recursive, so it must
// not be held while a procedure or handler runs: both may call functions that lock it again.
std::mutex g_dialog_mutex;
DialogHandler g_handler;
// Dialogs nest (a procedure may open another), so every open one is known here; a handle kept
// past its dialog's end is refused instead of followed.
std::vector<DialogWindow*> g_open;

// Compares the pointer's value without following it, so a stale or null handle simply is not
// found.
DialogWindow* find_dialog(DialogHandle dialog) {
  std::lock_guard<std::mutex> lock(g_dialog_mutex);
  return std::find(g_open.begin(), g_open.end(), dialog) != g_open.end() ? dialog : nullptr;
}

// The first item with the id wins when a template repeats one. The pointer stays good while the
// dialog is open, because items are added only by parse_template, before the dialog is registered.
DialogItemView* find_item(DialogHandle dialog, int id) {
  DialogWindow* d = find_dialog(dialog);
  if (d == nullptr) return nullptr;
  for (DialogItemView& item : d->view.items)
    if (item.id == id) return &item;
  return nullptr;
}

// Also demands the class, so that a list operation on a button's id is refused instead of changing
// unrelated fields.
DialogItemView* find_item(DialogHandle dialog, int id, DialogItemClass item_class) {
  DialogItemView* item = find_item(dialog, id);
  return item != nullptr && item->item_class == item_class ? item : nullptr;
}

// Every read is checked against the bytes given: a template is data from the caller, and a
// damaged one must fail rather than be read past its end.
class TemplateReader {
 public:
  // The reader keeps pos at or below length: each advance comes after a check. The subtraction
  // length - pos therefore cannot wrap around.
  TemplateReader(const void* data, size_t size) : bytes(static_cast<const uint8_t*>(data)), length(size) {}

  bool word(uint16_t& value) {
    if (length - pos < 2) return false;
    // Assembled byte by byte, so neither the host's byte order nor the alignment of the data
    // matters: 0x34 0x12 gives 0x1234.
    value = static_cast<uint16_t>(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return true;
  }
  bool dword(uint32_t& value) {
    uint16_t low = 0, high = 0;
    if (!word(low) || !word(high)) return false;
    // The low word comes first: words 0x0001 and 0xFFFF give 0xFFFF0001. The high word is widened
    // before the shift so that its top bit does not land in a signed int.
    value = low | (uint32_t{high} << 16);
    return true;
  }
  bool coordinate(int& value) {
    uint16_t raw = 0;
    if (!word(raw)) return false;
    // Coordinates are signed 16-bit values: 0xFFFF has to become -1, not 65535.
    value = static_cast<int16_t>(raw);
    return true;
  }
  bool string(std::u16string& text) {
    text.clear();
    // Fails when the data runs out before the terminating zero; the text read so far is then left
    // in the output.
    for (uint16_t c = 0;;) {
      if (!word(c)) return false;
      if (c == 0) return true;
      text += static_cast<char16_t>(c);
    }
  }
  // A name, or 0xFFFF and a number (an atom or a resource ordinal).
  bool name_or_ordinal(std::u16string& name, std::optional<uint16_t>& ordinal) {
    // Both outputs are cleared first because callers reuse them; an ordinal left from an earlier
    // field would otherwise be taken for this one's.
    name.clear();
    ordinal.reset();
    if (length - pos < 2) return false;
    // The marker is only peeked at here, so string() starts on the same word. A single zero word
    // yields an empty name and no ordinal, which is how an absent field reads.
    if (bytes[pos] != 0xFF || bytes[pos + 1] != 0xFF) return string(name);
    pos += 2;
    uint16_t number = 0;
    if (!word(number)) return false;
    ordinal = number;
    return true;
  }
  bool skip(size_t count) {
    if (length - pos < count) return false;
    pos += count;
    return true;
  }
  // Offsets count from the template's start, not from its address in memory. At pos 5 the rounded
  // offset is 8 and 3 bytes are skipped; at pos 8 nothing is.
  bool align_to_dword() { return skip(((pos + 3) & ~size_t{3}) - pos); }

 private:
  const uint8_t* bytes;
  size_t length;
  size_t pos = 0;
};

// Multiplies in 64 bits so that a large font's base cannot overflow the product, and drops the
// fraction: 10 units at base 7 with divisor 4 give 70 / 4 = 17.
int scale(int units, int base, int divisor) { return static_cast<int>(static_cast<int64_t>(units) * base / divisor); }

WindowRect to_pixels(const DialogWindow& d, int x, int y, int cx, int cy) {
  return {scale(x, d.base_x, 4), scale(y, d.base_y, 8), scale(cx, d.base_x, 4), scale(cy, d.base_y, 8)};
}

// Supplies the class name too, since an atom carries none; an unknown atom leaves the name empty.
DialogItemClass class_of_atom(uint16_t atom, std::u16string& name) {
  switch (atom) {
    case kButtonAtom:
      name = u"Button";
      return DialogItemClass::Button;
    case kEditAtom:
      name = u"Edit";
      return DialogItemClass::Edit;
    case kStaticAtom:
      name = u"Static";
      return DialogItemClass::Static;
    case kListBoxAtom:
      name = u"ListBox";
      return DialogItemClass::ListBox;
    default:
      name.clear();
      return DialogItemClass::Other;
  }
}

// Ignores case for the letters a to z only, so "LISTBOX" matches "ListBox"; other characters must
// be identical.
bool same_class_name(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'a' && a[i] <= u'z' ? static_cast<char16_t>(a[i] - 32) : a[i];
    char16_t y = b[i] >= u'a' && b[i] <= u'z' ? static_cast<char16_t>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// Item classes may also be named rather than given by atom; the system treats both alike.
DialogItemClass class_of_name(const std::u16string& name) {
  static const struct {
    const char16_t* name;
    DialogItemClass item_class;
  } kClasses[] = {{u"Button", DialogItemClass::Button},
                  {u"Edit", DialogItemClass::Edit},
                  {u"Static", DialogItemClass::Static},
                  {u"ListBox", DialogItemClass::ListBox}};
  for (const auto& c : kClasses)
    if (same_class_name(name, c.name)) return c.item_class;
  return DialogItemClass::Other;
}

// Fills d in the order the fields lie in the data, as each one's position depends on the lengths
// before it. On false d may be partly filled and has to be discarded.
bool parse_template(const void* templ, size_t size, DialogWindow& d) {
  TemplateReader in(templ, size);
  uint32_t style = 0, ex_style = 0;
  uint16_t count = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  if (!in.dword(style) || !in.dword(ex_style) || !in.word(count) || !in.coordinate(x) || !in.coordinate(y) ||
      !in.coordinate(cx) || !in.coordinate(cy))
    return false;
  // The extended layout starts with version 1 and the signature 0xFFFF where the style would be.
  if (style == 0xFFFF0001) return false;
  std::u16string name;
  std::optional<uint16_t> ordinal;
  // The first two fields, menu and class, are read just to get past them to the title; their
  // values are not used.
  if (!in.name_or_ordinal(name, ordinal) || !in.name_or_ordinal(name, ordinal) || !in.string(d.view.title))
    return false;
  d.view.style = style;
  if (style & DS_SETFONT) {
    uint16_t points = 0;
    if (!in.word(points) || !in.string(d.view.font)) return false;
    d.view.point_size = points;
    // The cell of the face at 96 dots per inch, as the system measures its base units.
    int height = std::max(1, (points * 96 + 36) / 72);
    // For 8 points the height is (768 + 36) / 72 = 11, giving base_x 6 and base_y 13. This has to
    // come before the first to_pixels call, which scales by these bases; without DS_SETFONT the
    // defaults 8 and 16 stay.
    d.base_x = (height + 1) / 2;
    d.base_y = height + 2;
  }
  d.view.client = to_pixels(d, 0, 0, cx, cy);
  for (uint16_t i = 0; i < count; ++i) {
    DialogItemView item;
    uint16_t id = 0, extra = 0;
    // Aligning comes first because the preceding strings or creation data can end off a 4-byte
    // boundary.
    if (!in.align_to_dword() || !in.dword(item.style) || !in.dword(item.ex_style) || !in.coordinate(x) ||
        !in.coordinate(y) || !in.coordinate(cx) || !in.coordinate(cy) || !in.word(id))
      return false;
    item.id = id;
    item.rect = to_pixels(d, x, y, cx, cy);
    if (!in.name_or_ordinal(item.class_name, ordinal)) return false;
    // With an ordinal, class_of_atom fills in class_name; otherwise the name just read is kept as
    // the template spells it and only the class is derived from it.
    item.item_class = ordinal ? class_of_atom(*ordinal, item.class_name) : class_of_name(item.class_name);
    // A title given as an ordinal leaves the item's text empty. Creation data is stepped over
    // without being interpreted, and a size reaching past the end fails the template.
    if (!in.name_or_ordinal(item.text, ordinal) || !in.word(extra) || !in.skip(extra)) return false;
    d.view.items.push_back(std::move(item));
  }
  return true;
}

// Text that cannot be converted becomes empty instead of failing the caller; the two helpers below
// do the same.
std::u16string widen(std::string_view text) { return to_utf16(text).value_or(std::u16string()); }
std::string narrow(std::u16string_view text) { return from_utf16(text).value_or(std::string()); }
std::string utf8(std::u16string_view text) { return from_utf16(text, kCodePageUtf8).value_or(std::string()); }

intptr_t send(DialogWindow& d, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return d.proc(&d, message, wParam, lParam);
}

// Plays one user action against the dialog. Items are looked up through the handle, so the dialog
// must already be registered in g_open.
void carry_out(DialogWindow& d, const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::Close:
      // An unhandled close is a click on Cancel, as the system's own dialog procedure makes it.
      if (send(d, WM_CLOSE, 0, 0) == 0 && !d.ended) send(d, WM_COMMAND, make_wparam(kIdCancel, BN_CLICKED), 0);
      break;
    case DialogAction::Kind::Click:
      send(d, WM_COMMAND, make_wparam(action.id, BN_CLICKED), 0);
      break;
    case DialogAction::Kind::DoubleClick: {
      DialogItemView* list = find_item(&d, action.id, DialogItemClass::ListBox);
      if (list == nullptr) break;
      // An index out of range leaves the selection as it was. The selection is set before the
      // notification, because the procedure may ask for it while handling the double click.
      if (action.index >= 0 && action.index < static_cast<int>(list->entries.size())) list->selection = action.index;
      if (list->style & LBS_NOTIFY) send(d, WM_COMMAND, make_wparam(action.id, LBN_DBLCLK), 0);
      break;
    }
    case DialogAction::Kind::Type:
      if (DialogItemView* edit = find_item(&d, action.id, DialogItemClass::Edit)) {
        // The whole text is replaced whether or not it was selected, and no message is sent; the
        // procedure sees the new text when it next reads the item.
        edit->text = action.text;
        edit->text_selected = false;
      }
      break;
  }
}

// Needs a non-empty display variable for X11 or Wayland. SDL's offscreen and dummy drivers count
// as no desktop even then, so a headless run does not open a prompt on the screen.
bool on_desktop() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) return false;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return driver == nullptr || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}

// Returns an empty string when PATH is unset or no folder holds the program.
std::string find_in_path(const char* program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string_view rest = path;
  while (true) {
    size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    // An empty PATH entry means the current folder: "/usr/bin:" tries /usr/bin first and then ".".
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
    struct stat info {};
    // Folders can carry the execute bit as well, hence the test for a regular file.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

// The exit code and output count only when ran is true. It stays false when the pipe or fork
// fails, the child is killed by a signal, or it exits with 127.
struct ProgramResult {
  bool ran = false;
  int exit_code = -1;
  std::string output;
};

// Runs the program with its arguments as given (no shell sees them) and collects what it writes
// to its standard output.
ProgramResult run_program(const std::vector<std::string>& args) {
  ProgramResult result;
  // Built before the fork because the child may not allocate. The pointers borrow from args, which
  // outlives their use.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  // Close-on-exec keeps the pipe's own descriptors out of the started program; the copy dup2 puts
  // on standard output does not inherit the flag and survives.
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  // End of file comes only when no write end is open, so the parent has closed its own by now;
  // otherwise the read would wait forever.
  char chunk[4096];
  while (true) {
    ssize_t got = ::read(out[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(chunk, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  // Waiting comes after the output is drained: a child blocked on a full pipe would never exit. An
  // interrupted wait is repeated.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  // The child exits with 127 when exec fails, so that code is reported as not having run.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return result;
  result.ran = true;
  result.exit_code = WEXITSTATUS(status);
  return result;
}

// zenity shows an edit dialog as an entry prompt and a list box dialog as a list; anything else
// (or a zenity that cannot be run) is left to the headless answer.
std::optional<std::vector<DialogAction>> ask_zenity(const std::string& zenity, const DialogView& view) {
  auto first = [&](DialogItemClass item_class) -> const DialogItemView* {
    for (const DialogItemView& item : view.items)
      if (item.item_class == item_class) return &item;
    return nullptr;
  };
  const std::string title = utf8(view.title);
  // An edit takes precedence when the dialog has a list box too. Values are joined to their
  // options with "=", so text beginning with a dash is not read as another option.
  if (const DialogItemView* edit = first(DialogItemClass::Edit)) {
    ProgramResult r =
        run_program({zenity, "--entry", "--title=" + title, "--text=" + title, "--entry-text=" + utf8(edit->text)});
    // No value tells run_front_end that nobody was asked, which is different from a user who
    // cancelled.
    if (!r.ran) return std::nullopt;
    if (r.exit_code != 0) return std::vector<DialogAction>{DialogAction::click(kIdCancel)};
    // Removes the one newline zenity adds after the entry.
    if (!r.output.empty() && r.output.back() == '\n') r.output.pop_back();
    std::u16string typed = to_utf16(r.output, kCodePageUtf8).value_or(std::u16string());
    // The typing has to come before the click, as the procedure reads the edit while handling OK.
    return std::vector<DialogAction>{DialogAction::type(edit->id, std::move(typed)), DialogAction::click(kIdOk)};
  }
  if (const DialogItemView* list = first(DialogItemClass::ListBox)) {
    // A hidden column of entry numbers: the answer names the entry even when two texts agree.
    std::vector<std::string> args = {zenity,
                                     "--list",
                                     "--title=" + title,
                                     "--width=" + std::to_string(std::max(view.client.width, 200)),
                                     "--height=" + std::to_string(std::max(view.client.height, 200)),
                                     "--column=#",
                                     "--column=" + title,
                                     "--hide-column=1",
                                     "--print-column=1",
                                     "--"};
    // Each entry fills one row of two cells: "A" and "B" become 0, A, 1, B. The "--" before them
    // keeps texts that start with a dash from being taken as options.
    for (size_t i = 0; i < list->entries.size(); ++i) {
      args.push_back(std::to_string(i));
      args.push_back(utf8(list->entries[i].text));
    }
    ProgramResult r = run_program(args);
    if (!r.ran) return std::nullopt;
    char* end = nullptr;
    long index = std::strtol(r.output.c_str(), &end, 10);
    // The output "2\n" parses to 2 and must still name an existing entry. Empty output leaves end
    // at the start, so it is not mistaken for entry 0.
    bool chosen =
        r.exit_code == 0 && end != r.output.c_str() && index >= 0 && index < static_cast<long>(list->entries.size());
    if (!chosen) return std::vector<DialogAction>{DialogAction::close()};
    return std::vector<DialogAction>{DialogAction::double_click(list->id, static_cast<int>(index))};
  }
  return std::nullopt;
}

// The procedure gets a normal close first, so a result it passes to end_dialog is kept; kIdCancel
// is used only when it has not ended the dialog.
void close_unattended(DialogWindow& d) {
  carry_out(d, DialogAction::close());
  // Nobody is there to try again: a procedure that ignores the close must not hang the program.
  if (!d.ended) {
    d.ended = true;
    d.result = kIdCancel;
  }
}

void run_front_end(DialogWindow& d) {
  DialogHandler handler;
  {
    // The handler is copied and then called without the lock, since it may open or change dialogs
    // itself. Installing another one meanwhile affects later dialogs, not this one.
    std::lock_guard<std::mutex> lock(g_dialog_mutex);
    handler = g_handler;
  }
  if (handler) {
    while (!d.ended) carry_out(d, handler(d.view));
    return;
  }
  if (on_desktop()) {
    std::string zenity = find_in_path("zenity");
    if (!zenity.empty()) {
      if (auto actions = ask_zenity(zenity, d.view)) {
        // An action may end the dialog, and the ones after it are then dropped.
        for (const DialogAction& action : *actions) {
          if (d.ended) break;
          carry_out(d, action);
        }
        // When the procedure refuses the answer, the dialog is closed instead of prompting again.
        if (!d.ended) close_unattended(d);
        return;
      }
    }
  }
  debug_output("[dialog] " + utf8(d.view.title) + ": nobody to answer, closed\n");
  close_unattended(d);
}

// Keeps a dialog in g_open for exactly the lifetime of this object, on every way out of the scope.
// Copying is disabled because a copy's destructor would unregister the dialog too early.
class OpenDialog {
 public:
  explicit OpenDialog(DialogWindow* dialog) : d(dialog) {
    std::lock_guard<std::mutex> lock(g_dialog_mutex);
    g_open.push_back(d);
  }
  ~OpenDialog() {
    std::lock_guard<std::mutex> lock(g_dialog_mutex);
    g_open.erase(std::remove(g_open.begin(), g_open.end(), d), g_open.end());
  }
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;

 private:
  DialogWindow* d;
};

}  // namespace

intptr_t dialog_box_indirect(const void* templ, size_t size, WindowId owner, DialogProc proc, intptr_t param) {
  if (templ == nullptr || proc == nullptr) return -1;
  DialogWindow d;
  if (!parse_template(templ, size, d)) return -1;
  d.proc = proc;
  // Must precede WM_INITDIALOG, or the item functions would refuse the handle the procedure is
  // given. Declared after d, it is destroyed first, so g_open never keeps a pointer to a dead
  // dialog.
  OpenDialog open(&d);
  // Modal: the owner takes no input until the dialog is gone.
  const bool disable_owner = owner != kNoWindowId && is_window_enabled(owner);
  if (disable_owner) enable_window(owner, false);
  send(d, WM_INITDIALOG, 0, param);
  // The procedure may end the dialog during WM_INITDIALOG; no front end is asked then.
  if (!d.ended) run_front_end(d);
  if (disable_owner) enable_window(owner, true);
  return d.result;
}

// Only records the end: the handle goes on working until dialog_box_indirect returns, and a second
// call replaces the result.
bool end_dialog(DialogHandle dialog, intptr_t result) {
  DialogWindow* d = find_dialog(dialog);
  if (d == nullptr) return false;
  d->ended = true;
  d->result = result;
  return true;
}

void set_dialog_handler(DialogHandler handler) {
  std::lock_guard<std::mutex> lock(g_dialog_mutex);
  g_handler = std::move(handler);
}

bool set_dialog_item_text(DialogHandle dialog, int id, std::string_view text) {
  DialogItemView* item = find_item(dialog, id);
  if (item == nullptr) return false;
  item->text = widen(text);
  item->text_selected = false;
  return true;
}

std::string get_dialog_item_text(DialogHandle dialog, int id, int max_count) {
  DialogItemView* item = find_item(dialog, id);
  if (item == nullptr || max_count <= 1) return {};
  std::string text = narrow(item->text);
  // The cut is made after conversion and counts bytes of the narrow text: a max_count of 10 keeps
  // at most 9. A max_count of 1 has room just for the terminating zero, so it gives an empty text
  // above.
  if (text.size() > static_cast<size_t>(max_count - 1)) text.resize(static_cast<size_t>(max_count - 1));
  return text;
}

bool set_dialog_item_rect(DialogHandle dialog, int id, const WindowRect& rect) {
  DialogItemView* item = find_item(dialog, id);
  if (item == nullptr) return false;
  item->rect = rect;
  return true;
}

WindowRect dialog_item_rect(DialogHandle dialog, int id) {
  DialogItemView* item = find_item(dialog, id);
  return item != nullptr ? item->rect : WindowRect{};
}

WindowRect dialog_client_rect(DialogHandle dialog) {
  DialogWindow* d = find_dialog(dialog);
  return d != nullptr ? d->view.client : WindowRect{};
}

bool edit_select_all(DialogHandle dialog, int id) {
  DialogItemView* edit = find_item(dialog, id, DialogItemClass::Edit);
  if (edit == nullptr) return false;
  edit->text_selected = true;
  return true;
}

// Appends in call order without sorting and answers the new entry's index, 0 for the first, ready
// for list_set_item_data.
int list_add_string(DialogHandle dialog, int id, std::string_view text) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  if (list == nullptr) return kListError;
  list->entries.push_back({widen(text), 0});
  return static_cast<int>(list->entries.size()) - 1;
}

int list_count(DialogHandle dialog, int id) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  return list != nullptr ? static_cast<int>(list->entries.size()) : kListError;
}

bool list_set_item_data(DialogHandle dialog, int id, int index, intptr_t data) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  if (list == nullptr || index < 0 || index >= static_cast<int>(list->entries.size())) return false;
  list->entries[static_cast<size_t>(index)].data = data;
  return true;
}

intptr_t list_item_data(DialogHandle dialog, int id, int index) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  if (list == nullptr || index < 0 || index >= static_cast<int>(list->entries.size())) return kListError;
  return list->entries[static_cast<size_t>(index)].data;
}

// kListError also stands for a list with nothing selected, since that is the selection's starting
// value.
int list_selection(DialogHandle dialog, int id) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  return list != nullptr ? list->selection : kListError;
}

bool list_set_selection(DialogHandle dialog, int id, int index) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  // An index of -1 is accepted and clears the selection.
  if (list == nullptr || index < -1 || index >= static_cast<int>(list->entries.size())) return false;
  list->selection = index;
  return true;
}

bool list_set_horizontal_extent(DialogHandle dialog, int id, int pixels) {
  DialogItemView* list = find_item(dialog, id, DialogItemClass::ListBox);
  if (list == nullptr) return false;
  list->horizontal_extent = std::max(0, pixels);
  return true;
}

int dialog_average_char_width(DialogHandle dialog) {
  DialogWindow* d = find_dialog(dialog);
  return d != nullptr ? d->base_x : 0;
}

int dialog_text_width(DialogHandle dialog, std::string_view text) {
  DialogWindow* d = find_dialog(dialog);
  // Counts UTF-16 units after conversion: 5 characters of one unit each at base_x 6 give 30
  // pixels.
  return d != nullptr ? static_cast<int>(widen(text).size()) * d->base_x : 0;
}

}  // namespace platform
