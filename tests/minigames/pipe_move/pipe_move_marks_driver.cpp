// Cuts a pipe picture by its masks as the game does, for check_pipe_move_marks.py, which holds
// the connection marks against scipy's labels of the marking mask.
//
//   pipe_move_marks_driver <graphics folder>
//
// The folder holds pipe.png, cutting_mask.png and marking_mask.png, decoded by the program's own
// loader. Prints one line "piece x y argb" per piece in the cut's order, each followed by its
// marks as "mark start_x start_y end_x end_y normal_x normal_y argb", in picture coordinates.
#include <iostream>
#include <memory>
#include <string>

#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/CheckDriver.h"
#include "support/FileSkin.h"

VAROK_CHECK_DRIVER(pipe_move_marks_driver) {
  if (argc != 2) {
    std::cerr << "usage: pipe_move_marks_driver <graphics folder>\n";
    return 1;
  }
  testing_support::FileSkin skin;
  varok::gleam::set_skin_access(&skin);
  varok::pipe_move::PipeMoveSettings settings;
  settings.key = "pipe_move";
  settings.graphics_dir = argv[1];
  settings.pipe_relative_path = "pipe.png";
  settings.cutting_mask_relative_path = "cutting_mask.png";
  settings.marking_mask_relative_path = "marking_mask.png";
  settings.element_shadow_alpha = 128;
  varok::pipe_move::PipeMovePrecomputeData data;
  data.load(settings);
  varok::gleam::set_skin_access(nullptr);
  if (data.fault()) {
    std::cerr << data.fault()->report() << "\n";
    return 2;
  }
  for (const varok::pipe_move::ElementTemplate& t : data.templates) {
    const auto at = t.piece.pos;
    std::cout << "piece " << at.x << " " << at.y << " " << t.piece.color.ToArgb() << "\n";
    for (const varok::pipe_move::ConnectionMark& m : t.marks)
      std::cout << "mark " << at.x + m.start.x << " " << at.y + m.start.y << " " << at.x + m.end.x << " "
                << at.y + m.end.y << " " << m.normal.x << " " << m.normal.y << " " << m.color.ToArgb() << "\n";
  }
  return 0;
}
