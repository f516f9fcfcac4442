// Builds the lighting's composite on the 3D device's image path for check_lighting.py, which
// compares it with Pillow's ImageChops.multiply and ImageChops.add of the same pictures.
//
//   lighting_driver <darkening.bin> <light.bin> <alpha> <spot x> <spot y> <composite.bin>
//
// The darkening is a presentation darkening of that strength over the whole field; the light is
// the light-spot picture, centred at the spot. Pictures as support/RawPicture.h keeps them.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "Core/ImagesCache.h"
#include "Gui/scene/GameAppAccess.h"
#include "Gui/play/GameDesktop.h"
#include "Gui/scene/Lighting.h"
#include "Gui/scene/ObjImageUtils.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "logic/Game.h"
#include "logic/GamePacketSender.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

namespace {

namespace gui = varok::game::gui;

class Device : public gui::GameAppAccess {
 public:
  void play_music_playlist(const std::string&, bool) override {}
  void set_update_sleep(bool) override {}
  float update_step_seconds() const override { return 0.01f; }
  bool app_3d_enabled() const override { return true; }
  varok::game::logic::GamePacketSender* game_packet_sender() override { return nullptr; }
};

class Skin : public varok::gleam::SkinAccess {
 public:
  bool bool_value(const std::string& path, const std::string& attribute, bool fallback) override {
    return path == "menu/game/Lighting" && attribute == "draw_by_mesh" ? false : fallback;
  }
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? nullptr : it->second;
  }
  std::map<std::string, std::shared_ptr<Gleam::MemoryImage>> pictures;
};

}  // namespace

VAROK_CHECK_DRIVER(lighting_driver) {
  if (argc != 7) return 2;
  Device device;
  gui::set_game_app_access(&device);
  Skin skin;
  varok::gleam::set_skin_access(&skin);
  varok::gleam::set_common_skin_access(&skin);
  const std::shared_ptr<Gleam::MemoryImage> darkening = testing_support::ReadRawPicture(argv[1]);
  skin.pictures["dark"] = darkening;
  skin.pictures[gui::prefix_with_data_dir("gui//images//LightSource")] = testing_support::ReadRawPicture(argv[2]);
  int result = 1;
  {
    varok::game::logic::Game game;
    varok::game::logic::GamePacketSender bus;
    varok::game::lib::ImagesCache images;
    gui::GameDesktop field(gui::GameDesktop::Services{&game, &bus, &images, ""});
    field.set_dimensions({darkening->Width(), darkening->Height()});
    auto strength = std::make_shared<gui::lighting::Darkening>("dark");
    strength->set_alpha(std::strtof(argv[3], nullptr));
    field.lighting().add_darkening(strength);
    field.lighting().add_light_spot({std::atoi(argv[4]), std::atoi(argv[5])});
    Gleam::MemoryImage target;
    target.CreateBlank(1, 1);
    Gleam::Graphics g(&target);
    field.lighting().draw(g);
    if (field.lighting().composite() && testing_support::WriteRawPicture(argv[6], *field.lighting().composite())) {
      result = 0;
    }
  }
  varok::gleam::set_skin_access(nullptr);
  varok::gleam::set_common_skin_access(nullptr);
  gui::set_game_app_access(nullptr);
  return result;
}
