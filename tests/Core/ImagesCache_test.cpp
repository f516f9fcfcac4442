/*
 * Checks that a cache of images and animations loads a path once, hands out the same shared
 * pointer afterwards, and remembers failures as empty entries. The fixture puts a counting skin
 * behind the global skin access, so the list of loads shows which requests got past the cache.
 * Object and shadow names become full paths through the reader's folder, which a test must hand to
 * the cache first. Animations take another route, through a loader installed for the whole
 * process. Failure reports are read back from a captured log.
 */
#include "Core/ImagesCache.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Core/ObjsDataReader.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/LogCapture.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/a3d/AnimationIo.h"
#include "support/PakFiles.h"
#include "support/TempFolder.h"

namespace varok::game::lib {
namespace {

using game::logic::test::LogCapture;

// Images by file, with every load counted.
class CountingSkin : public gleam::SkinAccess {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool no_cache) override {
    // The suffix makes a request without no_cache show up in the exact comparisons of loads, so
    // those also prove that the cache asks the skin to keep no copy of its own.
    loads.push_back(file + (no_cache ? "" : " (cached by the skin)"));
    auto it = files.find(file);
    return it == files.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<Gleam::Image>> files;
  std::vector<std::string> loads;
};

// The path set here is the key add_image files the picture under, as it is given no other name.
std::shared_ptr<Gleam::Image> named_image(const std::string& name) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->filePath = name;
  return image;
}

class ImagesCacheTest : public testing::Test {
 protected:
  ImagesCacheTest() {
    gleam::set_skin_access(&skin);
    reader.set_objects_images_folder("gui/objects");
    skin.files["gui/objects/vase"] = named_image("gui/objects/vase");
    skin.files["gui/objects/shadows/vase_shadow"] = named_image("gui/objects/shadows/vase_shadow");
    skin.files["gui/a"] = named_image("gui/a");
  }
  // Both hooks are global and outlive the fixture. The skin is a member, destroyed after this body
  // runs, so the pointer to it must be dropped here.
  ~ImagesCacheTest() override {
    gleam::set_skin_access(nullptr);
    ImagesCache::set_animation_loader(nullptr);
  }
  CountingSkin skin;
  core::ObjsDataReader reader;
  ImagesCache cache;
};

TEST_F(ImagesCacheTest, EachPathLoadsOnceAndIsShared) {
  EXPECT_EQ(cache.obj_image("vase"), nullptr);  // no reader yet
  cache.set_reader(&reader);
  EXPECT_EQ(cache.image("gui/a"), skin.files["gui/a"]);
  EXPECT_EQ(cache.image("gui/a"), skin.files["gui/a"]);
  EXPECT_EQ(cache.obj_image("vase"), skin.files["gui/objects/vase"]);
  // obj_image stored the picture under its full path, so this finds that entry and adds no load.
  EXPECT_EQ(cache.image("gui/objects/vase"), skin.files["gui/objects/vase"]);
  EXPECT_EQ(cache.shadow_image("vase_shadow"), skin.files["gui/objects/shadows/vase_shadow"]);
  EXPECT_EQ(cache.shadow_image("vase_shadow"), skin.files["gui/objects/shadows/vase_shadow"]);
  EXPECT_FALSE(cache.has_image("GUI/A"));  // letter case makes another key
  EXPECT_EQ(skin.loads, (std::vector<std::string>{"gui/a", "gui/objects/vase", "gui/objects/shadows/vase_shadow"}));
  cache.clear();
  EXPECT_FALSE(cache.has_image("gui/a"));
  cache.image("gui/a");
  // Three loads came before clear(); asking for gui/a again makes the fourth.
  EXPECT_EQ(skin.loads.size(), 4u);
}

// A missing file is asked for once and reported only on request; kept uncached it is asked for
// every time.
TEST_F(ImagesCacheTest, FailuresAreRememberedAndReportedOnlyWhenAsked) {
  {
    LogCapture log;
    EXPECT_EQ(cache.image("gui/none"), nullptr);
    EXPECT_TRUE(cache.has_image("gui/none"));
    // The remembered empty entry answers first, so even a call that wants a report neither loads
    // nor logs.
    EXPECT_EQ(cache.image("gui/none", false, 1), nullptr);
    EXPECT_EQ(skin.loads.size(), 1u);
    EXPECT_EQ(log.text(), "");

    EXPECT_EQ(cache.image("gui/gone", true, 1), nullptr);
    EXPECT_FALSE(cache.has_image("gui/gone"));
    EXPECT_EQ(cache.image("gui/gone", true, 0), nullptr);
    // gui/none was loaded once. For gui/gone the reporting call loads twice and the silent one
    // once, which makes three.
    EXPECT_EQ(skin.loads, (std::vector<std::string>{"gui/none", "gui/gone", "gui/gone", "gui/gone"}));  // one retry
    EXPECT_EQ(log.count("current_directory = \""), 1);
    EXPECT_EQ(log.count("p_FileExists(gui/gone.png) = 0"), 1);
    EXPECT_EQ(log.count("EXPECT: Could not load image: gui/gone"), 1);
  }
  {
    LogCapture log;
    EXPECT_EQ(cache.animation("fx/spark.a3d"), nullptr);
    EXPECT_EQ(cache.animation("fx/spark.a3d", 1), nullptr);  // remembered: not reported
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(cache.animation("fx/other.a3d", 1), nullptr);
    EXPECT_TRUE(log.has("EXPECT: Could not load animation: fx/other.a3d"));
  }
}

// The existence line asks the process's own pak layer, which holds files that the disk has not.
TEST_F(ImagesCacheTest, TheReportAsksTheProcesssPakLayer) {
  testing_support::TempFolder folder;
  // The pak names the file with a backslash while the report asks with a forward slash and .png
  // added; both must meet. The skin doesn't know the file, so the load fails and the report is
  // written.
  testing_support::WritePak(folder / "main.pak", {{"gui\\packed.png", "not a picture"}});
  testing_support::FreshPakInterface pak;
  ASSERT_TRUE(pak->AddPakFile(folder / "main.pak"));
  LogCapture log;
  cache.image("gui/packed", false, 1);
  EXPECT_TRUE(log.has("p_FileExists(gui/packed.png) = 1"));
}

TEST_F(ImagesCacheTest, AnimationsComeFromTheInstalledLoaderOnce) {
  static int loads;
  // A static keeps its value when the test is repeated in one process, so it is reset here.
  loads = 0;
  ImagesCache::set_animation_loader([](const std::string& path, int flags) {
    ++loads;
    EXPECT_EQ(flags, 1);
    // The animation type belongs to the loader; a stand-in object shared under its pointer type.
    static int token;
    if (path != "fx/a.a3d") return std::shared_ptr<gleam::a3d::Animation>();
    // The pointer shares ownership of the int but points at token, so it is non-null and
    // comparable; it must never be dereferenced.
    return std::shared_ptr<gleam::a3d::Animation>(std::make_shared<int>(0), reinterpret_cast<gleam::a3d::Animation*>(&token));
  });
  const auto a = cache.animation("fx/a.a3d");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.animation("fx/a.a3d"), a);
  EXPECT_EQ(cache.animation("fx/b.a3d"), nullptr);
  EXPECT_EQ(cache.animation("fx/b.a3d"), nullptr);
  // One load for each path: the null result for fx/b.a3d is remembered too.
  EXPECT_EQ(loads, 2);
}

