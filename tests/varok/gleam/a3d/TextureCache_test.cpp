#include "src/varok/gleam/a3d/TextureCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "logic/LogCapture.h"
#include "platform/MessageBox.h"
#include "tests/varok/gleam/a3d/A3dTestSupport.h"

namespace varok::gleam::a3d {
namespace {

using test::ImageSkin;

// Counts the message boxes shown while it lives.
struct BoxCounter {
  BoxCounter() {
    platform::set_message_box_handler([this](std::string_view text, std::string_view caption, unsigned) {
      texts.emplace_back(std::string(caption) + ": " + std::string(text));
      return platform::kIdOk;
    });
  }
  ~BoxCounter() { platform::set_message_box_handler(nullptr); }
  std::vector<std::string> texts;
};

TEST(TextureCacheTest, OneEntryPerBaseName) {
  TextureCache cache;
  ImageSkin skin({"anim/card"});
  auto png = cache.acquire("card.png", "anim/", skin, 1);
  auto jpg = cache.acquire("card.jpg", "anim/", skin, 1);
  ASSERT_TRUE(png);
  EXPECT_EQ(png, jpg);
  EXPECT_EQ(cache.users("card.png", "anim/"), 2);
  EXPECT_EQ(skin.loads, std::vector<std::string>{"anim/card"});
  EXPECT_FALSE(skin.kept_in_skin_cache);
  EXPECT_EQ(cache.find("card.tga", "anim/"), png);
  cache.release("card.png", "anim/");
  EXPECT_EQ(cache.users("card", "anim/"), 1);
  cache.release("card.jpg", "anim/");
  EXPECT_EQ(cache.users("card", "anim/"), 0);
  EXPECT_FALSE(cache.find("card.png", "anim/"));
  cache.release("card.png", "anim/");  // not stored: nothing happens
  EXPECT_EQ(TextureCache::key("a.b.png", "f/"), "f/a.b");
  EXPECT_EQ(TextureCache::key("plain", ""), "plain");
}

TEST(TextureCacheTest, MissingTexturesByMode) {
  struct Case {
    int first_mode;
    int later_mode;
    int boxes;   // over both acquisitions
    int loads;   // attempts through the skin
    int users;   // afterwards
    int logged;  // lines "File :a/gone not found!"
  };
  for (const Case& c : {
           Case{2, 1, 0, 1, 2, 0},  // stored empty: silent for ever
           Case{1, 1, 2, 2, 0, 0},  // a box each time, nothing stored
           Case{0, 0, 0, 2, 0, 2},  // logged each time, nothing stored
           Case{0, 7, 0, 2, 1, 1},
       }) {
    game::logic::test::LogCapture log;
    BoxCounter boxes;
    TextureCache cache;
    ImageSkin skin({});
    EXPECT_FALSE(cache.acquire("gone.png", "a/", skin, c.first_mode));
    EXPECT_FALSE(cache.acquire("gone.png", "a/", skin, c.later_mode));
    EXPECT_EQ(static_cast<int>(boxes.texts.size()), c.boxes) << c.first_mode << "," << c.later_mode;
    EXPECT_EQ(static_cast<int>(skin.loads.size()), c.loads) << c.first_mode << "," << c.later_mode;
    EXPECT_EQ(cache.users("gone.png", "a/"), c.users) << c.first_mode << "," << c.later_mode;
    EXPECT_EQ(log.count("File :a/gone not found!"), c.logged) << c.first_mode << "," << c.later_mode;
    if (c.logged) EXPECT_TRUE(log.has("animationA3d"));
    if (!boxes.texts.empty()) EXPECT_EQ(boxes.texts[0], "Error: File :a/gone not found!");
  }
}

TEST(TextureCacheTest, EmptyNameIsNeverStored) {
  TextureCache cache;
  ImageSkin skin({""});
  EXPECT_FALSE(cache.acquire("", "a/", skin, 2));
  EXPECT_TRUE(skin.loads.empty());
  cache.release("", "a/");
  EXPECT_FALSE(cache.find("", "a/"));
  EXPECT_EQ(cache.users("", "a/"), 0);
}

// A new picture at every load, so that a texture loaded twice is told from one shared.
class FreshImageSkin : public SkinAccess {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    loads.push_back(file);
    return std::make_shared<Gleam::MemoryImage>();
  }
  std::vector<std::string> loads;
};

// Four threads acquire and release the same four textures: while any thread holds a name, every
// acquire of it hands out the one shared texture, and at the end nothing is held.
TEST(TextureCacheTest, ThreadsShareTheCacheSafely) {
  TextureCache cache;
  FreshImageSkin skin;
  std::atomic<int> unshared{0};
  std::atomic<int> acquires{0};
  std::vector<std::thread> threads;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    threads.emplace_back([&, seed] {
      std::mt19937 random(seed);
      std::vector<std::pair<std::string, TextureCache::Handle>> held;
      for (int i = 0; i < 3000; ++i) {
        if (held.empty() || random() % 2) {
          const std::string name = "t" + std::to_string(random() % 4) + ".png";
          TextureCache::Handle texture = cache.acquire(name, "", skin, 2);
          ++acquires;
          // Held here, so the entry stays: what the cache keeps is what was handed out.
          if (!texture || cache.find(name, "") != texture) ++unshared;
          for (const auto& [other, kept] : held)
            if (other == name && kept != texture) ++unshared;
          held.emplace_back(name, std::move(texture));
        } else {
          cache.release(held.back().first, "");
          held.pop_back();
        }
      }
      for (const auto& each : held) cache.release(each.first, "");
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(unshared, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cache.users("t" + std::to_string(i), ""), 0);
  // A load only for a name nobody held: far fewer than the acquires.
  EXPECT_GE(skin.loads.size(), 4u);
  EXPECT_LT(skin.loads.size() * 4, static_cast<size_t>(acquires.load()));
}

}  // namespace
}  // namespace varok::gleam::a3d
