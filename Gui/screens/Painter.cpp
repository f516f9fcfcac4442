/*
 * Keeps a painting in two layers of equal size: the picture, and a stroke layer for the stroke in
 * progress. While the button is down, update() lays a segment from the last mouse position to the
 * present one. A colour tube paints into the stroke layer, which end_stroke() merges into the
 * picture; an eraser tube changes the picture directly and uses the stroke layer as a copy from
 * before the stroke. init() makes the layers, the mask and the tubes, so it has to run before
 * painting, clearing or loading. Session packets then drive saving and loading as players change.
 */
#include "Gui/screens/Painter.h"

#include <algorithm>

#include "Core/ImageUtils.h"
#include "Core/Profile.h"
#include "Core/Session.h"
#include "Gui/screens/GameScreensAccess.h"
#include "Gui/screens/PainterStrokes.h"
#include "Gui/screens/ScreenSystem.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "logic/CursorManager.h"
#include "logic/GameAction.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Log.h"
#include "src/varok/gleam/ResourcePaths.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/gui/BasicScreen.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

namespace {
// A side of zero or less becomes 1, so a box without a size still gets an image.
std::shared_ptr<Gleam::MemoryImage> blank(int width, int height) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(std::max(width, 1), std::max(height, 1));
  image->ClearAll();
  return image;
}

// The count comes from the source, so the target must have at least as many pixels; init() makes
// both layers from the same box.
void copy_pixels(Gleam::MemoryImage& to, Gleam::MemoryImage& from) {
  std::copy_n(from.GetBits(), static_cast<size_t>(from.Width()) * static_cast<size_t>(from.Height()), to.GetBits());
  to.MarkBitsChanged();
}

LogCategory& painter_log() {
  static LogCategory category("Game.Painter", log_information_bit);
  return category;
}

void make_clear(Gleam::MemoryImage& image) {
  image.ClearAll();
  image.MarkBitsChanged();
}

// Null while there is no screen system or no session controller; callers test for it and go
// without a player.
core::Session* current_session() {
  ScreenSystem* screens = gui::screen_system();
  return screens != nullptr && screens->session_controller() ? gui::session() : nullptr;
}
}  // namespace

Painter::Painter(gleam::Control& parent, const std::string& skin_path) : m_path(skin_path) {
  // Loaded before the button is made, because the button's own skin path lies under this one; the
  // destructor unloads the same path.
  gleam::common_skin_access().load_resources(m_path);
  m_clear = std::make_unique<gleam::ImageTextPushButton>(parent, m_path + "/button_clear");
  m_clear->set_on_click([this] { clear(); });
}

Painter::~Painter() {
  // The board also goes when the application takes its screens down: the screen system has then
  // left the application, its cursor goes with it, and there is nothing to show again.
  auto* app = dynamic_cast<GameScreensAccess*>(find_game_app_access());
  if (app != nullptr && app->screen_system() != nullptr) restore_cursor();
  // The handlers capture this, so they are disconnected before the members they use are destroyed.
  m_packets.disconnect_all();
  if (m_input.parent() != nullptr) m_input.remove_from_parent();
  gleam::common_skin_access().unload_resources(m_path);
}