TEST_F(ImagesCacheTest, AnimationsFromA3dFiles) {
  ImagesCache::set_animation_loader(&gleam::a3d::load_animation);
  const std::string path = std::string(VAROK_REPOSITORY) + "/data/anim/pulse.a3d";
  const auto pulse = cache.animation(path);
  ASSERT_NE(pulse, nullptr);
  EXPECT_EQ(pulse->objects().size(), 1u);
  EXPECT_FLOAT_EQ(pulse->duration(), 1.5f);
  EXPECT_EQ(cache.animation(path), pulse);
}

TEST_F(ImagesCacheTest, AddRemoveAndMergeWithoutOverwrite) {
  const auto mine = named_image("gui/a");
  cache.add_image(mine);
  EXPECT_EQ(cache.image("gui/a"), mine);
  const auto newer = named_image("gui/a");
  cache.add_image(newer);
  EXPECT_EQ(cache.image("gui/a"), newer);
  EXPECT_TRUE(skin.loads.empty());

  ImagesCache other;
  other.add_image(named_image("gui/a"));
  other.add_image(named_image("gui/b"));
  other.image("gui/none");  // an empty entry travels too
  other.animation("fx/x.a3d");
  cache.merge(other);
  EXPECT_EQ(cache.image("gui/a"), newer);
  EXPECT_EQ(cache.image("gui/b"), other.image("gui/b"));
  EXPECT_TRUE(cache.has_image("gui/none"));
  // Only other's request for gui/none reached the skin; merging and looking up merged entries load
  // nothing.
  EXPECT_EQ(skin.loads.size(), 1u);

  LogCapture log;
  cache.remove_image("gui/b");
  EXPECT_FALSE(cache.has_image("gui/b"));
  EXPECT_EQ(log.text(), "");
  // The second removal erases nothing, and that is logged rather than thrown.
  cache.remove_image("gui/b");
  EXPECT_TRUE(log.has("EXPECT: n == 1"));
  cache.add_image(nullptr);
  EXPECT_TRUE(log.has("EXPECT: image"));
}

}  // namespace
}  // namespace varok::game::lib
