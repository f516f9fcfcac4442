#include "Gui/editor/FileListPanel.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "framework/graphics/Color.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/FileChooser.h"
#include "platform/FileSystem.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/EditBox.h"

namespace varok::game::gui {

namespace {

constexpr int kPanelMargin = 6;
constexpr int kRowHeight = 16;
constexpr int kPanelTitleTop = kPanelMargin;
constexpr int kPanelFieldTop = kPanelTitleTop + kRowHeight + 2;
constexpr int kPanelListTop = kPanelFieldTop + kRowHeight + 6;
constexpr int kPanelButtonsTop = kPanelListTop + FileListPanel::kRows * kRowHeight + 8;
constexpr int kPanelButtonWidth = 70;
constexpr int kPanelPagingWidth = 40;
constexpr int kFileListReturn = 0x0D;
constexpr int kFileListEscape = 0x1B;

bool hits(const math::Rect2<int>& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

bool has_one_of_extensions(const std::string& name, const std::vector<std::string>& extensions) {
  return extensions.empty() || std::any_of(extensions.begin(), extensions.end(), [&](const std::string& wanted) {
           return gleam::has_extension(name, wanted);
         });
}

std::string start_folder() {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string(".") : here.string();
}

// The folder above, or the folder itself at the root.
std::string folder_above(const std::string& folder) {
  std::filesystem::path path(folder);
  path = path.lexically_normal();
  if (path.has_filename()) return path.parent_path().string();
  return path.parent_path().parent_path().string();
}

std::string path_in(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

struct FileListPanel::Impl {
  std::string title;
  std::vector<std::string> extensions;
  std::string folder = start_folder();
  std::vector<std::string> entries;
  std::vector<std::string> chosen;
  int first_row = 0;
  bool listed = false;  // the folder could be read
  bool answered = false;
  std::optional<std::vector<std::string>> answer;
  // A choice is under way: the developer answers one list at a time.
  bool choosing = false;
  // The widget manager's modal layer is the list's while it is shown.
  Gleam::WidgetManager* modal = nullptr;
  // The press that answered (OK, Cancel) is the list's too: the play field, which meets it once
  // the list is gone, must not take it for a press on the scene.
  std::optional<math::Point2<int>> answering_press;
  std::unique_ptr<gleam::EditBox> field;
  // The chooser installed by this panel, while it may still be the program's.
  std::optional<platform::FileChooserToken> chooser;

  void list() {
    entries.clear();
    first_row = 0;
    std::vector<std::string> files;
    const std::vector<platform::FolderEntry> found = platform::list_folder(path_in(folder, "*.*"));
    listed = !found.empty();
    for (const platform::FolderEntry& entry : found) {
      if (entry.name == "..") {
        entries.push_back("../");
        continue;
      }
      if (entry.name.empty() || entry.name.front() == '.') continue;
      if (entry.info.folder)
        entries.push_back(entry.name + "/");
      else if (has_one_of_extensions(entry.name, extensions))
        files.push_back(entry.name);
    }
    entries.insert(entries.end(), files.begin(), files.end());
  }

  void finish(std::optional<std::vector<std::string>> result) {
    answer = std::move(result);
    answered = true;
  }
};

FileListPanel::FileListPanel(gleam::Control& parent) : gleam::Control(parent, std::string()), m(std::make_unique<Impl>()) {
  set_dimensions({kWidth, kHeight});
  m->field = std::make_unique<gleam::EditBox>(impl());
  const math::Rect2<int> field = field_rect();
  m->field->Resize(field.left, field.top, field.right - field.left, field.bottom - field.top);
  m->field->set_background_color(Gleam::Color(255, 255, 255));
  m->field->set_border_color(Gleam::Color(120, 120, 120));
  m->field->set_text_color(Gleam::Color(0, 0, 0));
  m->field->set_hilite_color(Gleam::Color(49, 106, 197));
  m->field->set_hilite_text_color(Gleam::Color(255, 255, 255));
  m->field->set_on_change([this] { set_folder(to_narrow(m->field->text())); });
  hide();
}

FileListPanel::~FileListPanel() {
  close();
  // A play field built since (the next level's, while this one waits to be popped) has put its
  // own chooser in place: that one stays.
  if (m->chooser) platform::clear_file_chooser_handler(*m->chooser);
}

std::optional<std::vector<std::string>> FileListPanel::choose(std::string_view title,
                                                              const std::vector<std::string>& extensions,
                                                              const std::function<bool()>& step) {
  // A second request while one waits (a key or a widget the modal layer does not reach) would
  // nest a loop that the first answer ends as well, and act on one answer twice.
  if (m->choosing) return std::nullopt;
  m->choosing = true;
  // Also when a step throws: the list does not stay modal over a program that goes on.
  struct Done {
    FileListPanel& list;
    ~Done() {
      list.close();
      list.m->choosing = false;
    }
  } done{*this};
  open(title, extensions);
  while (!m->answered && step && step()) {
  }
  return m->answered ? m->answer : std::nullopt;
}

void FileListPanel::close() {
  // The hidden field would keep the keyboard: the play field's keys would stay a text field's.
  Gleam::WidgetManager* widgets = impl().manager;
  if (widgets != nullptr && widgets->focusWidget == m->field.get()) widgets->SetFocus(nullptr);
  if (m->modal != nullptr) m->modal->PopModalLayer(&impl());
  m->modal = nullptr;
  hide();
}

void FileListPanel::install_as_chooser(std::function<bool()> step) {
  m->chooser = platform::set_file_chooser_handler(
      [this, step = std::move(step)](std::string_view title, const std::vector<std::string>& extensions) {
        return choose(title, extensions, step);
      });
}

void FileListPanel::open(std::string_view title, const std::vector<std::string>& extensions) {
  m->title = std::string(title);
  m->extensions = extensions;
  m->chosen.clear();
  m->answered = false;
  m->answer.reset();
  m->answering_press.reset();
  if (Gleam::Font* font = gleam::skin_access().find_font("DebugFont")) m->field->set_font(font);
  m->field->set_text(to_wide(m->folder));
  m->list();
  if (const gleam::Control* above = parent()) {
    const math::Dimensions2 room = above->dimensions();
    set_position({std::max(0, (room.width - kWidth) / 2), std::max(0, (room.height - kHeight) / 2)});
  }
  // Over everything of the play field, the editor's panel too, which is made after the list.
  if (Gleam::WidgetContainer* holder = impl().parent) holder->BringToFront(&impl());
  set_visible(true);
  // Modal: the widgets under it (the editor's panel with its buttons and fields) take neither
  // the mouse nor the keyboard until it is answered.
  if (m->modal == nullptr && impl().manager != nullptr) {
    m->modal = impl().manager;
    m->modal->PushModalLayerDefault(&impl());
  }
  m->field->focus();
  mark_dirty();
}

void FileListPanel::set_folder(const std::string& folder) {
  if (folder == m->folder) return;
  m->folder = folder;
  // A half-typed name lists nothing; the files chosen elsewhere stay chosen.
  m->list();
  mark_dirty();
}

const std::string& FileListPanel::folder() const { return m->folder; }
const std::vector<std::string>& FileListPanel::entries() const { return m->entries; }
const std::vector<std::string>& FileListPanel::chosen() const { return m->chosen; }
bool FileListPanel::answered() const { return m->answered; }
const std::optional<std::vector<std::string>>& FileListPanel::answer() const { return m->answer; }

void FileListPanel::click_entry(size_t index) {
  if (index >= m->entries.size()) return;
  const std::string entry = m->entries[index];
  if (entry.back() == '/') {
    const std::string target =
        entry == "../" ? folder_above(m->folder) : path_in(m->folder, entry.substr(0, entry.size() - 1));
    m->folder = target;
    m->field->set_text(to_wide(target));
    m->list();
  } else {
    const std::string path = path_in(m->folder, entry);
    auto found = std::find(m->chosen.begin(), m->chosen.end(), path);
    if (found == m->chosen.end())
      m->chosen.push_back(path);
    else
      m->chosen.erase(found);
  }
  mark_dirty();
}

void FileListPanel::press_ok() {
  // OK with nothing chosen chooses nothing: the caller is told as for Cancel.
  if (m->chosen.empty())
    m->finish(std::nullopt);
  else
    m->finish(m->chosen);
}

void FileListPanel::press_cancel() { m->finish(std::nullopt); }

math::Rect2<int> FileListPanel::field_rect() const { return {kPanelMargin, kPanelFieldTop, kWidth - kPanelMargin, kPanelFieldTop + kRowHeight}; }

math::Rect2<int> FileListPanel::entry_rect(int row) const {
  const int top = kPanelListTop + row * kRowHeight;
  return {kPanelMargin, top, kWidth - kPanelMargin, top + kRowHeight};
}

math::Rect2<int> FileListPanel::ok_rect() const {
  const int left = kWidth - 2 * (kPanelButtonWidth + kPanelMargin);
  return {left, kPanelButtonsTop, left + kPanelButtonWidth, kPanelButtonsTop + kRowHeight + 4};
}

math::Rect2<int> FileListPanel::cancel_rect() const {
  const int left = kWidth - (kPanelButtonWidth + kPanelMargin);
  return {left, kPanelButtonsTop, left + kPanelButtonWidth, kPanelButtonsTop + kRowHeight + 4};
}

namespace {
math::Rect2<int> paging_rect(int k) {
  const int left = kPanelMargin + k * (kPanelPagingWidth + kPanelMargin);
  return {left, kPanelButtonsTop, left + kPanelPagingWidth, kPanelButtonsTop + kRowHeight + 4};
}
}  // namespace

// While open the panel is modal: it takes every key and click first and marks it used, so that
// nothing typed into its field or clicked on it reaches the editor under it.
void FileListPanel::accept_event(gleam::CaptureResult& result, const gleam::events::Event& event) {
  const auto* any = &event;
  result.set(is_visible() && (dynamic_cast<const gleam::KeyboardEvent*>(any) != nullptr ||
                              dynamic_cast<const gleam::CursorEvent*>(any) != nullptr));
}

bool FileListPanel::take_answering_press(math::Point2<int> at) {
  const bool taken = m->answering_press && *m->answering_press == at;
  m->answering_press.reset();
  return taken;
}

void FileListPanel::process_event(gleam::ProcessResult& result, const gleam::events::Event& event) {
  if (!is_visible()) return;
  if (const auto* key = dynamic_cast<const gleam::KeyPressEvent*>(&event)) {
    if (key->key() == kFileListEscape) press_cancel();
    if (key->key() == kFileListReturn) press_ok();
  } else if (const auto* wheel = dynamic_cast<const gleam::WheelEvent*>(&event)) {
    const int last = std::max(0, static_cast<int>(m->entries.size()) - kRows);
    m->first_row = std::clamp(m->first_row - wheel->delta() / 40, 0, last);
    mark_dirty();
  }
  result.set(true);
}

void FileListPanel::on_update(float seconds) {
  gleam::Control::on_update(seconds);
  if (m->answered && is_visible()) close();
}

void FileListPanel::on_left_down(int x, int y) {
  const bool ok = hits(ok_rect(), x, y);
  if (ok || hits(cancel_rect(), x, y)) {
    const math::Point2<int> origin = absolute_position();
    m->answering_press = math::Point2<int>{origin.x + x, origin.y + y};
    return ok ? press_ok() : press_cancel();
  }
  const int last = std::max(0, static_cast<int>(m->entries.size()) - kRows);
  for (int k = 0; k < 2; ++k)
    if (hits(paging_rect(k), x, y)) {
      m->first_row = std::clamp(m->first_row + (k == 0 ? -kRows : kRows), 0, last);
      mark_dirty();
      return;
    }
  for (int row = 0; row < kRows; ++row)
    if (hits(entry_rect(row), x, y)) return click_entry(static_cast<size_t>(m->first_row + row));
}

void FileListPanel::on_draw(Gleam::Graphics& g) {
  g.SetColor(Gleam::Color(236, 233, 216));
  g.FillRect(0, 0, kWidth, kHeight);
  g.SetColor(Gleam::Color(90, 90, 90));
  g.DrawRect(0, 0, kWidth - 1, kHeight - 1);
  const math::Rect2<int> list{kPanelMargin, kPanelListTop, kWidth - kPanelMargin, kPanelListTop + kRows * kRowHeight};
  g.SetColor(Gleam::Color(255, 255, 255));
  g.FillRect(list.left, list.top, list.right - list.left, list.bottom - list.top);
  g.SetColor(Gleam::Color(150, 150, 150));
  g.DrawRect(list.left, list.top, list.right - list.left - 1, list.bottom - list.top - 1);
  const auto button = [&g](const math::Rect2<int>& r) {
    g.SetColor(Gleam::Color(214, 210, 194));
    g.FillRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    g.SetColor(Gleam::Color(90, 90, 90));
    g.DrawRect(r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
  };
  for (const math::Rect2<int>& r : {ok_rect(), cancel_rect(), paging_rect(0), paging_rect(1)}) button(r);

  const auto is_chosen = [this](size_t index) {
    return std::find(m->chosen.begin(), m->chosen.end(), path_in(m->folder, m->entries[index])) != m->chosen.end();
  };
  const auto visible_rows = [this](const auto& each) {
    for (int row = 0; row < kRows; ++row) {
      const size_t index = static_cast<size_t>(m->first_row + row);
      if (index >= m->entries.size()) break;
      each(row, index);
    }
  };
  visible_rows([&](int row, size_t index) {
    if (!is_chosen(index)) return;
    const math::Rect2<int> r = entry_rect(row);
    g.SetColor(Gleam::Color(49, 106, 197));
    g.FillRect(r.left + 1, r.top, r.right - r.left - 2, kRowHeight);
  });

  Gleam::Font* font = gleam::skin_access().find_font("DebugFont");
  if (font == nullptr) return;
  g.SetFont(font);
  const int ascent = font->GetAscent();
  const auto text = [&g, ascent](const std::string& line, int x, int y, const Gleam::Color& colour) {
    g.SetColor(colour);
    g.DrawString(to_wide(line), x, y + ascent + 1);
  };
  text(m->title + (m->chosen.empty() ? std::string() : "  (" + std::to_string(m->chosen.size()) + " chosen)"),
       kPanelMargin, kPanelTitleTop, Gleam::Color(0, 0, 128));
  Gleam::Graphics clipped(g);
  clipped.ClipRect(list.left, list.top, list.right - list.left - 1, list.bottom - list.top);
  if (!m->listed) text("(no such folder)", list.left + 4, list.top, Gleam::Color(150, 0, 0));
  visible_rows([&](int row, size_t index) {
    const math::Rect2<int> r = entry_rect(row);
    clipped.SetColor(is_chosen(index) ? Gleam::Color(255, 255, 255) : Gleam::Color(0, 0, 0));
    clipped.DrawString(to_wide(m->entries[index]), r.left + 4, r.top + ascent + 1);
  });
  const auto label = [&text](const math::Rect2<int>& r, const char* caption) {
    text(caption, r.left + 8, r.top + 2, Gleam::Color(0, 0, 0));
  };
  label(ok_rect(), "OK");
  label(cancel_rect(), "Cancel");
  label(paging_rect(0), "<<");
  label(paging_rect(1), ">>");
}

}  // namespace varok::game::gui
