/*
 * Shows the won levels' pictures one at a time, each hanging in a box in a room, and lets a click
 * zoom it up to the screen and back. The state of the picture is changed by take_step, which
 * carries out the steps that gallery_select and gallery_zoom_finished work out without touching
 * the screen. Moving to another room is a separate motion: the old room is kept as a snapshot and
 * slides out beside the new one, while clicks on the picture are ignored. on_calculate advances
 * whichever motion is running and on_draw paints from the same state. The manager screen at the
 * end opens one such gallery per chapter.
 */
#include "Gui/screens/GalleryScreen.h"

#include <algorithm>
#include <cmath>

#include "Core/Campaign.h"
#include "Core/CampaignProgressBase.h"
#include "Core/LevelStateIo.h"
#include "Core/ObjsDataReader.h"
#include "Core/Session.h"
#include "Gui/screens/GalleryPictures.h"
#include "Gui/scene/ObjPictures.h"
#include "Gui/screens/ScreenSystem.h"
#include "Gui/screens/SessionController.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LevelMarking.h"
#include "logic/ObjsDataManager.h"
#include "logic/XmlValues.h"
#include "src/varok/Error.h"
#include "src/varok/Strings.h"
#include "src/varok/gleam/Config.h"
#include "src/varok/gleam/ConfigKeys.h"
#include "src/varok/gleam/PakIFStream.h"
#include "framework/media/PakInterface.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/Sound.h"
#include "src/varok/gleam/gui/ImageTextPushButton.h"

