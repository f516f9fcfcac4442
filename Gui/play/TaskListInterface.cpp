/*
 * Runs the task-list panel: it turns the entries of the level's task list into text or picture
 * elements, lays them out in columns, and moves, fades and draws them. Each update() lets the list
 * refill its shown group once the panel is stable, adds elements for entries not yet shown, then
 * advances every element and erases the finished ones. An element appears, rests, and leaves
 * through an effect once its entry is done, while those below it glide up into the gap. The panel
 * remembers which list its elements belong to, so after a list change the old elements leave
 * before new ones come in.
 */
#include "Gui/play/TaskListInterface.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Core/ImageUtils.h"
#include "Core/ImagesCache.h"
#include "Gui/play/CompoundElementText.h"
#include "Gui/play/HudPanels.h"
#include "Gui/play/TaskElementHintImage.h"
#include "Gui/play/TaskListHost.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/NecessaryObjectsImages.h"
#include "logic/PlayParams.h"
#include "logic/TaskElement.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListDifferences.h"
#include "logic/TasksListGroups.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/GleamPropertyHolder.h"
#include "src/varok/gleam/GleamPropertyManager.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/TextSpot.h"
#include "src/varok/gleam/gui/TextSpotProp.h"
#include "src/varok/gleam/gui/Skin.h"

