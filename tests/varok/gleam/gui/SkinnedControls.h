#pragma once
// A language skin in a scratch folder for the widget-backed controls: the skin file given by the
// test, pictures made on demand and listed in the "Init" group of the manifest with the ids the
// test names, and the repository's text font as "<id>" for each font id given. The skin is the
// program's skin while the fixture lives.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/Rect.h"
#include "src/varok/gleam/ResourceManager.h"
#include "src/varok/gleam/gui/Skin.h"
#include "support/DataFolder.h"
#include "support/PngFile.h"
#include "support/ResourceTestHost.h"
#include "support/TempFolder.h"

namespace testing_support {

struct SkinPicture {
  std::string id;
  int width;
  int height;
  uint32_t argb;
};

class SkinnedControls {
 public:
  // The pictures and fonts are listed in `group` of the manifest, loaded at once.
  SkinnedControls(const std::string& skin_xml, const std::vector<SkinPicture>& pictures,
                  const std::vector<std::string>& fonts = {}, const std::string& group = "Init")
      : previous_resources(varok::gleam::resources_file_path()), previous_skin(varok::gleam::skin_file_path()) {
    namespace fs = std::filesystem;
    std::string manifest = "<ResourceManifest><Resources id=\"" + group + "\">";
    int n = 0;
    for (const SkinPicture& p : pictures) {
      const std::string file = temp / ("p" + std::to_string(n++) + ".png");
      std::vector<uint32_t> pixels(static_cast<size_t>(p.width * p.height), p.argb);
      WritePng(file, p.width, p.height, pixels.data());
      manifest += "<Image id=\"" + p.id + "\" path=\"" + file + "\"/>";
    }
    if (!fonts.empty()) {
      fs::copy_file(RepositoryData() + "/fonts/text.txt", temp / "text.txt");
      fs::copy_file(RepositoryData() + "/fonts/text.png", temp / "text.png");
    }
    for (const std::string& id : fonts) manifest += "<Font id=\"" + id + "\" path=\"" + (temp / "text.txt") + "\"/>";
    manifest += "</Resources></ResourceManifest>";
    std::ofstream(temp / "resources.xml") << manifest;
    std::ofstream(temp / "skin.xml") << skin_xml;
    varok::gleam::set_resources_file_path(temp / "resources.xml");
    varok::gleam::set_skin_file_path(temp / "skin.xml");
    varok::gleam::set_texts_file_path("");
    varok::gleam::create_skin(&manager);
    varok::gleam::skin().load_resources(group);
  }
  SkinnedControls(const SkinnedControls&) = delete;
  SkinnedControls& operator=(const SkinnedControls&) = delete;
  ~SkinnedControls() {
    varok::gleam::destroy_skin();
    varok::gleam::set_resources_file_path(previous_resources);
    varok::gleam::set_skin_file_path(previous_skin);
  }

  Gleam::Image* image(const std::string& id) { return varok::gleam::skin().find_image(id); }

  std::string previous_resources;
  std::string previous_skin;
  TempFolder temp;
  ResourceTestHost host;
  varok::gleam::ResourceManager manager{&host};
};

}  // namespace testing_support