void Painter::init(gleam::BasicScreen& screen) {
  m_screen = &screen;
  m_input.set_position({0, 0});
  // The input area is the whole screen, not just the board, so a release beside the board still
  // ends the stroke.
  m_input.set_dimensions(screen.control().dimensions());
  m_input.set_on_select_press([this] { press(); });
  m_input.set_on_select_release([this] { release(); });
  m_input.attach_to(screen.control());
  // Without a session there are no subscriptions: the board can be painted on, but player changes
  // and exit do not reach it.
  if (core::Session* session = current_session()) {
    m_packets.set_sender(&session->game_packet_sender());
    m_packets.subscribe(logic::game_action_profile_logged_in, [this](logic::GameAction&) { on_logged_in(); });
    m_packets.subscribe(logic::game_action_profile_changing, [this](logic::GameAction&) { on_logging_out(); });
    m_packets.subscribe(logic::game_action_app_exit, [this](logic::GameAction&) { save_image(); });
  }
  gleam::SkinAccess& common = gleam::common_skin_access();
  m_box = math::Rect2<int>(common.position(m_path), common.dimensions(m_path));
  m_board_mask = std::dynamic_pointer_cast<Gleam::MemoryImage>(
      gleam::skin_access().get_image_ptr(common.string(m_path, "board_mask_fname", ""), false));
  if (!m_board_mask) {
    expect_failed("m_board_mask");
    m_board_mask = blank(m_box.width(), m_box.height());
  } else if (m_board_mask->Width() != m_box.width() || m_board_mask->Height() != m_box.height()) {
    // A mask of another size is reported but kept; mask_admits() goes by the mask's own bounds.
    expect_failed("m_board_mask->GetCelWidth() == m_box.lx() && m_board_mask->GetCelHeight() == m_box.ly()");
  }
  // Starts at the present position, so that a first segment does not run in from (0, 0).
  m_last_mouse = mouse();
  m_paint_curr = blank(m_box.width(), m_box.height());
  m_paint_pred = blank(m_box.width(), m_box.height());
  m_brush.read_skin(common, m_path + "/Brush_BrushParams");
  m_eraser.read_skin(common, m_path + "/Eraser_BrushParams");
  // Tubes are numbered from 0 without gaps, and the first missing number ends the list: with tubes
  // 0, 1 and 3 in the skin, only 0 and 1 are read.
  for (unsigned i = 0;; ++i) {
    const std::string tube_path = m_path + "/ColoursTubes/ColourTube_" + std::to_string(i);
    // The tube's button is placed by the language skin, which is where its position lives.
    if (!common.value_exist(tube_path, "color") || !gleam::skin_access().value_exist(tube_path, "position")) break;
    ColourTube tube;
    tube.colour = common.color(tube_path);
    tube.eraser = common.bool_value(tube_path, "eraser", false);
    tube.cursor_image = gleam::skin_access().get_image_ptr(common.string(tube_path, "cursor_image_fname", ""), false);
    if (!tube.cursor_image) expect_failed("tube.cursor_image");
    const math::Point2<int> shift = common.int_pair_in(tube_path, "cursor_shift", {0, 0}, bounds::place);
    tube.cursor_shift = {shift.x, shift.y};
    m_tubes.push_back(tube);
    auto button = std::make_unique<gleam::ImageTextPushButton>(screen.control(), tube_path);
    // Button i and tube i are added in the same pass, so the captured index also fits m_tubes.
    button->set_on_click([this, i] { select_tube(i); });
    m_tube_buttons.push_back(std::move(button));
  }
  m_surface_lighting = gleam::skin_access().get_image_ptr(common.string(m_path, "surface_lighting_fname", ""), false);
  if (!m_surface_lighting) expect_failed("m_surface_lighting");
  // Comes after the layers and tubes are made, as it writes the stroke layer according to the
  // tube's kind.
  select_tube(0);
  // The menu is made for a current player: that player's picture shows at once.
  if (core::Session* session = current_session(); session != nullptr && session->logged_in()) load_image();
}

math::Point2<int> Painter::mouse() const {
  ScreenSystem* screens = gui::screen_system();
  return screens != nullptr ? screens->cursor_position() : math::Point2<int>{};
}

// Prepares the stroke layer for the tube: the eraser needs the picture as it now stands, a colour
// needs an empty layer. An index beyond the list selects no tube, and the layer is emptied.
void Painter::select_tube(unsigned index) {
  m_current_tube = index;
  const ColourTube* tube = selected();
  if (tube != nullptr && tube->eraser) copy_pixels(*m_paint_pred, *m_paint_curr);
  else make_clear(*m_paint_pred);
}

// Two empty layers suit both kinds of tube: nothing painted yet for a colour, and a true copy of
// the empty picture for the eraser.
void Painter::clear() {
  make_clear(*m_paint_curr);
  make_clear(*m_paint_pred);
}

void Painter::clear_images() { clear(); }

void Painter::release() {
  m_lbutton_pushed = false;
  end_stroke();
}

void Painter::end_stroke() {
  if (!m_paint_curr) return;
  const ColourTube* tube = selected();
  if (tube != nullptr && tube->eraser) {
    // The erasing is already in the picture. Copying it makes the result the new starting point,
    // so the next stroke can take off more.
    copy_pixels(*m_paint_pred, *m_paint_curr);
    return;
  }
  {
    Gleam::Graphics g(m_paint_curr.get());
    g.DrawImage(m_paint_pred.get(), 0, 0);
  }
  m_paint_curr->MarkBitsChanged();
  // Left full, the layer would be merged again with the next stroke.
  make_clear(*m_paint_pred);
}

void Painter::update() {
  const math::Point2<int> m = mouse();
  const ColourTube* tube = selected();
  if (m_lbutton_pushed && tube != nullptr && m_paint_curr) {
    // From screen to board coordinates: with the box at (100, 50), a mouse at (130, 70) is board
    // pixel (30, 20).
    const math::Point2<int> a{m_last_mouse.x - m_box.left, m_last_mouse.y - m_box.top};
    const math::Point2<int> b{m.x - m_box.left, m.y - m_box.top};
    if (tube->eraser) {
      erase_segment(*m_paint_curr, *m_paint_pred, *m_board_mask, a, b, m_eraser);
    } else {
      const Gleam::Color& c = tube->colour;
      // Red 255, green 128 and blue 0 pack to 0xFF8000; the top byte stays free because the brush
      // supplies the alpha.
      const uint32_t rgb = (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) |
                           static_cast<uint32_t>(c.blue);
      paint_segment(*m_paint_pred, *m_board_mask, a, b, m_brush, rgb);
    }
  }
  // Followed with the button up as well, so a new stroke does not start with a line from the end
  // of the last one.
  m_last_mouse = m;
}