namespace varok::game::gui {

namespace {

gleam::ConfigValueReadOnly<bool> debug_draw_control_rect("debug/@draw_control_rect", false);
gleam::ConfigValueReadOnly<bool> debug_complete_by_click("debug/@complete_task_element_by_click", false);
gleam::ConfigValueReadOnly<bool> task_list_debug_out("debug/@debug_out", false);

constexpr const char* text_spot_path_holder = "menu/textspotprop_path";
constexpr int kActionEraseFromTask = 33;
constexpr int kActionElementClicked = 55;
constexpr int kActionElementDisappears = 56;

// Each byte becomes one UTF-16 unit without decoding, so the result is right for ASCII only, such
// as digits and keys.
std::u16string widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string decimal(uint32_t n) { return widen(std::to_string(n)); }

}  // namespace

std::u16string count_left_text(std::u16string text, uint32_t left) {
  // The language file's reader trims the blanks round a text, so "Left: " would touch its number:
  // a text places the number with "%value%"; one without it is followed by the number directly.
  if (text.find(u"%value%") == std::u16string::npos) return text + decimal(left);
  gleam::Skin::substitute({{u"%value%", decimal(left)}}, text);
  return text;
}

namespace {

// A new w x h picture with the image centred in it.
ImagePtr centred_in(const ImagePtr& image, int w, int h) {
  // A missing image gives a blank picture, and a size of zero or less is raised to one pixel. An
  // image larger than the box gets a negative offset, so it is cut equally on both sides.
  auto result = std::make_shared<Gleam::MemoryImage>();
  result->CreateBlank(std::max(w, 1), std::max(h, 1));
  result->ClearAll();
  if (image) {
    Gleam::Graphics g(result.get());
    g.DrawImage(image.get(), (w - image->Width()) / 2, (h - image->Height()) / 2);
  }
  return result;
}

// The developer's property editor finds the entries' text spots under this path, and the
// program's exit takes their groups out of the language store by it, so they are never saved.
void publish_text_spot_path(const std::string& skin_path) {
  gleam::GleamPropertyManager* store = gleam::common_property_manager();
  if (!store) return;
  const std::string path = skin_path + "/textspotprops/";
  gleam::GleamPropertyHolder holder(text_spot_path_holder, true);
  if (holder.value("value", path) == path) return;
  if (auto group = store->find_properties(text_spot_path_holder))
    if (auto property = group->find("value")) property->set_value(path);
}

}  // namespace

// --- Elements ---

TaskElementInterface::TaskElementInterface(TaskListInterface& owner, int element_index, int cell_column, int cell_row)
    : panel(&owner), column(cell_column), row(cell_row), index(element_index) {
  publish_text_spot_path(owner.skin_path());
}

void TaskElementInterface::load_content() { content = panel->element_content(index); }

// The images are rebuilt only when the text changes or none is held yet, because this runs every
// frame for each element that is not done.
void TaskElementInterface::refresh_text() {
  std::u16string t = panel->element_skin_text_key(index);
  if (!content.image || text != t) load_content();
  text = std::move(t);
}

// Once the entry is done its text is no longer refreshed, so the element leaves with the content
// it last had. Its position is still updated in every state, a leaving one included.
void TaskElementInterface::update(float dt) {
  const bool done = panel->is_element_done(*this);
  if (!done) refresh_text();
  switch (state) {
    case appearing:
      // The clamp makes alpha land exactly on 255, which the equality test below relies on.
      alpha = std::min(alpha + dt * panel->look().appear_alpha_speed, 255.f);
      if (alpha == 255.f) state = shown;
      // An entry can be done while still fading in; the state set here overrides the shown state
      // that may have been set just above.
      if (done) start_disappearance();
      break;
    case shown:
      if (done) start_disappearance();
      break;
    case disappearing:
      if (effect) effect->update(dt);
      // With no effect made, the element finishes on the first update after it starts to leave.
      if (!effect || effect->is_finished()) state = finished;
      break;
    default:
      break;
  }
  join(dt);
}

// Closes gaps in the column: the element's new row is the number of elements still above it, and y
// glides to that cell. A leaving element keeps its row until it is erased, so those below start to
// move only then.
void TaskElementInterface::join(float dt) {
  const int n = panel->count_in_column(column, row);
  const math::Vector2<float> target = panel->cell_position(column, n);
  row = n;
  const float d = y - target.y;
  // A glide can end exactly on the target with some speed left; an element at its target rests,
  // or the panel would never be stable and never refill.
  if (d == 0) {
    joining_speed = 0;
    return;
  }
  const TaskListLook& look = panel->look();
  const float a = look.acceleration, v_max = look.speed_max, b = look.back_acceleration;
  float v = joining_speed;
  if (b > 0) {
    const float t = v / b;
    // The distance needed to brake from v to zero: v = 100 and b = 50 give t = 2 and s = 200 - 100
    // = 100. Farther than that from the target the element speeds up, nearer it slows down.
    const float s = v * t - t * t * b * 0.5f;
    if (std::fabs(d) > s) {
      v = std::min(v + dt * a, v_max);
    } else {
      v -= dt * b;
      // Braking in finite steps can reach zero short of the target, so the element creeps on at
      // half its previous speed (s / t) instead of stopping there. t is not zero here: at zero
      // speed s is zero too, and any remaining distance takes the accelerating branch.
      if (v <= 0) v = s / t;
    }
  } else {
    // Without braking the element glides at full speed and snaps onto its cell on arrival.
    v = std::min(v + dt * a, v_max);
  }
  const float step = dt * v;
  // Only an upward move glides. When the target lies below, d is negative, the test holds at once
  // and the element jumps down to its cell.
  if (step >= d) {
    y = target.y;
    v = 0;
  } else {
    y -= step;
  }
  joining_speed = v;
}

// The skin picks the effect: the first parameter set that can be read wins, in the order alpha,
// brush, cross. With none of them, or without an image, a null effect is passed on and the element
// goes without a show.
void TaskElementInterface::start_disappearance() {
  std::shared_ptr<ElementDisappearance> made;
  if (content.image) {
    const std::string& p = panel->skin_path();
    gleam::SkinAccess& common = gleam::common_skin_access();
    const math::Point2<int> size = panel->element_size(*this);
    AlphaFadeParams fade;
    DisappearanceByBrushParams brush;
    DisappearanceByCrossParams cross;
    if (DisappearanceByAlpha::read_params(common, p + "/DisappearanceByAlphaParams", fade)) {
      made = panel->make_alpha_disappearance(*this, fade);
    } else if (DisappearanceByBrush::read_params(p + "/DisappearanceByBrushParams", brush)) {
      ImagePtr first = centred_in(content.image, size.x, size.y);
      ImagePtr second;
      if (content.second) {
        second = std::make_shared<Gleam::MemoryImage>();
        second->CreateBlank(std::max(size.x, 1), std::max(size.y, 1));
        second->ClearAll();
        Gleam::Graphics g(second.get());
        // The second picture keeps its offset from the centred first one: in a cell 100 wide, an
        // image 60 wide starts at 20, so a second_x of 5 puts the second at 25.
        g.DrawImage(content.second.get(), (size.x - content.image->Width()) / 2 + content.second_x,
                    (size.y - content.image->Height()) / 2 + content.second_y);
      }
      made = std::make_shared<DisappearanceByBrush>(first, second, brush);
    } else if (DisappearanceByCross::read_params(common, p + "/DisappearanceByCrossParams", cross)) {
      // Text content has one image per line for the cross to work through; picture content has no
      // lines, so the whole image stands in as a single one.
      std::vector<ImagePtr> lines = content.lines;
      if (lines.empty()) lines.push_back(content.image);
      lib::ImagesCache& store = panel->host().resources();
      auto cross_image = std::dynamic_pointer_cast<Gleam::MemoryImage>(store.image("data/gui/images/task_element_cross"));
      auto pen = std::dynamic_pointer_cast<Gleam::MemoryImage>(store.image("data/gui/images/task_element_cross_instrument"));
      made = std::make_shared<DisappearanceByCross>(size, std::move(lines), cross_image, pen, cross);
    }
  }
  start_effect(std::move(made));
}

// The one way into the disappearing state, for a done entry and for a change of list alike.
// Callers skip elements that are already leaving, so the message goes out once per element; its
// value is -1 for the necessary action.
void TaskElementInterface::start_effect(std::shared_ptr<ElementDisappearance> made) {
  state = disappearing;
  effect = std::move(made);
  panel->post_value(kActionElementDisappears, index);
}

void TaskElementInterface::draw(Gleam::Graphics& g) {
  if (state == finished) return;
  // A resting element is drawn at whole pixels, a moving one at its fractional position so that
  // the glide stays smooth.
  const bool resting = joining_speed == 0;
  if (state == disappearing) {
    if (!effect) return;
    if (resting)
      effect->draw(g, math::to_point({x, y}));
    else
      effect->draw(g, math::Vector2<float>{x, y});
    return;
  }
  if (!content.image) {
    expect_failed("image");
    return;
  }
  const math::Point2<int> size = panel->element_size(*this);
  const math::Vector2<float> c{x + static_cast<float>(size.x - content.image->Width()) * 0.5f,
                               y + static_cast<float>(size.y - content.image->Height()) * 0.5f};
  if (state == appearing) {
    lib::draw_whole_image_ex(g, content.image.get(), c, static_cast<int>(alpha), resting);
    return;
  }
  // The editable text spot replaces the ready image only while the element is shown and at rest;
  // moving, and entries without a title key, use the image.
  if (!resting) {
    lib::draw_image_at(g, content.image.get(), c, false);
  } else if (prepare_text_spot()) {
    draw_by_text_spot(g, math::to_point({x, y}));
  } else {
    lib::draw_image_at(g, content.image.get(), c, true);
  }
}

// A separate pass, so that the panel can put these parts above every element and the hint. Before
// the element starts to leave there is no effect and nothing is drawn.
void TaskElementInterface::draw_overlay(Gleam::Graphics& g) {
  if (effect) effect->draw_overlay(g, {x, y}, joining_speed == 0);
}

// Builds the text spot on first use and keeps it afterwards, so its size and key are those of that
// moment. Returns false for entries without a title key, such as pictures, counters and compound
// entries, which are then drawn from their image.
bool TaskElementInterface::prepare_text_spot() {
  const std::string key = panel->element_title_key(index);
  if (key.empty()) return false;
  if (!text_spot) {
    const std::string path = panel->skin_path() + "/textspotprops/element" + std::to_string(index);
    text_spot = std::make_shared<gleam::TextSpotProp>(panel->host().control(), path, std::string(),
                                                      gleam::common_property_manager_id,
                                                      gleam::lang_property_manager_id);
    gleam::TextSpot& spot = *text_spot->spot();
    spot.set_font(panel->look().elements_font);
    spot.set_color(panel->look().text_color);
    math::Point2<int> size{panel->element_width(), panel->const_element_height()};
    // The spot takes the size of the element as it stands in the panel, falling back to a plain
    // cell if the index is not found.
    if (const TaskElementInterface* found = panel->find_element(index))
      size = panel->element_size(*found);
    else
      expect_failed("tasks_list.element(task_index)");
    spot.set_dimensions({std::max(size.x, 0), std::max(size.y, 0)});
    spot.set_word_break(false);
    spot.set_align(1);
    spot.set_rect_alignment_hor(1);
    spot.set_rect_alignment_ver(1);
    text_spot->set_text_key(key);
    text_spot->rectangle_holder().follow_dimensions(spot.dimensions());
  }
  return true;
}

void TaskElementInterface::draw_by_text_spot(Gleam::Graphics& g, math::Point2<int> point) {
  if (!text_spot) return;
  text_spot->spot()->set_position(point);
  text_spot->rectangle_holder().follow_position(point);
  text_spot->spot()->draw(g);
}

// --- Panel ---

TaskListInterface::TaskListInterface(TaskListHost& host, const std::string& skin_path)
    : BasicRenderer(drawing_level), m_layout(this), m_host(&host) {
  m_plane_index = -1;
  m_client.set_sender(host.game_packet_sender());
  m_layout.load(skin_path, m_look);
  m_client.subscribe(kActionEraseFromTask, [this](logic::GameAction& action) { on_erase_from_task(action); });
  m_hint_image = std::make_unique<TaskElementHintImage>(*this, skin_path + "/element_hint_image");
}

void TaskListInterface::reset() {
  clear_elements();
  m_hint_image->reset();
}

// Defaulted here, where TaskElementHintImage is a complete type, as the unique_ptr that holds it
// needs for deletion.
TaskListInterface::~TaskListInterface() = default;

logic::Game& TaskListInterface::game() const { return m_host->game(); }

float TaskListInterface::element_alpha(size_t n) const {
  if (n >= m_elements.size()) return 0;
  return std::next(m_elements.begin(), static_cast<std::ptrdiff_t>(n))->alpha;
}

// The mode follows the list the elements belong to, not the game's current one, so leaving
// elements are still measured by their own list's rules.
int TaskListInterface::play_mode() const {
  const std::shared_ptr<logic::TaskList> list = elements_task_list();
  return list ? logic::play_mode_from_task_list_type(list->type()) : logic::play_mode_none;
}

// Elements whose list is gone or no longer the game's count as done, which keeps the panel
// unstable until they have left. Index -1 is the necessary action, done when the list has none any
// more.
bool TaskListInterface::is_element_done(const TaskElementInterface& element) const {
  const std::shared_ptr<logic::TaskList> list = elements_task_list();
  if (!list || list != game().task_list()) return true;
  if (element.index >= 0) return list->is_element_done(static_cast<uint32_t>(element.index));
  return !list->has_necessary_action();
}

// Stable means that nothing glides and no element is done. An empty panel is stable, which is how
// the first fill gets started.
bool TaskListInterface::stable() const {
  for (const TaskElementInterface& e : m_elements)
    if (e.joining_speed != 0 || is_element_done(e)) return false;
  return true;
}

const TaskElementInterface* TaskListInterface::find_element(int index) const {
  for (const TaskElementInterface& e : m_elements)
    if (e.index == index) return &e;
  return nullptr;
}

// The comparison is strict, so an element does not count itself; passing the grid's row count as
// the row counts the whole column.
int TaskListInterface::count_in_column(int column, int row) const {
  int n = 0;
  for (const TaskElementInterface& e : m_elements)
    if (e.column == column && e.row < row) ++n;
  return n;
}

const TaskElementInterface* TaskListInterface::element_at(math::Vector2<float> p) const {
  for (const TaskElementInterface& e : m_elements) {
    const math::Point2<int> size = element_size(e);
    if (e.x <= p.x && p.x < e.x + static_cast<float>(size.x) && e.y <= p.y && p.y < e.y + static_cast<float>(size.y))
      return &e;
  }
  return nullptr;
}

// Integer division: a box 200 wide with 3 columns gives cells of 66 and leaves 2 pixels unused at
// the right.
int TaskListInterface::element_width() const {
  const math::Rect2<int> box = m_layout.elements_out_box();
  return (box.right - box.left) / m_layout.out_params_for_game_task_list().cols_num;
}

int TaskListInterface::const_element_height() const {
  return gui::const_element_height(
      m_layout.elements_out_box(), m_layout.out_params_for_game_task_list(),
      "m.elements_out_box().ly() > (int)(out_params.elements_interval_y * (out_params.rows_num - 1))");
}

// In a grid that fits heights to content the loaded image decides. Without an image the text is
// laid out again just to measure it, and a picture entry counts as zero high.
int TaskListInterface::element_height(const TaskElementInterface& element) const {
  const TaskOutParams& grid = m_layout.out_params_for_game_task_list();
  // An unrecognised size type gets the constant height as well.
  if (grid.element_ly_type != element_size_fit) return const_element_height();
  if (element.content.image) return element.content.image->Height();
  expect_failed("element.image");
  if (play_mode() == logic::by_image) return 0;
  if (element.text.empty()) {
    expect_failed("!element.text.empty()");
    return 0;
  }
  std::shared_ptr<gleam::TextSpot> spot =
      lib::make_text_spot(element.text, m_look.elements_font, m_look.text_color, element_width(), false);
  return spot ? static_cast<int>(spot->dimensions().height) : 0;
}

// Adds up the real heights above the cell, since rows may differ: with the top at 100, an interval
// of 5 and heights of 20 and 30 above, row 2 starts at 155.
math::Vector2<float> TaskListInterface::cell_position(int column, int row) const {
  const math::Rect2<int> box = m_layout.elements_out_box();
  const int interval = m_layout.out_params_for_game_task_list().elements_interval_y;
  int y = box.top;
  for (const TaskElementInterface& e : m_elements)
    if (e.column == column && e.row < row) y += element_height(e) + interval;
  return {static_cast<float>(box.left + column * element_width()), static_cast<float>(y)};
}

// Tries the columns from the left, each at its first free row. An entry that fits nowhere is taken
// out of the list's output group.
void TaskListInterface::add_element(int index) {
  const TaskOutParams& grid = m_layout.out_params_for_game_task_list();
  for (int c = 0; c < grid.cols_num; ++c) {
    const int n = count_in_column(c, grid.rows_num);
    if (n < grid.rows_num && try_add_element_at(index, c, n)) return;
  }
  if (index < 0) return;
  const std::shared_ptr<logic::TaskList> list = elements_task_list();
  if (!list || list != game().task_list()) {
    expect_failed("tasks_list == m_elements_task_list.lock().get()");
    return;
  }
  list->erase_from_output_group(static_cast<uint32_t>(index));
}

// Places the element only if its cell fits, and returns false otherwise, leaving the panel
// unchanged. The position is worked out from the present rows and heights, so the panel is
// expected to be stable.
bool TaskListInterface::try_add_element_at(int index, int column, int row) {
  const TaskOutParams& grid = m_layout.out_params_for_game_task_list();
  if (column >= grid.cols_num || row >= grid.rows_num) return false;
  TaskElementInterface element(*this, index, column, row);
  if (!stable()) expect_failed("stable()");
  const math::Vector2<float> p = cell_position(column, row);
  element.x = p.x;
  element.y = p.y;
  element.text = element_skin_text_key(index);
  // The constant height is used for the test even in a grid that fits heights to content, as the
  // image is not loaded yet. With the bottom at 300 and a height of 40, y = 260 fits and 261 does
  // not.
  if (m_layout.elements_out_box().bottom >= static_cast<int>(element.y) + const_element_height()) {
    // Loaded before the element joins the panel, because the cells below it take their position
    // from its image height.
    element.load_content();
    m_elements.push_back(std::move(element));
    return true;
  }
  if (play_mode() == logic::by_image) expect_failed("В список задания не влезла картинка объекта");
  if (index == -1) expect_failed("necessary_action не влезло в список задания");
  return false;
}

// The list pointer is meaningful only when this returns true. A head-up display that does not
// exist is reported; one that is merely hidden, or a level without a list, makes update() and
// draw() do nothing quietly.
bool TaskListInterface::ready(logic::TaskList*& list) const {
  if (!m_host->has_interface()) {
    expect_failed("game_desktop.interface_()");
    return false;
  }
  list = game().task_list().get();
  return m_host->interface_shown() && list;
}

// Rendered once and kept: the image itself marks the work as done, and resetting it on a change of
// list makes the next update() build it anew. No title is made while the necessary action is
// shown.
void TaskListInterface::make_title() {
  const std::string& key = game().play_params().tasks_list_title_key();
  if (m_title_image || key.empty() || has_necessary_element()) return;
  const math::Rect2<int> box = m_layout.elements_out_box();
  std::shared_ptr<gleam::TextSpot> spot =
      lib::make_text_spot(gleam::skin_access().text(key), m_look.title_font, m_look.title_color, box.right - box.left,
                          false);
  const math::Dimensions2 size = spot->dimensions();
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(std::max<int>(static_cast<int>(size.width), 1), std::max<int>(static_cast<int>(size.height), 1));
  image->ClearAll();
  Gleam::Graphics g(image.get());
  spot->set_position({0, 0});
  spot->draw(g);
  m_title_image = std::move(image);
}

void TaskListInterface::update(float dt) {
  logic::TaskList* list = nullptr;
  if (!ready(list)) return;
  make_title();
  if (stable()) list->fill_output_group();
  // New entries come in only when the elements already belong to the current list, or when the
  // last element of the old one has gone. Otherwise indices of two lists would mix in
  // find_element().
  if (elements_task_list().get() == list || m_elements.empty()) {
    m_elements_task_list = game().task_list();
    // A copy: adding may take an element out of the shown group.
    const logic::TaskList::Group shown = list->shown_elements();
    for (uint32_t i : shown)
      if (!find_element(static_cast<int>(i))) add_element(static_cast<int>(i));
    // The necessary action takes the first cell, with index -1, once no entries are left. If it
    // does not fit, it is tried again on the next update.
    if (list->elements_left() == 0 && list->has_necessary_action() && !has_necessary_element()) {
      m_title_image.reset();
      try_add_element_at(-1, 0, 0);
    }
  }
  // An element erased here is already missing for those after it in the same pass, so they can
  // begin to close the gap in this frame.
  for (auto it = m_elements.begin(); it != m_elements.end();) {
    it->update(dt);
    if (it->state == TaskElementInterface::finished)
      it = m_elements.erase(it);
    else
      ++it;
  }
  m_hint_image->update(dt);
}

void TaskListInterface::draw(Gleam::Graphics& g) {
  logic::TaskList* list = nullptr;
  if (!ready(list)) return;
  const math::Rect2<int> box = m_layout.elements_out_box();
  if (debug_draw_control_rect.value()) {
    g.SetColor(Gleam::Color(255, 255, 255));
    g.DrawRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  }
  // The title stands above the box, not inside it, so it takes no room from the elements. It goes
  // when no element and no entry is left, or when the necessary action takes over.
  if (m_title_image && (!m_elements.empty() || list->elements_left() > 0) && !has_necessary_element())
    g.DrawImage(m_title_image.get(), box.left + (box.right - box.left - m_title_image->Width()) / 2,
                box.top - m_title_image->Height());
  for (TaskElementInterface& e : m_elements) e.draw(g);
  // The pen or brush of a leaving element passes over the hint beside the panel.
  m_hint_image->draw(g);
  for (TaskElementInterface& e : m_elements) e.draw_overlay(g);
  if (task_list_debug_out.value()) {
    // A skin without the debug font writes nothing rather than failing over a debug switch.
    if (Gleam::Font* font = gleam::skin_access().find_font("DebugFont")) {
      g.SetFont(font);
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawString(widen("TaskListInterface::elments.size() = " + std::to_string(m_elements.size())), 0, 100);
    }
  }
}

void TaskListInterface::post_value(int id, int value) {
  logic::GameAction action(id, std::make_shared<logic::GameActionData_Value<int>>(value));
  m_client.send(action);
}

// The necessary action, with its negative index, takes no clicks. Gliding elements can overlap, so
// one click may hit more than one entry.
void TaskListInterface::on_click(int px, int py) {
  // Indices first: a listener may change the list.
  std::vector<int> hit;
  for (const TaskElementInterface& e : m_elements) {
    if (e.index < 0) continue;
    const math::Point2<int> at = math::to_point({e.x, e.y});
    const math::Point2<int> size = element_size(e);
    if (at.x <= px && px < at.x + size.x && at.y <= py && py < at.y + size.y) hit.push_back(e.index);
  }
  for (int index : hit) {
    post_value(kActionElementClicked, index);
    if (skin_flag_tip_if_click_on_task_element()) m_host->show_tip(game().tip_objs(index));
    // Fetched anew for each hit, because the message just sent may have led to another list; the
    // checks below then keep an old index from being used on it.
    const std::shared_ptr<logic::TaskList> list = elements_task_list();
    // The objects are taken as the player would take them, so that the level counts them.
    if (debug_complete_by_click.value() && list && list == game().task_list() &&
        !list->is_element_done(static_cast<uint32_t>(index)))
      logic::take_task_element(game(), *list, static_cast<uint32_t>(index));
  }
}

// Sends off the old list's elements together with one shared fade, leaving alone those already on
// their way out. The panel takes up the new list later, in update(), once they are gone.
void TaskListInterface::on_task_list_set() {
  const std::shared_ptr<logic::TaskList> current = game().task_list();
  const std::shared_ptr<logic::TaskList> mine = elements_task_list();
  if (mine && mine == current) return;
  if (!m_elements.empty()) {
    AlphaFadeParams fade;
    // A skin without these parameters is reported, and the fade still goes ahead with what the
    // structure holds.
    if (!DisappearanceByAlpha::read_params(gleam::common_skin_access(),
                                           skin_path() + "/on_change_task_list/DisappearanceByAlphaParams", fade))
      expect_failed("loaded");
    for (TaskElementInterface& e : m_elements)
      if (e.state != TaskElementInterface::disappearing && e.state != TaskElementInterface::finished)
        e.start_effect(make_alpha_disappearance(e, fade));
  }
  m_title_image.reset();
  if (current) {
    const TaskOutParams& grid = m_layout.out_params_for(current.get());
    if (static_cast<uint32_t>(grid.cols_num * grid.rows_num) < current->output_group_size())
      expect_failed(
          "m.out_params_for_game_task_list().cols_num * m.out_params_for_game_task_list().rows_num >= "
          "game_desktop.game().task_list()->output_group_0_required_size()");
  }
}

// Takes the new text at once: update() stops refreshing an entry when it is done, so a last change
// of its text would otherwise not be seen.
void TaskListInterface::on_erase_from_task(logic::GameAction& action) {
  auto data = action.data<logic::GameActionData_EraseFromTask>();
  if (!data) return;
  for (TaskElementInterface& e : m_elements)
    if (e.index == data->element) e.refresh_text();
}

// An empty key means that the text is composed elsewhere or that there is none. A negative index
// yields the necessary action's key in every play mode; otherwise only lists of titles have keys.
std::string TaskListInterface::element_title_key(int index) const {
  const std::shared_ptr<logic::TaskList> list = elements_task_list();
  if (index < 0) return list ? "menu/actions/" + list->necessary_action_title_key() : std::string();
  if (play_mode() != logic::by_title) return {};
  const auto* titles = dynamic_cast<const logic::TaskListTitles*>(list.get());
  if (!titles || static_cast<size_t>(index) >= titles->elements().size()) {
    expect_failed("(UInt)task_index < elements.size()");
    return {};
  }
  const logic::TaskElementBase& element = *titles->elements()[static_cast<size_t>(index)];
  if (element.type == logic::task_element_obj_by_title)
    return "menu/objs/" + static_cast<const logic::TaskElementObjByTitle&>(element).title_key;
  if (element.type == logic::task_element_compound_complete) return {};
  expect_failed("Wrong task_element.type");
  return {};
}

std::u16string TaskListInterface::element_skin_text_key(int index) const {
  gleam::SkinAccess& language = gleam::skin_access();
  const std::string key = element_title_key(index);
  if (!key.empty()) {
    // A key without a text is entered as its own text, so the entry shows the key instead of
    // staying blank.
    if (!language.text_exist(key))
      if (auto* skin = dynamic_cast<gleam::Skin*>(&language)) skin->set_text(key, widen(key));
    return language.text(key);
  }
  if (index < 0) {
    expect_failed("element_skin_text_key().empty() element_task_index < 0 (заголовок задания)");
    return {};
  }
  const std::shared_ptr<logic::TaskList> list = elements_task_list();
  // The mode is derived from the list's type and is none when there is no list, so the cases below
  // cast and dereference the list on the strength of it.
  switch (play_mode()) {
    case logic::by_title: {
      const auto* titles = dynamic_cast<const logic::TaskListTitles*>(list.get());
      if (!titles || static_cast<size_t>(index) >= titles->elements().size()) return {};
      const logic::TaskElementBase& element = *titles->elements()[static_cast<size_t>(index)];
      if (element.type != logic::task_element_compound_complete) return {};
      return compound_element_text(game(), static_cast<const logic::TaskElementCompoundComplete&>(element));
    }
    // Rule 1 shows one running count for the whole list, whatever the index; rule 0 gives each
    // entry its own pair title.
    case logic::search_pairs: {
      const auto& pairs = static_cast<const logic::TasksListPairs&>(*list);
      if (pairs.pair_rule() == 1)
        return count_left_text(language.text("menu/game/interface/tasks_list/pairs/left"), pairs.num_left());
      if (pairs.pair_rule() == 0 && static_cast<size_t>(index) < pairs.titles().size())
        return language.text("menu/objs/" + pairs.titles()[static_cast<size_t>(index)] + "/pair");
      return {};
    }
    case logic::search_differences:
      return count_left_text(language.text("menu/game/interface/tasks_list/differences/left"),
                             static_cast<const logic::TasksListDifferences&>(*list).num_left());
    case logic::by_keys: {
      const logic::TaskGroup* group = static_cast<const logic::TasksListGroups&>(*list).group(static_cast<uint32_t>(index));
      if (!group) return {};
      return language.text("menu/groups/" + group->title_key) + u" " + decimal(group->count);
    }
    default:
      return {};
  }
}

// Text comes first: an entry that yields any is rendered both line by line and as one image, and
// only a list of pictures goes on to load an object's picture. On failure the content has no
// image, and refresh_text() tries again on the next update.
TaskElementContent TaskListInterface::element_content(int index) const {
  TaskElementContent result;
  const std::u16string text = element_skin_text_key(index);
  if (!text.empty()) {
    result.lines = lib::make_text_line_images(text, m_look.elements_font, m_look.text_color, element_width(), false);
    result.image = lib::make_text_line_image(text, m_look.elements_font, m_look.text_color, element_width(), false);
    return result;
  }
  const int mode = play_mode();
  if (mode == logic::by_image && index >= 0) {
    const auto& images = static_cast<const logic::TasksListImages&>(*elements_task_list());
    if (static_cast<size_t>(index) >= images.images().size()) return result;
    const logic::TaskImage& task = images.images()[static_cast<size_t>(index)];
    ObjImageKey key{task.presentation_name.str(), task.angle, task.reflection_hor, task.reflection_ver};
    unsigned type = 0;
    auto* generator = dynamic_cast<logic::NecessaryObjectsImages*>(game().play_params().necessary_objects().get());
    if (generator)
      type = static_cast<unsigned>(generator->image_type());
    else
      expect_failed("necessary_objects_images");
    const ObjImageRecord record = make_element_images(key, type);
    // The picture is kept beside the main image with its offset inside it, so that the brush
    // effect can lay the two over each other.
    result.image = record.image;
    result.second = record.picture;
    result.second_x = record.border_x;
    result.second_y = record.border_y;
    return result;
  }
  if (mode != logic::play_mode_none) expect_failed(("empty text for task_element_id = " + std::to_string(index)).c_str());
  return result;
}

// Without object data the record comes back empty, so callers must test its images before use.
ObjImageRecord TaskListInterface::make_element_images(const ObjImageKey& key, unsigned image_type) const {
  ObjImageRecord record;
  core::ObjsDataReader* reader = m_host->objs_data_reader();
  if (!reader) return record;
  SizeI max_size;
  // A list of pictures limits the size to its own cell. In other modes the current cells are made
  // for text, so the limit is taken from grid(3); the contour export gets the same limits.
  if (play_mode() == logic::by_image) {
    max_size = {element_width(), const_element_height()};
  } else {
    const TaskOutParams& grid = m_layout.grid(3);
    max_size = {grid.lx() / grid.cols_num, m_layout.element_height_for(3)};
  }
  load_obj_presentation_image(record, *reader, key, image_type, max_size, m_look.contour);
  return record;
}

// The fade starts from the element's present alpha, so one caught halfway through appearing does
// not flash to full strength first.
std::shared_ptr<DisappearanceByAlpha> TaskListInterface::make_alpha_disappearance(const TaskElementInterface& element,
                                                                                  const AlphaFadeParams& params) const {
  const math::Point2<int> size = element_size(element);
  return std::make_shared<DisappearanceByAlpha>(centred_in(element.content.image, size.x, size.y), element.alpha,
                                                params);
}

}  // namespace varok::game::gui
