// The blots for check_blots.py, which compares them with Shapely, Pillow and a struct reader.
//
//   blot_driver count            lines "picture.bin ax ay bx by r alpha" on stdin; prints for
//                                each the visible pixels counted near the segment
//   blot_driver save <folder> <seed>
//                                a blot foul on a play field over the demo's blot pictures, a few
//                                brush moves, then the autosave's blot record written to
//                                <folder>/record.bin, the picture beside <folder>/level_garden and
//                                the layer as rubbed to <folder>/layer.bin
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "Core/ContourSkin.h"
#include "Core/ImagesCache.h"
#include "Core/Session.h"
#include "Gui/play/FoulBlots.h"
#include "Gui/play/GameDesktop.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/media/ImageLib.h"
#include "logic/Game.h"
#include "logic/GameAction.h"
#include "logic/GamePacketSender.h"
#include "platform/Random.h"
#include "src/varok/MemBuf.h"
#include "src/varok/Stream.h"
#include "support/CheckDriver.h"
#include "support/RawPicture.h"

namespace {

namespace gui = varok::game::gui;

// The demo's blot pictures by their skin names, read from the repository.
class Skin : public gui::test::TableSkin {
 public:
  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool) override {
    const std::string prefix = "data/Gui/Game/Fouls/FoulBlot/";
    if (file.rfind(prefix, 0) != 0) return nullptr;
    std::unique_ptr<ImageLib::Image> read(
        ImageLib::ReadPngImage(std::string(VAROK_REPOSITORY) + "/data/gui/game/fouls/foulblot/" + file.substr(prefix.size()) + ".png"));
    if (!read) return nullptr;
    auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
    image->SetBits(read->GetBits(), read->GetWidth(), read->GetHeight(), true);
    return image;
  }
};

int count() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string path;
    int ax, ay, bx, by, alpha;
    float r;
    if (!(in >> path >> ax >> ay >> bx >> by >> r >> alpha)) return 2;
    const std::shared_ptr<Gleam::MemoryImage> picture = testing_support::ReadRawPicture(path);
    if (!picture) return 2;
    std::cout << gui::count_visible_near_segment(*picture, {ax, ay}, {bx, by}, r, alpha) << "\n";
  }
  return 0;
}

int save(const std::string& folder, unsigned seed) {
  Skin skin;
  skin.values["menu/game/fouls/FoulBlot/BrushParams/@size"] = "60";
  skin.values["menu/game/fouls/FoulBlot/BrushParams/@smooth_len"] = "12";
  varok::gleam::set_skin_access(&skin);
  varok::gleam::set_common_skin_access(&skin);
  int result = 1;
  {
    varok::game::logic::Game game;
    varok::game::logic::GamePacketSender bus;
    varok::game::lib::ImagesCache images;
    varok::game::core::FoulsParams fouls;
    fouls.type = varok::game::core::fouls_type_blot;
    gui::GameDesktop field(gui::GameDesktop::Services{&game, &bus, &images, "", nullptr, &fouls});
    field.set_sound_player([](const std::string&) {});
    field.set_play_area_rect({0, 0, 800, 600});
    platform::srand(seed);
    for (int i = 0; i < 4; ++i) field.post_game_action(varok::game::logic::game_action_foul);
    for (int x = 0; x < 800; x += 25) {
      field.set_cursor_pos({x, static_cast<int>(seed * 37 % 600)});
      field.update();
    }
    varok::io::MemBuf buffer;
    varok::io::OStream out(&buffer);
    field.foul_blots().save(out);
    std::ofstream(folder + "/record.bin", std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::ofstream(folder + "/level_garden_foul_blot.png", std::ios::binary) << field.foul_blots().picture_file();
    if (field.foul_blots().picture() && testing_support::WriteRawPicture(folder + "/layer.bin", *field.foul_blots().picture()))
      result = 0;
  }
  varok::gleam::set_skin_access(nullptr);
  varok::gleam::set_common_skin_access(nullptr);
  return result;
}

}  // namespace

VAROK_CHECK_DRIVER(blot_driver) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "count" && argc == 2) return count();
  if (mode == "save" && argc == 4) return save(argv[2], static_cast<unsigned>(std::atoi(argv[3])));
  std::cerr << "usage: blot_driver count | save <folder> <seed>\n";
  return 2;
}
