#include "Core/ImagesCache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "framework/graphics/MemoryImage.h"
#include "src/varok/gleam/SkinAccess.h"

namespace varok::game::lib {
namespace {

// Images by file, with every load counted.
class CountingSkin : public gleam::SkinAccess {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    loads.push_back(file + (no_cache ? " (no cache)" : ""));
    auto it = files.find(file);
    return it == files.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<Gleam::Image>> files;
  std::vector<std::string> loads;
};

class ImagesCacheTest : public testing::Test {
 protected:
  ImagesCacheTest() {
    gleam::set_skin_access(&skin);
    reader.set_objects_images_folder("gui/objects");
    skin.files["gui/objects/vase"] = std::make_shared<Gleam::MemoryImage>(nullptr);
    skin.files["gui/objects/shadows/vase_shadow"] = std::make_shared<Gleam::MemoryImage>(nullptr);
  }
  ~ImagesCacheTest() override { gleam::set_skin_access(nullptr); }
  CountingSkin skin;
  core::ObjsDataReader reader;
  ImagesCache cache;
};

TEST_F(ImagesCacheTest, LoadsEachImageOnceUntilCleared) {
  EXPECT_EQ(cache.obj_image("vase"), nullptr);  // no reader yet
  cache.set_reader(&reader);
  EXPECT_EQ(cache.obj_image("vase"), skin.files["gui/objects/vase"]);
  EXPECT_EQ(cache.obj_image("vase"), skin.files["gui/objects/vase"]);
  EXPECT_EQ(cache.image("vase_shadow"), skin.files["gui/objects/shadows/vase_shadow"]);
  EXPECT_EQ(cache.image("vase_shadow"), skin.files["gui/objects/shadows/vase_shadow"]);
  EXPECT_EQ(cache.image("missing"), nullptr);
  EXPECT_EQ(cache.image("missing"), nullptr);
  EXPECT_EQ(skin.loads, (std::vector<std::string>{"gui/objects/vase", "gui/objects/shadows/vase_shadow (no cache)",
                                                  "gui/objects/shadows/missing (no cache)"}));
  cache.clear();
  cache.obj_image("vase");
  cache.image("vase_shadow");
  EXPECT_EQ(skin.loads.size(), 5u);
}

}  // namespace
}  // namespace varok::game::lib
