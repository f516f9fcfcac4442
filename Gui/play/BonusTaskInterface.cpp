/*
 * Runs the bonus panel as a small state machine driven by update: hidden, appearing, shown,
 * disappearing and back to hidden. The lines are built as the panel appears, from the task list's
 * bonus group, and stay until it is hidden, so an element erased meanwhile keeps its line and gets
 * struck through. Each line holds its text images and its crossing effect, and refresh rebuilds
 * both when the text changes. Erase actions, clicks and drawing all work on this one list of
 * lines, placed relative to the panel's current position.
 */
#include "Gui/play/BonusTaskInterface.h"

#include <array>
#include <cmath>

#include "Gui/scene/SkinNumbers.h"
#include "Core/ImageUtils.h"
#include "Gui/play/CompoundElementText.h"
#include "Gui/play/HudPanels.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/play/HudInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/TaskElement.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "logic/TaskListTitles.h"
#include "logic/TasksListImages.h"
#include "logic/TasksListPairs.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

namespace {

gleam::ConfigValueReadOnly<bool> bonus_debug_draw_control_rect("debug/@draw_control_rect", false);
gleam::ConfigValueReadOnly<bool> bonus_debug_complete_by_click("debug/@complete_task_element_by_click", false);

const std::string kPath = BonusTaskInterface::skin_path;

// The panel's picture may be a strip of cells; it is as large as one.
math::Point2<int> cell_size(const Gleam::Image& image) {
  // A strip 800 wide with frames of 200 gives 200. A picture without animation data, or with a
  // frame size that is not positive, counts as a single cell of its full size.
  if (std::shared_ptr<gleam::AnimationData> frames = gleam::common_skin_access().animation_data(image)) {
    const gleam::AnimationFrameSize& size = frames->frame_size();
    if (size.width > 0 && size.height > 0) return {size.width, size.height};
  }
  return {image.Width(), image.Height()};
}

int lines_height(const std::vector<ImagePtr>& lines) {
  int height = 0;
  for (const ImagePtr& line : lines)
    if (line) height += line->Height();
  return height;
}

Gleam::Color opaque(const std::string& text) {
  const std::array<int, 3> c = logic::string_to_ints3(text);
  return Gleam::Color(c[0], c[1], c[2], 255);
}

std::u16string menu_objs_text(const std::string& key) { return gleam::skin_access().text("menu/objs/" + key); }

}  // namespace

// --- Lines ---

void BonusTaskInterface::Element::refresh() {
  std::u16string t = panel->line_text(number, index);
  // This runs for each line at every update, so an unchanged text must keep its images and the
  // effect in progress. The test for an effect lets a new line through even when its text is
  // empty. A changed text gets a new effect in place of the old one.
  if (t == text && effect) return;
  text = std::move(t);
  lines = panel->line_images(number, index, &text);
  DisappearanceByCrossParams params;
  if (!DisappearanceByCross::read_params(gleam::common_skin_access(), kPath + "/Element/DisappearanceByCrossParams",
                                         params))
    expect_failed("loaded");
  const math::Rect2<int>& box = panel->m_elements_box;
  effect = std::make_shared<DisappearanceByCross>(math::Point2<int>{box.right - box.left, lines_height(lines)}, lines,
                                                  panel->m_element_cross_image, panel->m_pen_image, params);
}

int BonusTaskInterface::Element::height() const { return lines_height(lines); }

// Adds the panel's place, the box's corner and the line's offset: a panel at (10, 50), a box at
// (20, 30) and an offset of 50 give (30, 130).
math::Vector2<float> BonusTaskInterface::Element::position() const {
  return {panel->m_position.x + static_cast<float>(panel->m_elements_box.left),
          panel->m_position.y + static_cast<float>(panel->m_elements_box.top + offset)};
}

// --- Panel ---

