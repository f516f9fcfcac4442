// Cuts a jigsaw's picture by its mask as the game does, for check_jigsaw_paste.py, which pastes
// the pieces back with Pillow.
//
//   jigsaw_cut_driver <picture.png> <mask.png> <back.png> <out folder>
//
// The pictures are decoded by the program's own loader. The out folder gets each piece as
// piece<N>.bin (a raw picture, RawPicture.h) and pieces.txt: one line "x y argb_colour file" per
// piece, in the cut's order.
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/CheckDriver.h"
#include "support/FileSkin.h"
#include "support/RawPicture.h"

VAROK_CHECK_DRIVER(jigsaw_cut_driver) {
  if (argc != 5) {
    std::cerr << "usage: jigsaw_cut_driver <picture> <mask> <back> <out folder>\n";
    return 1;
  }
  testing_support::FileSkin skin;
  varok::gleam::set_skin_access(&skin);
  varok::puzzle::PuzzleSettings settings;
  settings.key = "jigsaw";
  settings.image_fname = argv[1];
  settings.mask_fname = argv[2];
  settings.back_fname = argv[3];
  settings.screen_size = {4096, 4096};
  settings.shadow_alpha = 128;
  varok::puzzle::PuzzlePrecomputeData data;
  data.load(settings);
  varok::gleam::set_skin_access(nullptr);
  if (data.fault()) {
    std::cerr << data.fault()->report() << "\n";
    return 2;
  }
  const std::string out = argv[4];
  std::ofstream list(out + "/pieces.txt");
  for (size_t i = 0; i < data.pieces.size(); ++i) {
    const varok::game::lib::ImagePiece& piece = data.pieces[i];
    const std::string file = "piece" + std::to_string(i) + ".bin";
    if (!testing_support::WriteRawPicture(out + "/" + file, *piece.image)) return 2;
    list << piece.pos.x << " " << piece.pos.y << " " << piece.color.ToArgb() << " " << file << "\n";
  }
  return list ? 0 : 2;
}
