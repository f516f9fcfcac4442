/*
 * Runs the trophy room's shop: a panel that slides in and out, carrying slots that each offer one
 * trophy at a time. refresh_chapter picks the chapter's list, load_chapter builds the slots from
 * the skin, and update and draw then work on them. What is on offer follows from the player's
 * trophies: current_item steps over owned ones, and a slot with none left is sold out and gives
 * its place to the next. m_state governs what is visible; toggle starts a slide and update
 * finishes it.
 */
#include "main/TrophyBuyInterface.h"

#include <string>
#include <utility>

#include "Core/Campaign.h"
#include "Core/CampaignPlayer.h"
#include "Core/CampaignProgressBase.h"
#include "Core/ChapterDescriptor.h"
#include "Core/ImageUtils.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "Gui/screens/TrophyBuyScreen.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

namespace {

constexpr const char* kTrophyBuyInterfacePath = "menu/trophy-room";
constexpr const char* kPanelPicture = "data/Gui/trophy/buy_interface";
constexpr const char* kSlotBackground = "data/gui/trophy/slot_background";
constexpr const char* kIcons = "data/gui/trophy/icons/";
constexpr const char* kTrophyBuyInterfaceAppearSound = "data/sound/game/TrophyScreen/BuyInterface_start_appear";
constexpr const char* kDisappearSound = "data/sound/game/TrophyScreen/BuyInterface_start_disappear";

const lib::Mover1DParams kSlotMove{100, 100, 100};
const lib::Mover1DParams kAppearMove{100, 100, 100};
// Out at full speed, stopping dead at the edge.
const lib::Mover1DParams kDisappearMove{100, 100, 0};

std::string buy_path(const char* rest) { return std::string(kTrophyBuyInterfacePath) + "/BuyInterface" + rest; }

math::Point2<int> common_point(const std::string& path, const std::string& attribute, Range<int> range) {
  return gleam::common_skin_access().int_pair_in(path, attribute, {0, 0}, range);
}

// Whole pixels unless something moves, so that still pictures stay sharp.
void draw_centred(Gleam::Graphics& g, Gleam::Image* image, float cx, float cy, int width, int height, bool fractional) {
  if (image == nullptr) return;
  const float x = cx - static_cast<float>(width) / 2.f;
  const float y = cy - static_cast<float>(height) / 2.f;
  const Gleam::Rect cell(0, 0, width, height);
  if (fractional)
    g.DrawImageSubpixelRect(image, x, y, cell);
  else
    g.DrawImage(image, static_cast<int>(x), static_cast<int>(y), cell);
}

// The order of the names is the button's state number: normal 0, active 1, selected 2. A picture
// the language skin lacks leaves that state with the image it had.
void set_toggle_images(gleam::ImageTextPushButton& toggle, const std::string& path) {
  gleam::SkinAccess& language = gleam::skin_access();
  const char* states[] = {"/normal", "/active", "/selected"};
  for (int i = 0; i < 3; ++i)
    if (Gleam::Image* image = language.find_image(path + states[i])) toggle.set_state_image(image, i);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TrophyScreen::BuyInterface::Slot::owned(int64_t item) const {
  // The key is made of the loaded list, the slot and the item's place in it, the same three
  // numbers that load_slot writes into each trophy's key.
  return m_owner->is_owned(core::Key12{m_owner->m_loaded_chapter, index, static_cast<int32_t>(item)});
}

// Moves the selection to an unowned item, first to the right and, if that runs off the end, to the
// left from the old place. With three items, 1 selected and 1 and 2 owned, r runs to 3, then back
// to 0. If 0 is owned too, r ends at -1 and the slot becomes sold out. That state stays: from
// sold_out neither loop moves. Callers must test the result against trophies.size().
uint32_t TrophyScreen::BuyInterface::Slot::current_item() {
  int64_t r = m_current == sold_out ? -1 : m_current;
  while (r >= 0 && owned(r)) ++r;
  if (r < 0 || r >= static_cast<int64_t>(trophies.size())) {
    r = m_current == sold_out ? -1 : m_current;
    while (r >= 0 && owned(r)) --r;
  }
  m_current = r < 0 || r >= static_cast<int64_t>(trophies.size()) ? sold_out : static_cast<uint32_t>(r);
  return m_current;
}

// Steps from the given place until an item is not owned or the list is left, so -1 or
// trophies.size() means that nothing was found. The signed type is needed for the -1.
int64_t TrophyScreen::BuyInterface::Slot::find_available(int64_t from, int step) const {
  while (from >= 0 && from < static_cast<int64_t>(trophies.size()) && owned(from)) from += step;
  return from;
}

// Stops at the nearest unowned item to the left. If there is none it ends on item 0, although that
// is owned, and the next current_item moves the selection back to an unowned one.
void TrophyScreen::BuyInterface::Slot::scroll_left() {
  while (m_current != sold_out && m_current > 0) {
    --m_current;
    if (!owned(m_current)) break;
  }
}

// Mirrors scroll_left; when nothing is free to the right it ends on the last item and current_item
// corrects that.
void TrophyScreen::BuyInterface::Slot::scroll_right() {
  while (m_current != sold_out && m_current + 1 < trophies.size()) {
    ++m_current;
    if (!owned(m_current)) break;
  }
}

// An arrow is enabled only if an unowned item lies on its side. With 0 owned, 1 selected and 2
// free, the left search goes from 0 to -1 and disables its arrow, while the right one stops at 2
// and enables its own.
void TrophyScreen::BuyInterface::Slot::update_scroll_buttons() {
  const int64_t at = m_current == sold_out ? -1 : m_current;
  if (left_button) left_button->set_enabled(find_available(at - 1, -1) >= 0);
  if (right_button) right_button->set_enabled(find_available(at + 1, 1) < static_cast<int64_t>(trophies.size()));
}

void TrophyScreen::BuyInterface::Slot::draw_background(Gleam::Graphics& g, math::Vector2<float> panel, bool fractional) {
  if (is_sold_out()) return;
  std::shared_ptr<Gleam::Image> background = m_owner->m_images.image(kSlotBackground);
  if (!background) return;
  draw_centred(g, background.get(), (rect.left + rect.right) / 2.f + panel.x, (rect.top + rect.bottom) / 2.f + panel.y,
               background->Width(), background->Height(), fractional);
}

// ---------------------------------------------------------------------------------------------

TrophyScreen::BuyInterface::BuyInterface(ScreenSystem& system, TrophyScreen& screen,
                                         std::shared_ptr<core::CampaignPlayer> player, gleam::ImageTextPushButton& toggle)
    : m_system(system), m_screen(screen), m_player(std::move(player)), m_toggle(toggle) {
  // Without the picture the slots are still loaded, but draw and trophy_at return at once, so the
  // shop can neither be seen nor clicked.
  m_panel = m_images.image(kPanelPicture);
  if (!m_panel) expect_failed("image");
  // Taken before on_shown moves the toggle. Later positions are this home plus m_shown or
  // m_hidden: home (10, 20) with hidden (-300, 0) gives (-290, 20).
  m_toggle_home = m_toggle.position();
  m_toggle.set_on_click([this] { this->toggle(); });

  gleam::SkinAccess& common = gleam::common_skin_access();
  const std::string panel_path = buy_path("");
  m_hideable = !common.value_exist(panel_path, "hideable") || common.bool_value(panel_path, "hideable", true);
  if (m_hideable) {
    if (!common.value_exist(panel_path, "position_hide_x"))
      expect_failed("common_skin().value_exist(screen_skin_path + \"/BuyInterface\", \"position_hide_x\")");
    // Without a value in the skin, the default is one panel width to the left of zero: a panel 300
    // wide hides at -300.
    m_hidden.x = common.int_value_in(panel_path, "position_hide_x", m_panel ? -m_panel->CellWidth() : 0, bounds::place);
  } else {
    m_toggle.disable();
    m_toggle.hide();
  }

  const std::string slot_path = buy_path("/Slot");
  if (common.string(slot_path, "text_position_center", "").empty())
    expect_failed("!common_skin().string(screen_skin_path + \"/BuyInterface/Slot\", \"text_position_center\").empty()");
  m_price_centre = common_point(slot_path, "text_position_center", bounds::place);
  m_title_centre = common_point(slot_path + "/title", "position_center", bounds::place);
  m_price_colour = common.color(slot_path + "/price");
  m_title_colour = common.color(slot_path + "/title");

  // Has to come before refresh_chapter: compact_at_load shows new arrows only when m_state is
  // already shown.
  on_shown();
  if (!m_panel) {
    // Nothing to slide: the shop stays out of sight and its toggle with it.
    on_hidden();
    // These two calls have to follow on_hidden, which makes the toggle visible.
    m_toggle.disable();
    m_toggle.hide();
  }
  refresh_chapter();
}

// Takes the arrows off the room's control, so that no button left there can call into a slot that
// is gone.
TrophyScreen::BuyInterface::~BuyInterface() { clear_slots(); }

// The arrows stand on the room's control, which outlives the slots.
void TrophyScreen::BuyInterface::clear_slots() {
  for (const std::shared_ptr<Slot>& slot : m_slots)
    for (const auto& arrow : {slot->left_button, slot->right_button})
      if (arrow) arrow->remove_from_parent();
  m_slots.clear();
}

// Searches the player's whole trophy list at each call. Without a player nothing counts as owned,
// so the full stock is on offer.
bool TrophyScreen::BuyInterface::is_owned(const core::Key12& key) const {
  if (!m_player) return false;
  for (const core::TrophyKey& owned : m_player->trophies())
    if (owned == key) return true;
  return false;
}

std::optional<int32_t> TrophyScreen::BuyInterface::room_chapter() const {
  core::CampaignProgressBase* progress = m_player ? m_player->campaign_progress().get() : nullptr;
  if (progress == nullptr) return std::nullopt;
  if (const core::ChapterDescriptor* chapter = progress->chapter_curr()) return chapter->index();
  // A finished campaign has no current chapter; its trophies stay in the room it ended in.
  const core::CampaignBase* campaign = progress->campaign();
  const std::vector<StrDup> levels = campaign ? campaign->all_levels() : std::vector<StrDup>();
  if (levels.empty()) return std::nullopt;
  const int chapter = campaign->chapter_of_level(levels.back());
  return chapter >= 0 ? std::optional<int32_t>(chapter) : std::nullopt;
}

void TrophyScreen::BuyInterface::refresh_chapter() {
  const std::optional<int32_t> chapter = room_chapter();
  if (!chapter) {
    clear_slots();
    return;
  }
  const int32_t index = *chapter;
  // A chapter has a list of its own only if the skin gives it a background; the other chapters use
  // the shared list, and their trophies carry shared_list as the chapter in their keys.
  const bool own_list =
      gleam::common_skin_access().value_exist(std::string(kTrophyBuyInterfacePath) + "/chapter" + std::to_string(index), "background");
  const int32_t c = own_list ? index : shared_list;
  // The same list is not loaded twice, which keeps selections and running slides. The test for
  // empty slots is needed because clear_slots leaves m_loaded_chapter unchanged, so after a spell
  // without a chapter the number alone could still match.
  if (!m_slots.empty() && c == m_loaded_chapter) return;
  load_chapter(c);
}

void TrophyScreen::BuyInterface::load_chapter(int32_t chapter) {
  // Set before the slots are built, because Slot::owned puts this number into the keys it looks
  // up.
  m_loaded_chapter = chapter;
  clear_slots();
  // Chapter 2 reads "menu/trophy-room/chapter2/items_sell"; a negative number reads
  // "menu/trophy-room/items_sell".
  const std::string items =
      chapter >= 0 ? std::string(kTrophyBuyInterfacePath) + "/chapter" + std::to_string(chapter) + "/items_sell" : std::string(kTrophyBuyInterfacePath) + "/items_sell";
  gleam::SkinAccess& common = gleam::common_skin_access();
  // The slots must be numbered from 0 without a gap: after slot0 and slot1, a slot3 is not
  // reached. A slot's index therefore equals its place in m_slots, on which owned_trophies relies.
  for (int32_t s = 0;; ++s) {
    const std::string path = items + "/slot" + std::to_string(s);
    if (!common.value_exist(path, "pos") || !common.value_exist(path, "size")) break;
    load_slot(chapter, s, path);
  }
  compact_at_load();
}

void TrophyScreen::BuyInterface::load_slot(int32_t chapter, int32_t index, const std::string& path) {
  gleam::SkinAccess& common = gleam::common_skin_access();
  gleam::SkinAccess& language = gleam::skin_access();
  auto slot = std::make_shared<Slot>(this, index);
  const math::Point2<int> pos = common_point(path, "pos", bounds::place);
  const math::Point2<int> size = common_point(path, "size", bounds::size);
  slot->rect = {static_cast<float>(pos.x), static_cast<float>(pos.y), static_cast<float>(pos.x + size.x),
                static_cast<float>(pos.y + size.y)};
  // home stays the slot's own skin position, target is where it should stand now, and rect is
  // where it stands. Later slots move into the homes of earlier ones, so home must not change
  // after this.
  slot->home = slot->target = {static_cast<float>(pos.x), static_cast<float>(pos.y)};

  const std::string font_key = buy_path("/price/font");
  // The language texts may name the font; a skin without that text names it by the key itself.
  Gleam::Font* price_font = language.find_font(language.text_exist(font_key) ? to_narrow(language.text(font_key)) : font_key);
  if (price_font == nullptr) expect_failed("font");
  for (int32_t t = 0;; ++t) {
    core::Trophy trophy;
    trophy.key = {chapter, index, t};
    // The first trophy that cannot be read ends the list, so an item's place in trophies equals
    // the last number of its key.
    if (!core::read_trophy_item(trophy, path + "/trophy" + std::to_string(t))) break;
    slot->trophies.push_back(trophy);
    // One entry is added per trophy, null when there is no font, because draw_slot uses the same
    // index for both lists.
    slot->price_images.push_back(price_font ? lib::make_text_line_image(to_wide(std::to_string(trophy.price)), price_font,
                                                                   m_price_colour, size.x, false)
                                            : nullptr);
  }

  const std::string title_key = path + "/title";
  if (language.text_exist(title_key)) {
    const std::string title_font_id = common.string(buy_path("/Slot/title"), "id", "");
    Gleam::Font* title_font = title_font_id.empty() ? nullptr : language.find_font(title_font_id);
    // The language skin's font comes first; the common skin is asked only when a named font is not
    // found there.
    if (title_font == nullptr && !title_font_id.empty()) title_font = common.find_font(title_font_id);
    // Without a font the slot simply has no title.
    if (title_font == nullptr)
      expect_failed("font");
    else
      slot->title_image = lib::make_text_line_image(language.text(title_key), title_font, m_title_colour, size.x, false);
  }

  const std::string scrolling = buy_path("/Slot/items_scrolling");
  if (common.value_exist(scrolling, "enable") && common.bool_value(scrolling, "enable", false)) {
    // The slot owns its arrows and the arrows own these closures. A shared pointer in them would
    // make the two keep each other alive, so they hold a plain one.
    Slot* raw = slot.get();
    slot->left_button = std::make_shared<gleam::ImageTextPushButton>(m_screen.control(), scrolling + "/left");
    slot->right_button = std::make_shared<gleam::ImageTextPushButton>(m_screen.control(), scrolling + "/right");
    slot->left_button->set_on_click([raw] { raw->scroll_left(); });
    slot->right_button->set_on_click([raw] { raw->scroll_right(); });
  }
  m_slots.push_back(std::move(slot));
}

// Puts the slots in place at once, without a slide. p counts the slots still selling that came
// before e, so e belongs at the home of slot p. With slot 0 sold out, slot 1 takes home 0 and slot
// 2 takes home 1. p never passes e's own place, so m_slots[p] exists.
void TrophyScreen::BuyInterface::compact_at_load() {
  size_t p = 0;
  for (const std::shared_ptr<Slot>& e : m_slots) {
    const Slot& first_free = *m_slots[p];
    if (first_free.home != e->target) {
      e->target = first_free.home;
      e->rect.move_to(e->target);
    }
    // The arrows' skin positions are relative to the slot.
    for (const auto& arrow : {e->left_button, e->right_button})
      if (arrow) {
        // Done after the slot was moved, because the arrows are placed from its present corner: a
        // slot at (40, 100) and an arrow at (5, 8) give (45, 108).
        const math::Point2<int> own = gleam::skin_access().position(arrow == e->left_button
                                                                        ? buy_path("/Slot/items_scrolling/left")
                                                                        : buy_path("/Slot/items_scrolling/right"));
        arrow->set_position({static_cast<int>(e->rect.left) + own.x, static_cast<int>(e->rect.top) + own.y});
      }
    if (!e->is_sold_out()) ++p;
  }
  // New arrows show only with the shown panel. The toggle is the panel's, not the list's: a
  // hidden panel keeps it, so that the shop can still be brought back.
  for (const std::shared_ptr<Slot>& e : m_slots)
    for (const auto& arrow : {e->left_button, e->right_button})
      if (arrow) arrow->set_visible(m_state == shown && !e->is_sold_out());
}

TrophyScreen::BuyInterface::Slot& TrophyScreen::BuyInterface::slot(int32_t index) const {
  // An unknown index is reported and answered with a shared slot that has no owner and no
  // trophies. It is fit only for reading its lists, since owned() needs the owner.
  for (const std::shared_ptr<Slot>& s : m_slots)
    if (s->index == index) return *s;
  expect_failed(("Нет слота с id = " + std::to_string(index)).c_str());
  static Slot empty(nullptr, -1);
  return empty;
}

std::vector<core::Trophy> TrophyScreen::BuyInterface::owned_trophies() const {
  std::vector<core::Trophy> owned;
  if (!m_player) return owned;
  for (const core::TrophyKey& key : m_player->trophies()) {
    if (key.a != m_loaded_chapter) continue;
    // The order of these tests matters: slot() is called only once key.b is known to be in range.
    // A key that no longer fits the loaded list, for instance item 5 of a slot with three, is
    // reported and left out.
    if (key.b < 0 || static_cast<size_t>(key.b) >= m_slots.size() || key.c < 0 ||
        static_cast<size_t>(key.c) >= slot(key.b).trophies.size()) {
      expect_failed("slot_index < m_slots.size() && item_index < slot(slot_index).trophies.size()");
      continue;
    }
    owned.push_back(slot(key.b).trophies[static_cast<size_t>(key.c)]);
  }
  return owned;
}

std::vector<core::Trophy> TrophyScreen::BuyInterface::all_trophies() const {
  std::vector<core::Trophy> all;
  for (const std::shared_ptr<Slot>& s : m_slots) all.insert(all.end(), s->trophies.begin(), s->trophies.end());
  return all;
}

void TrophyScreen::BuyInterface::forget_icon(const core::Trophy& trophy) {
  const std::string name = kIcons + trophy.fname;
  // Only an icon that is held is removed; draw_slot asks m_images for it again if it is still
  // needed.
  if (m_images.has_image(name)) m_images.remove_image(name);
}

// Hands out the priceless items at the front of each slot's offer. After one is taken,
// current_item moves on, so several free items in a row go in one call, and the first with a price
// ends that slot. The callback must not reload or clear the slots, because this loop is walking
// m_slots.
void TrophyScreen::BuyInterface::give_free_trophies(const TrophyCallback& callback) {
  for (const std::shared_ptr<Slot>& s : m_slots) {
    for (;;) {
      const uint32_t at = s->current_item();
      if (at >= s->trophies.size() || s->trophies[at].price != 0) break;
      // A copy, so that the callback and the check after it do not depend on the slot's list.
      const core::Trophy free = s->trophies[at];
      callback(free);
      // A callback that did not take it would offer the same trophy forever.
      if (!is_owned(free.key)) break;
    }
  }
}

std::optional<core::Trophy> TrophyScreen::BuyInterface::trophy_at(math::Point2<int> point) const {
  if (!m_panel) return std::nullopt;
  // Turns the screen point into a panel point, with the panel's position cut to whole pixels:
  // point x 30 with the panel at -50 gives 80.
  const float x = static_cast<float>(point.x - static_cast<int>(m_position.x));
  const float y = static_cast<float>(point.y - static_cast<int>(m_position.y));
  for (const std::shared_ptr<Slot>& s : m_slots) {
    if (!s->rect.contains(x, y)) continue;
    const uint32_t at = s->current_item();
    // A hit on a sold-out slot does not end the search. Such a slot shares its target with the one
    // that replaces it, so both can lie under the point and the later one has the item.
    if (at < s->trophies.size()) return s->trophies[at];
  }
  return std::nullopt;
}

void TrophyScreen::BuyInterface::on_select(math::Point2<int> point, TrophyCallback callback) {
  const std::optional<core::Trophy> trophy = trophy_at(point);
  if (!trophy) return;
  // Nothing is bought here: the trophy and the callback go to a question screen, which appears
  // only if there is a session controller.
  auto ask = std::make_shared<TrophyBuyScreen>(m_system, *trophy, m_player);
  ask->set_notify(std::move(callback));
  if (SessionControllerBase* controller = m_system.session_controller().get()) controller->push_modal_screen(ask);
}

void TrophyScreen::BuyInterface::update(float dt) {
  size_t p = 0;
  for (const std::shared_ptr<Slot>& e : m_slots) {
    e->update_scroll_buttons();
    // Called for its effect: it moves the selection off an item that has been acquired since, and
    // marks the slot sold out when none is left, which the code below depends on.
    e->current_item();
    const Slot& first_free = *m_slots[p];
    // The same rule as in compact_at_load, but here the slot slides. It acts only when the target
    // changes, so a running slide is not restarted at each update.
    if (first_free.home != e->target) {
      e->target = first_free.home;
      // Starts from the slot's present top, so a slot that is sent further while still sliding
      // carries on from where it is.
      e->mover.start(e->rect.top, e->target.y, kSlotMove);
      const math::Point2<int> shift{static_cast<int>(e->target.x - e->rect.left),
                                    static_cast<int>(e->target.y - e->rect.top)};
      for (auto [arrow, slide] : {std::pair{e->left_button.get(), &e->left_slide},
                                  std::pair{e->right_button.get(), &e->right_slide}}) {
        if (arrow == nullptr) continue;
        // The arrows get the distance the slot still has to go, not a fixed place: a slot going
        // from y 200 to 100 moves each arrow up by 100.
        slide->setup(*arrow, arrow->position() + shift, kSlotMove, false);
        slide->start();
      }
    }
    if (e->rect.top_left() != e->target) {
      e->mover.update(dt);
      // Only y follows the mover; x stays as it is, because the slide is vertical.
      e->rect.move_to({e->rect.left, e->mover.value()});
      // The mover stops on its target; an unreachable horizontal difference must not keep it busy.
      if (e->mover.finished()) e->rect.move_to({e->rect.left, e->target.y});
    }
    e->left_slide.update(dt);
    e->right_slide.update(dt);
    if (e->is_sold_out()) {
      if (e->left_button) e->left_button->hide();
      if (e->right_button) e->right_button->hide();
    } else {
      // Only a slot that still sells takes up a place. A sold-out one leaves p alone, so the next
      // slot gets the same target and moves up.
      ++p;
    }
  }
  if (m_state == appearing || m_state == disappearing) {
    m_mover.update(dt);
    m_position.x = m_mover.value();
    // The end of the slide sets the state, the exact final position and the toggle's pictures;
    // until then m_state still says appearing or disappearing.
    if (m_mover.finished()) {
      if (m_state == appearing)
        on_shown();
      else
        on_hidden();
    }
  }
}

void TrophyScreen::BuyInterface::toggle() {
  // Judged by the direction, not the position, so a call in the middle of a slide turns it round.
  if (m_state == appearing || m_state == shown)
    start_disappear();
  else
    start_appear();
}

void TrophyScreen::BuyInterface::start_appear() {
  m_state = appearing;
  // Starts from the present x, so a panel turned round halfway does not jump.
  m_mover.start(m_position.x, static_cast<float>(m_shown.x), kAppearMove);
  hide_controls();
  m_screen.play_sound(kTrophyBuyInterfaceAppearSound);
}

void TrophyScreen::BuyInterface::start_disappear() {
  m_state = disappearing;
  m_mover.start(m_position.x, static_cast<float>(m_hidden.x), kDisappearMove);
  // The real buttons are hidden while the panel slides; draw paints the toggle's picture in their
  // stead and on_hidden or on_shown brings the toggle back.
  hide_controls();
  m_screen.play_sound(kDisappearSound);
}

void TrophyScreen::BuyInterface::on_shown() {
  m_state = shown;
  m_position = {static_cast<float>(m_shown.x), static_cast<float>(m_shown.y)};
  show_controls();
  m_toggle.set_position(m_shown + m_toggle_home);
  // The pictures change only on arrival: a shown panel offers hiding, a hidden one showing.
  set_toggle_images(m_toggle, std::string(kTrophyBuyInterfacePath) + "/hide_buy_interface");
}

void TrophyScreen::BuyInterface::on_hidden() {
  m_state = hidden;
  m_position = {static_cast<float>(m_hidden.x), static_cast<float>(m_hidden.y)};
  hide_controls();
  // Must follow hide_controls, which hides the toggle as well; without it a hidden shop could not
  // be opened again.
  m_toggle.set_visible(true);
  m_toggle.set_position(m_hidden + m_toggle_home);
  set_toggle_images(m_toggle, std::string(kTrophyBuyInterfacePath) + "/show_buy_interface");
}

void TrophyScreen::BuyInterface::show_controls() {
  // A shop that cannot hide, or has no panel, keeps its toggle out of sight.
  if (m_hideable && m_panel) m_toggle.set_visible(true);
  for (const std::shared_ptr<Slot>& s : m_slots) {
    // Arrows of a sold-out slot stay hidden, or they would stand over the slot that has moved into
    // its place.
    if (s->is_sold_out()) continue;
    if (s->left_button) s->left_button->set_visible(true);
    if (s->right_button) s->right_button->set_visible(true);
  }
}

void TrophyScreen::BuyInterface::hide_controls() {
  m_toggle.hide();
  for (const std::shared_ptr<Slot>& s : m_slots) {
    for (auto [arrow, slide] : {std::pair{s->left_button.get(), &s->left_slide},
                                std::pair{s->right_button.get(), &s->right_slide}}) {
      if (arrow == nullptr) continue;
      if (slide->is_moving()) slide->stop();
      arrow->hide();
    }
  }
}

void TrophyScreen::BuyInterface::draw_slot(Gleam::Graphics& g, Slot& s, math::Vector2<float> panel, bool moving) {
  // Subpixel drawing is used while the panel slides or while this slot is off its target, so one
  // slot can move smoothly as the others stay sharp.
  const bool fractional = moving || s.rect.top_left() != s.target;
  s.draw_background(g, panel, fractional);
  const uint32_t at = s.current_item();
  // A sold-out slot ends here, before its title and price, and draw_background has already skipped
  // it.
  if (at >= s.trophies.size()) return;
  const std::string icon_name = kIcons + s.trophies[at].fname;
  std::shared_ptr<Gleam::Image> icon = m_images.image(icon_name);
  if (!icon) {
    expect_failed(("Could not load image: " + icon_name).c_str());
    return;
  }
  const float cx = (s.rect.left + s.rect.right) / 2.f;
  const float cy = (s.rect.top + s.rect.bottom) / 2.f;
  if (m_state == appearing || m_state == disappearing) {
    draw_centred(g, icon.get(), cx + panel.x, cy + panel.y, icon->CellWidth(), icon->CellHeight(), true);
  } else if (m_state == shown) {
    // Uses the size of one cell, so of an icon with several cells only the first is drawn.
    draw_centred(g, icon.get(), cx + panel.x, cy + panel.y, icon->CellWidth(), icon->CellHeight(), fractional);
    s.left_slide.draw(g);
    s.right_slide.draw(g);
  }
  // The title and price centres are measured from the slot's corner, so both follow the slot and
  // the panel.
  const float left = panel.x + s.rect.left;
  const float top = panel.y + s.rect.top;
  if (s.title_image)
    draw_centred(g, s.title_image.get(), left + static_cast<float>(m_title_centre.x),
                 top + static_cast<float>(m_title_centre.y), s.title_image->Width(), s.title_image->Height(), fractional);
  // The prices are made with the trophies, one each.
  if (const std::shared_ptr<Gleam::MemoryImage>& price = s.price_images[at])
    draw_centred(g, price.get(), left + static_cast<float>(m_price_centre.x), top + static_cast<float>(m_price_centre.y),
                 price->Width(), price->Height(), fractional);
}

void TrophyScreen::BuyInterface::draw(Gleam::Graphics& g) {
  if (!m_panel) return;
  const bool moving = is_moving();
  math::Vector2<float> panel = m_position;
  // At rest the panel stands exactly on its set place, whatever m_position holds.
  if (m_state == shown) panel = {static_cast<float>(m_shown.x), static_cast<float>(m_shown.y)};
  if (m_state == hidden) panel = {static_cast<float>(m_hidden.x), static_cast<float>(m_hidden.y)};
  if (moving) {
    g.DrawImageSubpixel(m_panel.get(), panel.x, panel.y);
    // Stands in for the hidden toggle button. The picture follows the panel in x only and is still
    // the one of the state being left, because on_shown and on_hidden change it at the end.
    if (Gleam::Image* normal = m_toggle.state_image(0))
      g.DrawImageSubpixel(normal, panel.x + static_cast<float>(m_toggle_home.x), static_cast<float>(m_toggle_home.y));
  } else {
    g.DrawImage(m_panel.get(), static_cast<int>(panel.x), static_cast<int>(panel.y));
  }
  for (const std::shared_ptr<Slot>& s : m_slots) draw_slot(g, *s, panel, moving);
}

}  // namespace varok::game::gui