BonusTaskInterface::BonusTaskInterface(GameDesktop& desktop)
    : InterfaceElementBasicRenderer(&desktop, -1, 99'999'999), m_desktop(&desktop) {
  m_client.set_sender(desktop.game_packet_sender());
  gleam::SkinAccess& skin = gleam::common_skin_access();
  m_image = m_images.image("data/Gui/images/bonus_task");
  if (!m_image) expect_failed("m_image");
  if (skin.value_exist(kPath, "position_src") && skin.value_exist(kPath, "position_dst")) {
    const math::Point2<int> src = skin.int_pair_in(kPath, "position_src", {0, 0}, bounds::place);
    const math::Point2<int> dst = skin.int_pair_in(kPath, "position_dst", {0, 0}, bounds::place);
    m_position_src = {src.x, src.y};
    m_position_dst = {dst.x, dst.y};
  } else {
    // Unless the skin names both places, the panel slides in from one cell width to the left:
    // shown at (10, 50) with a cell 200 wide, it starts at (-190, 50).
    m_position_dst = skin.position(kPath);
    m_position_src = {m_position_dst.x - (m_image ? cell_size(*m_image).x : 0), m_position_dst.y};
  }
  m_plane_index = skin.int_value_in(kPath, "plane_index", -1, Range<int>{-30000, 30000});
  // The sign of the plane index picks the level: -1 keeps 99'999'999, while 0 already gives
  // 550'000'000.
  m_level = m_plane_index >= 0 ? 550'000'000 : 99'999'999;
  m_position = position_at(0);
  const std::string box = kPath + "/elements_box";
  const math::Point2<int> at = skin.position(box);
  const math::Dimensions2 size = skin.dimensions(box);
  // The corners are relative to the panel's own top left, not to the window: a box at (20, 30) of
  // 160 by 100 becomes {20, 30, 180, 130}.
  m_elements_box = {at.x, at.y, at.x + static_cast<int>(size.width), at.y + static_cast<int>(size.height)};
  // The handler holds a bare this, so the destructor has to disconnect the client before the panel
  // is gone.
  m_client.subscribe(logic::game_action_erased_from_task, [this](logic::GameAction& a) { on_erase_from_task(a); });
  m_title_font = skin.font_at(kPath + "/title");
  if (!m_title_font) expect_failed("m_title_font");
  m_items_font = skin.font_at(kPath + "/items");
  if (!m_items_font) expect_failed("m_items_font");
  m_title_color = opaque(skin.string(kPath, "title_color", ""));
  m_items_color = opaque(skin.string(kPath, "items_color", ""));
  m_element_cross_image =
      std::dynamic_pointer_cast<Gleam::MemoryImage>(m_images.image("data/gui/images/bonus_task_item_cross"));
  if (!m_element_cross_image) expect_failed("m_element_cross_image");
  m_pen_image =
      std::dynamic_pointer_cast<Gleam::MemoryImage>(m_images.image("data/gui/images/bonus_task_item_cross_instrument"));
  // Read only to hold the skin to its form: a skin without it is broken; one past a minute is
  // reported with its file and key as every skin time is.
  (void)required_float_in(skin, kPath, "cross_time", bounds::effect_seconds);
}

BonusTaskInterface::~BonusTaskInterface() { m_client.disconnect_all(); }

// Asked of the game at each call rather than kept, so a replaced list is seen at once. It may be
// null, and the callers allow for that.
std::shared_ptr<logic::TaskList> BonusTaskInterface::task_list() const { return m_desktop->game().task_list(); }

// At t = 0 this is the hidden place and at t = 1 the shown one: between x = -190 and x = 10, t =
// 0.25 gives -140.
math::Vector2<float> BonusTaskInterface::position_at(float t) const {
  return {static_cast<float>(m_position_src.x) + static_cast<float>(m_position_dst.x - m_position_src.x) * t,
          static_cast<float>(m_position_src.y) + static_cast<float>(m_position_dst.y - m_position_src.y) * t};
}

// Built from the place of rest, so the result stays the same while the panel slides.
math::Rect2<int> BonusTaskInterface::rect() const {
  math::Point2<int> size;
  if (m_image)
    size = cell_size(*m_image);
  else
    expect_failed("m_image");
  return {m_position_dst.x, m_position_dst.y, m_position_dst.x + size.x, m_position_dst.y + size.y};
}

