// Answers for check_pipe_flow.py: the pipe boards of the mini-games document given, built as the
// game builds them, and per key on standard input one line
//   "<key>\t<joined>\t<lit>"
// where <joined> has a 1 or 0 per required pair (is the pair joined) and <lit> lists the lit
// cells as "x,y" separated by spaces, row by row.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe/PipeSettings.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/CheckDriver.h"

VAROK_CHECK_DRIVER(pipe_flow_driver) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pipe_flow_driver <mini_games.xml>\n");
    return 2;
  }
  varok::gleam::XmlAttributesReader reader;
  if (!reader.load(argv[1])) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::string key;
  while (std::getline(std::cin, key)) {
    auto settings = std::make_shared<varok::pipe::PipeSettings>(reader, key, nullptr, nullptr);
    varok::pipe::PipeConnection game;
    game.create(settings, nullptr);
    std::string joined;
    for (const varok::pipe::PipeCellPair& pair : settings->need_connect) joined += game.is_connected(pair) ? '1' : '0';
    std::string lit;
    for (int y = 0; y < settings->rows(); ++y)
      for (int x = 0; x < settings->cols(); ++x)
        if (game.is_lit({x, y})) lit += (lit.empty() ? "" : " ") + std::to_string(x) + "," + std::to_string(y);
    std::printf("%s\t%s\t%s\n", key.c_str(), joined.c_str(), lit.c_str());
  }
  return 0;
}