namespace varok::game::gui {

namespace {
const std::string kPath = "menu/GalleryScreen";
const std::string kManagerPath = "menu/GalleriesManagerScreen";
const std::string kSounds = "data/sound/game/GalleryScreen/picture_state__";
// Shared by the zoom and the two button slides, which start together in take_step.
const lib::Mover1DParams kZoomParams{2, 1, 2};

int screen_width() { return gleam::config_keys::screen_lx.value(); }
int screen_height() { return gleam::config_keys::screen_ly.value(); }

// A missing place gives (0, 0).
math::Point2<int> point_of(gleam::SkinAccess& skin, const std::string& path) {
  return skin.int_pair_in(path, "position_when_picture_by_screen", {0, 0}, bounds::place);
}
}  // namespace

// Works out what a click does in the given state. The zoom value runs from 1, the picture in its
// box, to 0, the picture on the full screen. Beside the box a click gives a step without a sound,
// which take_step reads as no step at all. A click during a zoom ends it at once, as if it had run
// its course.
GalleryPictureStep gallery_select(int state, bool inside_box) {
  switch (state) {
    case picture_by_box:
      if (!inside_box) return {state, false, 0, 0, false, {}};
      return {picture_box_to_screen, true, 1, 0, false, kSounds + "from_box_to_screen"};
    case picture_by_screen:
      return {picture_screen_to_box, true, 0, 1, false, kSounds + "from_screen_to_box"};
    default:
      return gallery_zoom_finished(state);
  }
}

// The two resting states come back unchanged and without a sound, so asking again after the end
// does nothing.
GalleryPictureStep gallery_zoom_finished(int state) {
  if (state == picture_box_to_screen) return {picture_by_screen, false, 0, 0, true, kSounds + "by_screen"};
  if (state == picture_screen_to_box) return {picture_by_box, false, 0, 0, true, kSounds + "by_box"};
  return {state, false, 0, 0, false, {}};
}

// Gives the scale and the offset of a picture that is scaled about its own centre, for t from 0
// (full screen) to 1 (in the box). For a 1024 x 768 picture and a 512 x 384 box at (100, 50), s is
// 2; at t = 1 the scale is 0.5, o is 1 and the offset is (100 - 256, 50 - 192) = (-156, -142).
GalleryZoom gallery_zoom(float width, float height, const math::Rect2<int>& box, float t) {
  const float box_width = static_cast<float>(box.right - box.left);
  const float box_height = static_cast<float>(box.bottom - box.top);
  // An empty box would make the ratios below divide by zero.
  if (box_width <= 0 || box_height <= 0) return {};
  // One scale serves both directions, the mean of the two ratios, so the picture keeps its
  // proportions even when the box has others.
  const float s = (width / box_width + height / box_height) / 2;
  // The divisor, not the scale, grows evenly with t: for s = 2 it is 1, 1.5 and 2 at t = 0, 0.5
  // and 1.
  const float g = 1 / ((s - 1) * t + 1);
  // A picture of the box's own size does not zoom: the offset's limit there is t.
  const float o = s == 1 ? t : (g - 1) * s / (1 - s);
  const float w = (g - 1) / 2;
  return {g, static_cast<float>(box.left) * o + width * w, static_cast<float>(box.top) * o + height * w};
}

core::LevelActionID GalleryScreen::gallery_picture(int chapter, int n) {
  core::Session* current = gui::session();
  if (current == nullptr || current->campaign() == nullptr || current->progress() == nullptr) return {};
  // The gui:: is needed: inside the class the bare name finds this member and not the free
  // function.
  return gui::gallery_picture(*current->campaign(), current->progress()->done_level_actions(), chapter, n,
                              level_fills_screen);
}

std::string GalleryScreen::picture_level_name(int chapter, int n) {
  core::Session* current = gui::session();
  if (current == nullptr || current->campaign() == nullptr) return {};
  return gallery_level_name(*current->campaign(), gallery_picture(chapter, n));
}

// Takes the level's backdrop for its picture: the place with the lowest level in the markup leads
// to an object, that object to its first presentation, and that one to the image. The level's
// objects are loaded into the reader passed in, so the markup and the object data must belong to
// the same level. Null when a link of this chain is missing.
std::shared_ptr<Gleam::MemoryImage> GalleryScreen::render_level_picture(core::ObjsDataReader& reader,
                                                                        const std::string& level_name) {
  const LevelInfo info = LevelInfo::from_name(level_name);
  const LevelDataFiles files = logic::LevelMarking::level_data_files(info.level_dir);
  reader.try_load_level_objs(files.objs_data_file_path, files.shadows_data_file_path,
                             files.light_sources_data_file_path);
  logic::LevelMarking markup;
  if (p_FileExists(files.level_marking_file_path.c_str())) {
    gleam::PakIFStream in(files.level_marking_file_path);
    if (in.is_open()) markup.read_markup(in);
  } else {
    // Not the end yet: the markup stays empty, so no lowest place is found below and the method
    // returns null there.
    expect_failed("p_FileExists(level_data_files.level_marking_file_path.c_str())");
  }
  const logic::Place* lowest = nullptr;
  for (const logic::Place& place : markup.places()) {
    // The comparison is strict, so of several places on the lowest level the first one counts.
    if (lowest == nullptr || place.obj_creation_data().position().level < lowest->obj_creation_data().position().level) lowest = &place;
  }
  if (lowest == nullptr) {
    expect_failed("lowest_place");
    return nullptr;
  }
  if (!reader.data()) return nullptr;
  const auto record = reader.data()->objs.find(lowest->obj_name());
  if (record == reader.data()->objs.end()) {
    expect_failed("obj_data_it != objs_data_reader.data()->objs.end()");
    return nullptr;
  }
  const auto presentation = reader.data()->presentations.find(logic::first_presentation_name(*record->second));
  if (presentation == reader.data()->presentations.end()) {
    expect_failed("presentation_data_it != objs_data_reader.data()->presentations.end()");
    return nullptr;
  }
  std::shared_ptr<Gleam::MemoryImage> image = skin_presentation_picture(reader.objects_images_folder(), *presentation->second).image;
  if (!image) {
    expect_failed("presentation");
    return nullptr;
  }
  // The picture on the full screen is drawn at (0, 0) without scaling, so any other size would
  // leave a border or be cut.
  if (image->Width() != screen_width() || image->Height() != screen_height()) {
    expect_failed((to_narrow(u"размер подложки уровня не равен размеру экрана: level = ") + level_name +
                   " width = " + std::to_string(image->Width()) + " height = " + std::to_string(image->Height()))
                      .c_str());
    return nullptr;
  }
  return image;
}

GalleryScreen::GalleryScreen(ScreenSystem& system, int chapter)
    : BasicScreen(system, kPath), m_chapter(chapter), m_screen_width(screen_width()) {
  m_back = std::make_unique<gleam::ImageTextPushButton>(control(), kPath + "/back");
  m_next = std::make_unique<gleam::ImageTextPushButton>(control(), kPath + "/next");
  m_prev = std::make_unique<gleam::ImageTextPushButton>(control(), kPath + "/prev");
  m_back->set_on_click([this] { on_cancel(); });
  m_next->set_on_click([this] { move_room(+1); });
  m_prev->set_on_click([this] { move_room(-1); });
  gleam::SkinAccess& language = gleam::skin_access();
  m_next_slide.setup(*m_next, point_of(language, kPath + "/next"),
                     kZoomParams, true);
  m_prev_slide.setup(*m_prev, point_of(language, kPath + "/prev"),
                     kZoomParams, true);

  gleam::SkinAccess& common = gleam::common_skin_access();
  // A negative chapter stands for all chapters and has no background of its own.
  if (m_chapter >= 0) {
    if (auto image = language.get_image_ptr("data/Gui/Screens/GalleryScreen/background_for_chapter_" +
                                                std::to_string(m_chapter), false)) {
      set_background(image);
    }
  }
  // Also reached when set_background refused the chapter's image, since it then leaves
  // m_background as it was.
  if (!m_background) set_background(language.get_image_ptr(common.string(kPath, "background_image", ""), false));

  const std::string box = kPath + "/picture_box_dst";
  if (!common.value_exist(box, "position")) expect_failed("common_skin().value_exist(base_ + \"/picture_box_dst\", \"position\")");
  if (!common.value_exist(box, "dimensions")) expect_failed("common_skin().value_exist(base_ + \"/picture_box_dst\", \"dimensions\")");
  m_picture_box = math::Rect2<int>(common.position(box), common.dimensions(box));

  const std::string text = kPath + "/text";
  m_title.set_word_break(false);
  // Kept apart from the title's own position, because a room movement shifts the title from this
  // place at each step.
  m_title_position = common.position(text);
  m_title.set_position(m_title_position);
  m_title.set_dimensions(common.dimensions(text));
  m_title.set_color(common.color(text));
  m_title.set_font(common.font(common.string(text, "id", "")));
  m_title.set_align(1);

  // Must follow the reading of the picture box, whose size the scaled copy of the picture takes.
  load_picture();
  update_buttons();
}

GalleryScreen::~GalleryScreen() = default;

std::shared_ptr<GalleryScreen> GalleryScreen::create(ScreenSystem& system, int chapter) {
  return std::make_shared<GalleryScreen>(system, chapter);
}

// Takes only images whose pixels can be read, because the mirrored copy is made from them one by
// one. A refused image is reported and the earlier background stays.
void GalleryScreen::set_background(const std::shared_ptr<Gleam::Image>& image) {
  auto* memory = dynamic_cast<Gleam::MemoryImage*>(image.get());
  if (memory == nullptr || memory->GetBits() == nullptr) {
    expect_failed("image");
    return;
  }
  m_background = image;
  m_background_mirrored = std::make_shared<Gleam::MemoryImage>();
  m_background_mirrored->CreateBlank(memory->Width(), memory->Height());
  const uint32_t* from = memory->GetBits();
  uint32_t* to = m_background_mirrored->GetBits();
  const int w = memory->Width();
  // Each row is copied back to front: in a width of 4, column 0 takes column 3 and column 1 takes
  // column 2.
  for (int y = 0; y < memory->Height(); ++y)
    for (int x = 0; x < w; ++x) to[y * w + x] = from[y * w + (w - 1 - x)];
  // The pixels were written straight into the buffer, so the image has to be told that they
  // changed.
  m_background_mirrored->MarkBitsChanged();
}

// Loads the picture and title for m_picture_index, which must be set before the call. When the
// index has no level, nothing changes but the report.
void GalleryScreen::load_picture() {
  const std::string level_name = picture_level_name(m_chapter, m_picture_index);
  if (level_name.empty()) {
    expect_failed("!level_name_.empty()");
    return;
  }
  core::Session* current = gui::session();
  m_picture = current != nullptr ? render_level_picture(current->objs_data_reader(), level_name) : nullptr;
  if (!m_picture) {
    expect_failed("m_picture");
  } else {
    const int w = m_picture_box.width();
    const int h = m_picture_box.height();
    if (!m_box_picture) m_box_picture = std::make_shared<Gleam::MemoryImage>();
    // The size is kept at 1 or more, so a box without area still gives a valid image.
    m_box_picture->CreateBlank(std::max(w, 1), std::max(h, 1));
    m_box_picture->ClearAll();
    // The picture is scaled to the box once here, with filtering, so that drawing the room is a
    // plain copy in each frame.
    Gleam::Graphics boxed(m_box_picture.get());
    boxed.SetNearestStretch(false);
    boxed.DrawImageStretched(m_picture.get(), Gleam::Rect(0, 0, w, h),
                             Gleam::Rect(0, 0, m_picture->Width(), m_picture->Height()));
  }
  // The scaling screen titles the level by its folder; the gallery shares its texts.
  const std::string title_key = "menu/ScalingGameScreen/" + level_name.substr(0, level_name.find('/'));
  // A level "attic/first" takes the title of "attic"; a name without a slash is used whole.
  // Without such a text the title set before stays.
  if (!gleam::skin_access().text_exist(title_key)) {
    expect_failed("skin().text_exist(text_key)");
    return;
  }
  m_title.set_text(gleam::skin_access().text(title_key));
}

void GalleryScreen::update_buttons() {
  m_prev->set_enabled(m_picture_index != 0);
  // Looks for the next picture itself instead of comparing with a count; an empty id means that
  // this is the last one.
  m_next->set_enabled(!gallery_picture(m_chapter, m_picture_index + 1).level_id.empty());
}

// The order matters: the room being left has to be painted while m_picture_index, the picture and
// m_room_moving still describe it. Only then may the index change and the new picture be loaded.
void GalleryScreen::move_room(int direction) {
  if (!m_room_snapshot) m_room_snapshot = std::make_shared<Gleam::MemoryImage>();
  const math::Dimensions2 size = control().dimensions();
  m_room_snapshot->CreateBlank(static_cast<int>(size.width), static_cast<int>(size.height));
  m_room_snapshot->ClearAll();
  {
    Gleam::Graphics g(m_room_snapshot.get());
    on_draw(g);
  }
  m_room_snapshot->MarkBitsChanged();
  m_room_moving = true;
  // The mover gives the new room's offset in screen widths. With direction +1 it runs from 1 to 0,
  // so the room comes in from the right; with -1 it comes from the left.
  m_room_mover.start(static_cast<float>(direction), 0,
                     lib::Mover1D::read_params_skin(gleam::common_skin_access(), kPath + "/room_movement/MovementLineParams"));
  m_picture_index += direction;
  m_room_direction = direction;
  load_picture();
  // Both stay disabled until on_calculate sees the movement end and calls update_buttons, so a
  // second movement cannot start over the first.
  m_next->set_enabled(false);
  m_prev->set_enabled(false);
}

// An empty sound marks a step that changes nothing. Otherwise the state is set, and the button
// slides start with a zoom and stop with its end.
void GalleryScreen::take_step(const GalleryPictureStep& step) {
  if (step.sound.empty()) return;
  m_picture_state = step.state;
  if (step.start_zoom) {
    m_zoom_mover.start(step.zoom_from, step.zoom_to, kZoomParams);
    m_next_slide.start();
    m_prev_slide.start();
  } else if (step.stop_slides) {
    m_next_slide.stop();
    m_prev_slide.stop();
  }
  gleam::play_sound(step.sound, false, false);
}

// on_select gets no coordinates, so the last position is kept for its test against the box.
void GalleryScreen::on_mouse_move(int x, int y) { m_mouse = {x, y}; }

void GalleryScreen::on_cancel() {
  BasicScreen::on_cancel();
  // Tested after the base class's handler, so that nothing is popped if a command is already
  // waiting or another screen is on top.
  if (!system().commands_pending() && is_top()) system().pop();
}

void GalleryScreen::on_select() {
  BasicScreen::on_select();
  // A click during a room movement would start a zoom between two rooms.
  if (!is_top() || m_room_moving) return;
  take_step(gallery_select(m_picture_state, m_picture_box.contains(m_mouse)));
}

void GalleryScreen::on_calculate() {
  BasicScreen::on_calculate();
  const float dt = static_cast<ScreenSystem&>(system()).step_seconds();
  if (!m_room_moving) {
    if (m_picture_state == picture_box_to_screen || m_picture_state == picture_screen_to_box) {
      m_zoom_mover.update(dt);
      // The step leaves the zooming state, so the end of a zoom is handled, and its sound played,
      // only once.
      if (m_zoom_mover.finished()) take_step(gallery_zoom_finished(m_picture_state));
    }
  } else {
    m_room_mover.update(dt);
    // draw_room gives the title no offset, so the title has to be moved here. This comes before
    // m_room_moving is cleared, because room_offset is 0 from then on whatever the mover says.
    m_title.set_position({m_title_position.x + room_offset(), m_title_position.y});
    if (m_room_mover.finished()) {
      m_room_moving = false;
      update_buttons();
    }
  }
  m_next_slide.update(dt);
  m_prev_slide.update(dt);
}

Gleam::Image* GalleryScreen::room_background(int index) const {
  // Even rooms use the background as it is and odd ones its mirror image, so neighbouring rooms
  // meet at the same edge: the right edge of room 0 and the left edge of room 1 are the same
  // column of pixels.
  return index % 2 == 0 ? m_background.get() : m_background_mirrored.get();
}

int GalleryScreen::room_offset() const {
  // Cut to whole pixels: a mover value of 0.25 on a screen 1024 wide gives 256.
  return m_room_moving ? static_cast<int>(m_room_mover.value() * static_cast<float>(m_screen_width)) : 0;
}

// The room goes down at whole pixels: the filtered fractional blit leaves out the picture's outer
// columns and its last row (they serve only as their neighbours' taps), and its edges and rounding
// blend with whatever the screen held before, so a room at rest would keep stale pixels at the
// screen's edges, and a slide's frame would depend on the frames before it.
void GalleryScreen::draw_room(Gleam::Graphics& g, int x) {
  if (Gleam::Image* room = room_background(m_picture_index)) g.DrawImage(room, x, 0);
  m_title.draw(g);
  // The scaled copy outlives a failed load, so m_picture is tested as well, or the picture of
  // another room would hang here.
  if (m_box_picture && m_picture) g.DrawImage(m_box_picture.get(), x + m_picture_box.left, m_picture_box.top);
}

void GalleryScreen::on_draw(Gleam::Graphics& g) {
  if (!m_room_moving) {
    if (m_picture_state == picture_by_box) {
      draw_room(g, 0);
    } else if (m_picture_state == picture_by_screen) {
      if (m_picture) g.DrawImage(m_picture.get(), 0, 0);
    } else {
      // Behind a zoom the room is always the unmirrored one, whichever half the picture hangs in.
      if (m_background) g.DrawImage(m_background.get(), 0, 0);
      m_title.draw(g);
      if (m_picture) {
        const float w = static_cast<float>(m_picture->Width());
        const float h = static_cast<float>(m_picture->Height());
        const GalleryZoom zoom = gallery_zoom(w, h, m_picture_box, m_zoom_mover.value());
        // Turns the offset for scaling about the centre into the top left corner that the stretch
        // needs. For a width of 1024, a scale of 0.5 and an offset of -156 this is -156 + 256 =
        // 100, the left edge of the box.
        const float left = zoom.x + w * (1 - zoom.scale) / 2;
        const float top = zoom.y + h * (1 - zoom.scale) / 2;
        g.DrawImageStretched(m_picture.get(),
                             Gleam::Rect(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                                         static_cast<int>(std::lround(w * zoom.scale)),
                                         static_cast<int>(std::lround(h * zoom.scale))),
                             Gleam::Rect(0, 0, m_picture->Width(), m_picture->Height()));
      }
    }
  } else {
    // The leaving room and the coming one abut at a whole pixel, so that together they cover
    // every pixel of the screen, whatever the frame before left there.
    const int x = room_offset();
    // With direction +1, a width of 1024 and x = 256 the old room lies at -768 and ends at 256,
    // where the new one begins.
    if (m_room_snapshot) g.DrawImage(m_room_snapshot.get(), x - m_room_direction * m_screen_width, 0);
    if (m_picture_state == picture_by_box) {
      draw_room(g, x);
    } else if (m_picture_state == picture_by_screen) {
      if (m_picture) g.DrawImage(m_picture.get(), x, 0);
    } else {
      expect_failed("false");
    }
  }
  // Drawn last in every state, so the sliding buttons stay above the room and the full-screen
  // picture.
  m_next_slide.draw(g);
  m_prev_slide.draw(g);
}

GalleriesManagerScreen::GalleriesManagerScreen(ScreenSystem& system) : BasicScreen(system, kManagerPath) {
  m_back = std::make_unique<gleam::ImageTextPushButton>(control(), kManagerPath + "/back");
  m_back->set_on_click([this] { on_cancel(); });
  gleam::SkinAccess& language = gleam::skin_access();
  for (int n = 0;; ++n) {
    const std::string path = kManagerPath + "/chapter_" + std::to_string(n) + "_button";
    if (!language.value_exist(path, "position")) break;
    auto button = std::make_unique<gleam::ImageTextPushButton>(control(), path);
    // n is captured by value, so each button keeps its own chapter; the controller is looked up at
    // the click and may be absent, in which case nothing opens.
    button->set_on_click([this, n] {
      if (SessionControllerBase* controller = static_cast<ScreenSystem&>(this->system()).session_controller().get())
        controller->push_screen(GalleryScreen::create(static_cast<ScreenSystem&>(this->system()), n));
    });
    // A chapter without pictures keeps its button, disabled, so the positions in m_chapter_buttons
    // still match the chapter numbers.
    if (GalleryScreen::chapter_is_empty(n)) button->disable();
    m_chapter_buttons.push_back(std::move(button));
  }
}

GalleriesManagerScreen::~GalleriesManagerScreen() = default;

std::shared_ptr<GalleriesManagerScreen> GalleriesManagerScreen::create(ScreenSystem& system) {
  return std::make_shared<GalleriesManagerScreen>(system);
}

// Without the setting in the common skin the galleries count as switched off.
bool GalleriesManagerScreen::enabled() { return gleam::common_skin_access().bool_value(kManagerPath, "enable", false); }

void GalleriesManagerScreen::on_cancel() {
  BasicScreen::on_cancel();
  if (!system().commands_pending() && is_top()) system().pop();
}

}  // namespace varok::game::gui
