/*
 * Checks how object drawers obtain their pictures from presentation data through a shared image
 * cache. A test registers presentations with add(), builds drawers with make() and calls update(),
 * after which the chosen presentation can be inspected or drawn. The skin counts loads by path,
 * which shows whether a file was fetched once, repeatedly or not at all. Failures are checked
 * through the captured log and a frame that must stay blank.
 */
#include "Gui/scene/ObjPictures.h"

#include <gtest/gtest.h>

#include <memory>

#include "Core/ImagesCache.h"
#include "Gui/scene/DataSkin.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "logic/ObjsDataManager.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"
#include "support/ScopedAnimationLoader.h"

namespace varok::game::gui {
namespace {

class ObjPicturesTest : public test::DataSkinTest {
 protected:
  // The id serves both as the map key and as the data's own id, so update() finds the entry by the
  // same name. The file name is separate, which lets two ids share one picture.
  logic::PresentationDataPtr add(const std::string& id, const std::string& file, int out_type = 0, unsigned rows = 1) {
    auto data = std::make_shared<logic::PresentationData>();
    data->id = StrDup(id);
    data->file_name = file;
    data->out_type = out_type;
    data->num_rows = rows;
    data->play_time = 1.f;
    objs.data()->presentations[StrDup(id)] = data;
    return data;
  }
  // Each drawer gets the fixture's one cache and one data manager; sharing between drawers depends
  // on that.
  ObjDrawer make() {
    return ObjDrawer(cached_host(cache, "gui/objects", objs, [] { return 0.f; }));
  }

  lib::ImagesCache cache;
  logic::ObjsDataManager objs;
};

TEST_F(ObjPicturesTest, ObjectsSharingAFileShareOnePictureAndStripsTakeTheirRows) {
  add("apple", "apple.png");
  add("apple_again", "apple.png");
  add("butterfly", "butterfly.png", 0, 4);
  ObjDrawer a = make(), b = make(), c = make();
  a.update(StrDup("apple"), {10.f, 10.f}, {}, 0.f);
  b.update(StrDup("apple_again"), {50.f, 10.f}, {}, 0.f);
  c.update(StrDup("butterfly"), {90.f, 10.f}, {}, 0.f);
  // The presentations are created during update(), so they are checked here before the lines below
  // dereference them.
  ASSERT_TRUE(a.m_presentation_last && b.m_presentation_last && c.m_presentation_last);
  EXPECT_EQ(a.m_presentation_last->image_cache, b.m_presentation_last->image_cache);
  EXPECT_EQ(skin.loads["gui/objects/apple.png"], 1);
  EXPECT_TRUE(a.make_shape()->is_ready());
  ASSERT_TRUE(c.m_presentation_last->animation_orig_data);
  // The four rows given to add() become four frames, so a frame's height is that of one row, not
  // of the whole strip.
  EXPECT_EQ(c.m_presentation_last->animation_orig_data->frame_count(), 4u);
  EXPECT_EQ(c.m_presentation_last->animation_orig_data->frame_size().height, 48);
}

TEST_F(ObjPicturesTest, ShadowsComeOnlyForNamesTheDataKnow) {
  auto known = std::make_shared<logic::ShadowData>();
  known->name = "cup_shadow.png";
  objs.data()->shadows[StrDup("cup_shadow.png")] = known;
  EXPECT_TRUE(shadow_picture(cache, "gui/objects", objs, "cup_shadow.png"));
  EXPECT_FALSE(shadow_picture(cache, "gui/objects", objs, "teapot_shadow.png"));
  // The unknown name must be refused before any load is tried. count() is used because operator[]
  // would insert an entry.
  EXPECT_EQ(skin.loads.count("gui/objects/shadows/teapot_shadow.png"), 0u);
}

TEST_F(ObjPicturesTest, MissingFilesAreReportedAndDrawNothing) {
  add("gone", "gone.png");
  add("model", "gone_model", logic::presentation_data::out_animation_3d);
  // With a null loader the 3D model cannot be loaded, which gives the second of three failures: a
  // missing image, a missing animation and an unknown presentation id.
  testing_support::ScopedAnimationLoader no_loader(nullptr);
  logic::test::LogCapture log;
  ObjDrawer a = make(), b = make(), c = make();
  a.update(StrDup("gone"), {10.f, 10.f}, {}, 0.f);
  b.update(StrDup("model"), {10.f, 10.f}, {}, 0.f);
  c.update(StrDup("no_such_presentation"), {10.f, 10.f}, {}, 0.f);
  // Each message must appear exactly once, so a failure is neither silent nor reported twice
  // within one update.
  EXPECT_EQ(log.count("EXPECT: Could not load image: gui/objects/gone.png"), 1);
  EXPECT_EQ(log.count("EXPECT: animation"), 1);
  EXPECT_EQ(log.count("EXPECT: objs_data_manager().presentation_exists(presentation_id)"), 1);
  EXPECT_FALSE(a.make_shape()->is_ready());
  EXPECT_FALSE(b.make_shape()->is_ready());
  EXPECT_FALSE(c.make_shape()->is_ready());
  Gleam::MemoryImage frame;
  frame.CreateBlank(64, 64);
  frame.ClearAll();
  Gleam::Graphics g(&frame);
  // Drawing after a failed update must be harmless: the frame was cleared, so a single nonzero
  // pixel would show that something was drawn.
  for (ObjDrawer* d : {&a, &b, &c}) d->draw_with_light(g, true);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(frame.GetBits()[i], 0u) << i;
}

}  // namespace
}  // namespace varok::game::gui
