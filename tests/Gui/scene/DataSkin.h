#pragma once
// The repository's data/ pictures served as the skin's images by file, so that object drawers
// load what the game loads, without the application. Also the common skin of plain values.
#include <map>
#include <memory>
#include <string>

#include "Core/ContourSkin.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "support/DataFolder.h"

namespace varok::game::gui::test {

class DataSkin : public TableSkin {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& name, bool no_cache) override {
    ++loads[name];
    if (!no_cache) ++skin_cached_loads[name];
    const std::string path = name.starts_with("/") ? name : testing_support::RepositoryData() + "/" + name;
    std::unique_ptr<ImageLib::Image> read(ImageLib::ReadImageFile(path, false));
    if (!read) return {};
    auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
    image->SetBits(read->GetBits(), read->GetWidth(), read->GetHeight(), true);
    image->filePath = name;
    return image;
  }
  std::map<std::string, int> loads;
  // The loads that asked for the skin's own cache.
  std::map<std::string, int> skin_cached_loads;
};

// Installs the skin as both the language and the common skin for the test's life.
class DataSkinTest : public ::testing::Test {
 protected:
  DataSkinTest() {
    gleam::set_skin_access(&skin);
    gleam::set_common_skin_access(&skin);
  }
  ~DataSkinTest() override {
    gleam::set_skin_access(nullptr);
    gleam::set_common_skin_access(nullptr);
  }
  DataSkin skin;
};

}  // namespace varok::game::gui::test
