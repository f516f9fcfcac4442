#pragma once
// What the scene drawing tests share: a skin that serves hand-made pictures by name with regular
// frame data, and an object interface whose answers the test sets.
#include <map>
#include <memory>
#include <string>

#include "Core/ContourSkin.h"
#include "Core/ImagesCache.h"
#include "Core/ObjInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/GamePacketSender.h"
#include "logic/LightSourcePresentationData.h"
#include "logic/ObjData.h"
#include "logic/PresentationData.h"
#include "logic/Shape.h"
#include "src/varok/gleam/AnimationData.h"

namespace varok::game::gui::test {

// The play field's question whether the level may end (game action 27), asked on the bus.
inline bool level_may_end(logic::GamePacketSender& sender) {
  // The answer starts as true and is read as soon as send returns, so a receiver that objects has
  // to set it to false during the call. If none does, the level may end.
  auto answer = std::make_shared<logic::GameActionData_Bool>(true);
  logic::GameAction question(logic::game_action_effects_finished, answer);
  sender.send(question);
  return answer->value;
}

// Unknown names give null, or default dimensions, instead of failing. Fonts are held as plain
// pointers, so the test that registers one must keep it alive.
class PictureSkin : public TableSkin {
 public:
  // A w x h picture of `frames` frames side by side, every pixel of the given ARGB.
  std::shared_ptr<Gleam::MemoryImage> add(const std::string& name, int w, int h, int frame_count = 1,
                                          uint32_t argb = 0xffffffffu) {
    auto image = std::make_shared<Gleam::MemoryImage>();
    // Frames lie in one row: 8 x 8 with 3 frames makes a picture of 24 x 8.
    image->CreateBlank(w * frame_count, h);
    uint32_t* bits = image->GetBits();
    for (int i = 0; i < w * frame_count * h; ++i) bits[i] = argb;
    // The pixels were written through the raw pointer, so the image has to be told that they
    // changed.
    image->MarkBitsChanged();
    pictures[name] = image;
    // The frame count is filed under the image's address, and the pictures map keeps the image
    // alive so that this address stays valid.
    frames[image.get()] = frame_count;
    return image;
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& name, bool) override {
    auto it = pictures.find(name);
    return it == pictures.end() ? nullptr : it->second;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    auto it = frames.find(&image);
    if (it == frames.end()) return nullptr;
    const int n = it->second;
    // The cast holds because the counts are filled by add, which makes memory images.
    const auto& picture = static_cast<const Gleam::MemoryImage&>(image);
    // The size passed on is that of the whole picture, not of one frame: the 3-frame picture above
    // gives 24 x 8 with 3 and 1.
    return std::make_shared<gleam::AnimationRegularData>(
        gleam::AnimationFrameSize{static_cast<int32_t>(picture.Width()), static_cast<int32_t>(picture.Height())}, n, 1);
  }
  Gleam::Font* find_font(const std::string& id) override {
    auto it = fonts.find(id);
    return it == fonts.end() ? nullptr : it->second;
  }
  math::Dimensions2 dimensions(const std::string& path) override {
    auto it = sizes.find(path);
    return it == sizes.end() ? math::Dimensions2{} : it->second;
  }
  std::map<std::string, math::Dimensions2> sizes;
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
  std::map<const Gleam::Image*, int> frames;
  std::map<std::string, Gleam::Font*> fonts;
};

// Pictures by name in both skins; the a3d loader finds nothing.
class PictureSkinTest : public ::testing::Test {
 protected:
  // The globals get the address of a member, so they are valid just while the fixture lives.
  PictureSkinTest() {
    gleam::set_common_skin_access(&skin);
    gleam::set_skin_access(&skin);
    // The plus sign turns the lambda into a plain function pointer, which holds nothing of the
    // fixture.
    lib::ImagesCache::set_animation_loader(
        +[](const std::string&, int) -> std::shared_ptr<gleam::a3d::Animation> { return nullptr; });
  }
  ~PictureSkinTest() override {
    // The globals are cleared here, before the skin member is destroyed, so that they never point
    // at a dead skin.
    gleam::set_common_skin_access(nullptr);
    gleam::set_skin_access(nullptr);
  }
  PictureSkin skin;
};

// Texture points land at the offset.
class OffsetShape : public logic::Shape {
 public:
  explicit OffsetShape(logic::Vector2F offset) : m_offset(offset) {}
  logic::RectF box() const override { return {}; }
  logic::RectF visible_box() const override { return {}; }
  bool is_point_visible(const logic::Vector2F&) const override { return false; }
  logic::Vector2F texture_point_to_screen(const logic::Vector2F& p) const override {
    return {p.x + m_offset.x, p.y + m_offset.y};
  }

 private:
  logic::Vector2F m_offset;
};

class FakeObj : public ObjInterface {
 public:
  FakeObj() {
    // Presentation data gets a light source up front, so a test can set its fields straight away.
    presentation->light_source = std::make_shared<logic::presentation_data::LightSource>();
    shape_ = std::make_shared<OffsetShape>(logic::Vector2F{100.f, 200.f});
  }
  bool empty() const override { return false; }
  const logic::Position& position() const override { return pos; }
  const std::shared_ptr<logic::Shape>& shape() const override { return shape_; }
  bool light_on() const override { return on; }
  logic::ObjDataPtr obj_data() const override { return data; }
  logic::PresentationDataPtr presentation_data() const override { return presentation; }
  std::shared_ptr<logic::ShadowData> shadow_data() const override { return nullptr; }
  std::shared_ptr<logic::LightSourcePresentationData> light_source_data() const override { return light; }

  logic::Position pos;
  // The type is the base Shape because shape() returns a reference to this very pointer. A pointer
  // to the derived type would be converted into a temporary, and the reference would dangle.
  std::shared_ptr<logic::Shape> shape_;
  bool on = true;
  logic::ObjDataPtr data = std::make_shared<logic::StaticObjData>();
  std::shared_ptr<logic::PresentationData> presentation = std::make_shared<logic::PresentationData>();
  std::shared_ptr<logic::LightSourcePresentationData> light = std::make_shared<logic::LightSourcePresentationData>();
};

}  // namespace varok::game::gui::test
