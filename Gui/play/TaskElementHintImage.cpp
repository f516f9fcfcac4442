/*
 * Shows a picture of the object behind the task list element under the pointer. Each update looks
 * up that element, and when its index differs from m_hint_index, show hands the old picture to
 * m_leaving, builds the new one with make_picture and sets up the fades. The old picture has to
 * fade out completely before the new one fades in, so update and draw test the fades in the same
 * order. An index of -1 stands for no element.
 */
#include "Gui/play/TaskElementHintImage.h"

#include "Core/ImageUtils.h"
#include "Gui/scene/ObjPresentationImage.h"
#include "Gui/play/TaskListHost.h"
#include "Gui/play/TaskListInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/MaterialObj.h"
#include "logic/TaskElementResolution.h"
#include "logic/TaskList.h"
#include "src/varok/Error.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::gui {

TaskElementHintImage::TaskElementHintImage(TaskListInterface& panel, const std::string& skin_path)
    : m_task_list_interface(&panel) {
  m_client.set_sender(panel.host().game_packet_sender());
  gleam::SkinAccess& common = gleam::common_skin_access();
  // Without a position there is no box: nothing more is read and no handler is subscribed. An
  // empty box makes update return early.
  if (!common.value_exist(skin_path, "position")) return;
  const math::Point2<int> at = common.position(skin_path);
  const math::Dimensions2 size = common.dimensions(skin_path);
  m_box = {at.x, at.y, at.x + static_cast<int>(size.width), at.y + static_cast<int>(size.height)};
  m_contour.read(skin_path + "/element_contour_params");
  const bool loaded0 = AppearanceByAlpha::read_params(common, skin_path + "/element_appearance_params", m_fade_in_params);
  const bool loaded1 =
      DisappearanceByAlpha::read_params(common, skin_path + "/element_disappearance_params", m_fade_out_params);
  if (!loaded0 || !loaded1) expect_failed("loaded0 && loaded1");
  m_client.subscribe(logic::game_action_task_element_leaves, [this](logic::GameAction& a) { on_element_disappears(a); });
}

TaskElementHintImage::~TaskElementHintImage() { m_client.disconnect_all(); }

bool TaskElementHintImage::active() const {
  const std::shared_ptr<logic::TaskList> list = m_task_list_interface->elements_task_list();
  return list && list->type() != logic::task_list_images;
}

bool TaskElementHintImage::shows_pictures() const {
  const std::shared_ptr<logic::TaskList> list = m_task_list_interface->elements_task_list();
  // The order matters: active is false for a null list, so the list is followed only when there is
  // one.
  return active() && list->type() != logic::task_list_pairs;
}

void TaskElementHintImage::reset() {
  m_leaving.reset();
  m_shown.reset();
  m_fade_out.reset();
  m_fade_in.reset();
  m_hint_index = -1;
}

// Only the first variant is looked at. Null means an element without a picture; show keeps its
// index all the same, so the attempt is not repeated in each frame.
ImagePtr TaskElementHintImage::make_picture(int index) const {
  const std::shared_ptr<logic::TaskList> list = m_task_list_interface->elements_task_list();
  if (!list) {
    expect_failed("!m_task_list_interface.elements_task_list().expired()");
    return nullptr;
  }
  TaskListHost& host = m_task_list_interface->host();
  const std::vector<logic::TaskElementVariant> variants =
      logic::task_element_objs_variants(host.game(), *list, static_cast<uint32_t>(index));
  if (variants.empty()) {
    expect_failed("!objs_variants.empty()");
    return nullptr;
  }
  const logic::TaskElementVariant& first = variants.front();
  if (first.empty()) {
    expect_failed("!objs_variants[0].empty()");
    return nullptr;
  }
  // The first entry counts the objects of its kind in the variant (a pair asks for two of one
  // kind): several of one kind are no single object to show.
  const std::shared_ptr<logic::MaterialObj>& obj = first.front().obj;
  if (!obj) return nullptr;
  const StrDup kind = obj->presentation_curr_name();
  size_t count = 0;
  for (const logic::TaskElementObj& entry : first)
    if (entry.obj && entry.obj->presentation_curr_name() == kind) ++count;
  // The first object counts itself, so 1 means a single object and 2 or more give no picture.
  if (count > 1) return nullptr;
  core::ObjsDataReader* reader = host.objs_data_reader();
  if (!reader) return nullptr;
  const logic::ObjDrawingParams& params = obj->drawing_params().image;
  const ObjImageKey key{obj->presentation_curr_name().str(), params.angle, params.mirror_x, params.mirror_y};
  ObjImageRecord record;
  load_obj_presentation_image(record, *reader, key, 0, SizeI{m_box.right - m_box.left, m_box.bottom - m_box.top},
                              m_contour);
  if (!record.image || !record.picture) return record.image;
  // The contour alone is an outline: the object goes inside it, as the images mode shows it.
  ImagePtr picture = lib::copy_image(*record.image);
  // The object is painted into the copy, which leaves record.image as it was. The borders shift it
  // to its place inside the contour.
  Gleam::Graphics g(picture.get());
  g.DrawImage(record.picture.get(), record.border_x, record.border_y);
  return picture;
}