// The number is what the player reads; the index finds the element in the task list. The play mode
// decides which list class is expected and where the title comes from. An index past the end of an
// image list leaves the text empty, and the line reads "3. " alone.
std::u16string BonusTaskInterface::line_text(int number, int index) const {
  if (index < 0) return gleam::skin_access().text(kPath + "/title");
  logic::Game& game = m_desktop->game();
  const std::shared_ptr<logic::TaskList> list = task_list();
  std::u16string text;
  switch (game.play_mode()) {
    case logic::by_title: {
      const auto* titles = dynamic_cast<const logic::TaskListTitles*>(list.get());
      if (!titles || static_cast<size_t>(index) >= titles->elements().size()) {
        expect_failed("(UInt)task_index < elements.size()");
        break;
      }
      const logic::TaskElementBase& element = *titles->elements()[static_cast<size_t>(index)];
      // The type tag is checked before each static_cast, since nothing else here tells the element
      // classes apart.
      if (element.type == logic::task_element_obj_by_title)
        text = menu_objs_text(static_cast<const logic::TaskElementObjByTitle&>(element).title_key);
      else if (element.type == logic::task_element_compound_complete)
        text = compound_element_text(game, static_cast<const logic::TaskElementCompoundComplete&>(element));
      else
        expect_failed("Wrong task_element.type");
      break;
    }
    case logic::search_pairs: {
      const auto* pairs = dynamic_cast<const logic::TasksListPairs*>(list.get());
      if (pairs && pairs->pair_rule() == 0) {
        // Pairs have titles of their own under the object's key: "lamp" is looked up as
        // menu/objs/lamp/pair.
        if (static_cast<size_t>(index) < pairs->titles().size())
          text = menu_objs_text(pairs->titles()[static_cast<size_t>(index)] + "/pair");
      } else {
        expect_failed("play_mode == search_pairs && type == t_num");
      }
      break;
    }
    case logic::by_image: {
      const auto* images = dynamic_cast<const logic::TasksListImages*>(list.get());
      if (!images || static_cast<size_t>(index) >= images->images().size()) break;
      const StrDup name = images->images()[static_cast<size_t>(index)].presentation_name;
      if (!game.objs_data_manager().presentation_exists(name)) {
        expect_failed("m_game_desktop.game().objs_data_manager().presentation_exists(pres_name)");
        break;
      }
      text = menu_objs_text(game.objs_data_manager().presentation(name)->title_key.str());
      break;
    }
    case logic::search_differences:
      expect_failed("play_mode == search_differences");
      break;
    case logic::by_keys:
      expect_failed("play_mode == by_keys");
      break;
    case logic::play_mode_none:
      expect_failed("play_mode == none");
      break;
    default:
      expect_failed("play_mode == play_mode_size");
      break;
  }
  return to_wide(std::to_string(number)) + u". " + text;
}

std::vector<ImagePtr> BonusTaskInterface::line_images(int number, int index, const std::u16string* text) const {
  // A text from the caller spares a second look-up, and own is filled only without one. The
  // reference below then serves both cases.
  const std::u16string own = text ? std::u16string() : line_text(number, index);
  const std::u16string& t = text ? *text : own;
  const int width = m_elements_box.right - m_elements_box.left;
  if (index < 0) return lib::make_text_line_images(t, m_title_font, m_title_color, width, false);
  return lib::make_text_line_images(t, m_items_font, m_items_color, width, true);
}

void BonusTaskInterface::build_lines() {
  m_lines.clear();
  // The title comes first at offset 0 and is the base from which the other offsets add up. Without
  // a task list it is the only line.
  m_lines.push_back(Element{this, {}, {}, -1, -1, 0, false, nullptr});
  const std::shared_ptr<logic::TaskList> list = task_list();
  if (!list) return;
  gleam::SkinAccess& skin = gleam::common_skin_access();
  const std::string box = kPath + "/elements_box";
  const int title_gap = static_cast<int>(required_float_in(skin, box, "title_interval_y", bounds::place_f));
  const int items_gap = static_cast<int>(required_float_in(skin, box, "items_interval_y", bounds::place_f));
  m_lines.front().refresh();
  int n = 1;
  for (uint32_t i : list->output_group_1_cur()) {
    // This refers into m_lines, so it must not be used after the push_back below, which may move
    // the elements.
    const Element& previous = m_lines.back();
    const int gap = n == 1 ? title_gap : items_gap;
    // With a title 20 high, a title gap of 10, items 16 high and an items gap of 4, the offsets
    // run 0, 30, 50, 70.
    Element element{this, {}, {}, n, static_cast<int>(i), previous.offset + previous.height() + gap, false, nullptr};
    // Refreshed before it is stored, because the next line's offset needs this one's height.
    element.refresh();
    m_lines.push_back(std::move(element));
    ++n;
  }
}

void BonusTaskInterface::appear() {
  m_state = appearing;
  m_slide.start(0, 1, {1, 1, 1});
  // From the hidden place also after a hide that cut a slide short.
  m_position = position_at(0);
  build_lines();
  m_desktop->play_sound("data/sound/game/BonusTask/appear");
}

void BonusTaskInterface::disappear() {
  m_state = disappearing;
  m_slide.start(0, 1, {1, 1, 0});
  m_desktop->play_sound("data/sound/game/BonusTask/disappear");
}

void BonusTaskInterface::hide() {
  m_state = hidden;
  m_lines.clear();
}