void Painter::draw(Gleam::Graphics& g) {
  if (!m_paint_curr) return;
  g.DrawImage(m_paint_curr.get(), m_box.left, m_box.top);
  const ColourTube* tube = selected();
  // The eraser's layer is the old picture; drawn here, it would cover up what is being erased.
  if (m_lbutton_pushed && (tube == nullptr || !tube->eraser)) g.DrawImage(m_paint_pred.get(), m_box.left, m_box.top);
  if (m_surface_lighting) {
    // The mode is put back afterwards, so the cursor picture and later drawing do not inherit it.
    const int mode = g.GetDrawMode();
    g.SetDrawMode(2);
    g.DrawImage(m_surface_lighting.get(), m_box.left, m_box.top);
    g.SetDrawMode(mode);
  }
  ScreenSystem* screens = gui::screen_system();
  if (screens == nullptr) return;
  CursorManager& cursors = screens->cursor_manager();
  const math::Point2<int> m = mouse();
  // The board's cursor needs all of this: the screen on top, the mouse in the box, and a mask
  // pixel that admits paint.
  const bool over_board = m_screen != nullptr && m_screen->is_top() && m_box.contains(m) &&
                          mask_admits(*m_board_mask, m.x - m_box.left, m.y - m_box.top);
  if (!over_board) {
    if (!cursors.is_system_cursor_shown()) cursors.show_system_cursor();
    return;
  }
  if (cursors.is_system_cursor_shown()) cursors.hide_system_cursor();
  // The shift is the hot spot inside the picture: shift (5, 20) with the mouse at (300, 200) draws
  // it at (295, 180).
  if (tube != nullptr && tube->cursor_image)
    g.DrawImage(tube->cursor_image.get(), m.x - tube->cursor_shift.x, m.y - tube->cursor_shift.y);
}

// draw() may have left the system cursor hidden; once it no longer runs, this is what brings the
// cursor back.
void Painter::restore_cursor() {
  ScreenSystem* screens = gui::screen_system();
  if (screens == nullptr) return;
  CursorManager& cursors = screens->cursor_manager();
  if (!cursors.is_system_cursor_shown()) cursors.show_system_cursor();
}

// "Ann" gives "Painter/Ann/image.png"; a name like "a/b" becomes the single folder "a%2Fb".
std::string Painter::picture_path(const std::string& player_name) {
  return gleam::user_data_path("Painter/" + painter_folder_name(player_name) + "/image.png");
}

void Painter::save_image() {
  (painter_log().begin_line() << "Painter::save_image()").end();
  if (m_lbutton_pushed) {
    expect_failed("!m_lbutton_pushed");
    m_lbutton_pushed = false;
    // A colour stroke in progress exists only in the stroke layer, so it is merged before the
    // picture is written.
    end_stroke();
  }
  core::Session* session = current_session();
  // Nobody to save for: the picture belongs to no player.
  if (session == nullptr || !session->logged_in() || !m_paint_curr) return;
  const bool saved = lib::save_image(picture_path(session->profile()->name()), *m_paint_curr);
  (painter_log().begin_line() << "saved = " << (saved ? 1 : 0)).end();
}

void Painter::load_image() {
  core::Session* session = current_session();
  if (session == nullptr || !session->logged_in()) {
    expect_failed("session().logged_in()");
    return;
  }
  const std::string path = picture_path(session->profile()->name());
  std::unique_ptr<ImageLib::Image> image(ImageLib::ReadImageFile(path, false));
  // A player without a readable picture leaves the board as it is, which is why on_logged_in()
  // clears it first.
  if (!image) return;
  // The copy below takes its count from the file's image, so a different size would overrun the
  // picture or skew its rows.
  if (image->GetWidth() != m_paint_pred->Width() || image->GetHeight() != m_paint_pred->Height()) {
    expect_failed("image->GetWidth() == m_paint_pred->GetWidth() && image->GetHeight() == m_paint_pred->GetHeight()");
    return;
  }
  std::copy_n(image->GetBits(), static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight()),
              m_paint_curr->GetBits());
  m_paint_curr->MarkBitsChanged();
  make_clear(*m_paint_pred);
}

void Painter::on_logged_in() {
  clear_images();
  load_image();
}

// Saving comes first: save_image() takes the name from the session's current profile and needs the
// picture not yet cleared.
void Painter::on_logging_out() {
  save_image();
  clear_images();
}

}  // namespace varok::game::gui