void TaskElementHintImage::show(int index) {
  m_hint_index = index;
  // A fade-out under way keeps its picture: if the pointer runs from 1 over 2 to 3, picture 1 goes
  // on fading and 2 may be replaced unseen. Otherwise the picture leaves from the alpha it has
  // reached, so one caught at 100 on its way in starts from 100 and does not jump to 255. This has
  // to happen before m_shown is replaced.
  if (!m_fade_out) {
    if (m_fade_in) {
      m_leaving = m_shown;
      m_fade_out = std::make_shared<DisappearanceByAlpha>(m_leaving, m_fade_in->alpha(), m_fade_out_params);
    } else if (m_shown) {
      m_leaving = m_shown;
      m_fade_out = std::make_shared<DisappearanceByAlpha>(m_leaving, 255.f, m_fade_out_params);
    }
  }
  if (index < 0) {
    m_hint_index = -1;
    m_shown.reset();
    m_fade_in.reset();
    return;
  }
  m_shown = make_picture(index);
  if (m_shown)
    m_fade_in = std::make_shared<AppearanceByAlpha>(m_shown, 0.f, m_fade_in_params);
  else
    m_fade_in.reset();
}

void TaskElementHintImage::update(float dt) {
  if (!active()) {
    reset();
    return;
  }
  if (m_box.right - m_box.left <= 0 || m_box.bottom - m_box.top <= 0) return;
  const math::Point2<int> cursor = m_task_list_interface->host().cursor_position();
  const TaskElementInterface* element =
      m_task_list_interface->element_at({static_cast<float>(cursor.x), static_cast<float>(cursor.y)});
  if (!element) {
    // Called in each frame without an element. After the first call there is nothing left to send
    // away, so the repeats change nothing.
    show(-1);
  } else if (element->index != m_hint_index) {
    // An element already done gives no hint. One that is done while its picture shows keeps its
    // index and does not get here; on_element_disappears takes that picture away.
    show(m_task_list_interface->is_element_done(*element) ? -1 : element->index);
  }
  // The fade-in stands still until the fade-out is over. Once finished it is dropped, and draw
  // then shows m_shown as it is.
  if (m_fade_out) {
    m_fade_out->update(dt);
    if (m_fade_out->is_finished()) m_fade_out.reset();
  } else if (m_fade_in) {
    m_fade_in->update(dt);
    if (m_fade_in->is_finished()) m_fade_in.reset();
  }
}

math::Point2<int> TaskElementHintImage::place_of(const Gleam::MemoryImage& picture) const {
  // Centres the picture: in a box from 10 to 110 a picture 60 wide starts at 30. One 140 wide
  // starts at -10 and sticks out equally on both sides.
  return {m_box.left + (m_box.right - m_box.left - picture.Width()) / 2,
          m_box.top + (m_box.bottom - m_box.top - picture.Height()) / 2};
}

void TaskElementHintImage::draw(Gleam::Graphics& g) {
  if (!active()) return;
  if (m_fade_out) {
    if (m_leaving) m_fade_out->draw(g, place_of(*m_leaving));
  } else if (m_fade_in) {
    if (m_shown) m_fade_in->draw(g, place_of(*m_shown));
  } else if (m_shown) {
    g.DrawImage(m_shown.get(), place_of(*m_shown).x, place_of(*m_shown).y);
  }
}

void TaskElementHintImage::on_element_disappears(logic::GameAction& action) {
  auto data = action.data<logic::GameActionData_Value<int>>();
  if (!data) {
    expect_failed("data");
    return;
  }
  if (data->value == m_hint_index) show(-1);
}

}  // namespace varok::game::gui