void BonusTaskInterface::update(float dt) {
  // Without a task list the state stands still, though the lines are refreshed all the same. An
  // update starts at most one change of state: a group that empties during the slide in is noticed
  // only once the panel is shown, and one that fills during the slide out waits until the panel is
  // hidden.
  if (const std::shared_ptr<logic::TaskList> list = task_list()) {
    switch (m_state) {
      case appearing:
        m_slide.update(dt);
        m_position = position_at(m_slide.value());
        if (m_slide.finished()) m_state = shown;
        break;
      case shown:
        if (list->output_group_1_cur().empty()) disappear();
        break;
      case disappearing:
        m_slide.update(dt);
        // The slide's value runs from 0 to 1 in both directions, so leaving mirrors it: at 0.25
        // the panel stands at position_at(0.75).
        m_position = position_at(1 - m_slide.value());
        if (m_slide.finished()) hide();
        break;
      default:
        if (!list->output_group_1_cur().empty()) appear();
        break;
    }
  }
  // Each line follows changes of its text, but only a crossed one has its effect's time moved on,
  // so the pen waits until the element is erased. After hide the list is empty and the loop does
  // nothing.
  for (Element& line : m_lines) {
    line.refresh();
    if (!line.crossed) continue;
    if (line.effect)
      line.effect->update(dt);
    else
      expect_failed("disappearance");
  }
}

void BonusTaskInterface::on_erase_from_task(logic::GameAction& action) {
  auto data = action.data<logic::GameActionData_EraseFromTask>();
  if (!data) return;
  for (Element& line : m_lines) {
    // Lines are matched by their index in the task list, not by the number shown beside them.
    if (line.index != data->element) continue;
    line.crossed = true;
    m_desktop->play_sound("data/sound/game/BonusTask/element_cross");
  }
}

// A sliding panel moves by fractions of a pixel, a resting one sits on whole pixels: x = 30.75 is
// passed on as 30.25 in the first case and as 30 in the second.
void BonusTaskInterface::draw_lines(Gleam::Graphics& g, bool whole_pixels) {
  for (Element& line : m_lines) {
    if (!line.effect) {
      expect_failed("disappearance");
      continue;
    }
    const math::Vector2<float> at = line.position();
    if (whole_pixels)
      line.effect->draw(g, math::Point2<int>{static_cast<int>(at.x), static_cast<int>(at.y)});
    else
      line.effect->draw(g, math::Vector2<float>{at.x - 0.5f, at.y - 0.5f});
  }
}

void BonusTaskInterface::draw(Gleam::Graphics& g) {
  if (!interface_active()) return;
  if (m_state == appearing || m_state == disappearing) {
    if (m_image) g.DrawImageSubpixel(m_image.get(), m_position.x, m_position.y);
    draw_lines(g, false);
  } else if (m_state == shown) {
    if (m_image) g.DrawImage(m_image.get(), m_position_dst.x, m_position_dst.y);
    draw_lines(g, true);
    if (bonus_debug_draw_control_rect.value()) {
      g.SetColor(Gleam::Color(255, 255, 255));
      g.DrawRect(m_position_dst.x + m_elements_box.left, m_position_dst.y + m_elements_box.top,
                 m_elements_box.right - m_elements_box.left, m_elements_box.bottom - m_elements_box.top);
    }
  }
  // A second pass after all the lines, so that no later line covers an earlier one's overlay. A
  // hidden panel has no lines and draws nothing here.
  for (Element& line : m_lines)
    if (line.effect) line.effect->draw_overlay(g, line.position(), false);
}

void BonusTaskInterface::on_click(math::Point2<int> p) {
  // Indices first: completing an element changes the bonus group and may rebuild the lines.
  std::vector<int> hit;
  const math::Rect2<int>& box = m_elements_box;
  for (Element& line : m_lines) {
    if (line.index < 0) continue;
    const int left = static_cast<int>(m_position.x) + box.left;
    const int top = static_cast<int>(m_position.y) + box.top + line.offset;
    line.refresh();
    const int right = left + (box.right - box.left);
    const int bottom = top + line.height();
    // The right and bottom edges are outside: a line with its top at 100 and a height of 16 takes
    // clicks from 100 to 115.
    if (left <= p.x && p.x < right && top <= p.y && p.y < bottom) hit.push_back(line.index);
  }
  logic::Game& game = m_desktop->game();
  for (int index : hit) {
    if (skin_flag_tip_if_click_on_task_element()) m_desktop->show_tip(game.tip_objs(index));
    const std::shared_ptr<logic::TaskList> list = task_list();
    // The objects are taken as the player would take them, so that the level counts them.
    if (bonus_debug_complete_by_click.value() && list && !list->is_element_done(static_cast<uint32_t>(index)))
      logic::take_task_element(game, *list, static_cast<uint32_t>(index));
  }
}

}  // namespace varok::game::gui
