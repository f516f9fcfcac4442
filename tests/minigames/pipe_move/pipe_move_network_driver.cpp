// Plays random weld sequences on a pipe cut by its masks, for check_pipe_move_network.py, which
// holds the game's open connections of the begin piece's network against networkx.
//
//   pipe_move_network_driver <graphics folder> <seeds>
//
// For each seed, after every step (a loose piece welded at its first fitting place, or a welded
// piece pulled out, with the pieces that fall off with it) it prints "step <seed> <n>", then one
// line "piece <i> <fixed> <begin>" per piece, "conn <i> <side> <index>" per connection, "link <i>
// <side> <index> <j> <side> <index>" per linked connection, and "open <i> <side> <index>" per
// connection that the game finds open in the begin piece's network.
#include <cstdlib>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/pipe_move/Zone.h"
#include "platform/Random.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "support/CheckDriver.h"
#include "support/FileSkin.h"

namespace {

using varok::pipe_move::PipeMoveElement;

// The pieces play their animations, which the bare skin has none of.
class AnimatedFileSkin : public testing_support::FileSkin {
 public:
  std::shared_ptr<varok::gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<varok::gleam::AnimationRegularData>(image);
  }
};

// A piece still gliding or welding.
bool busy(const varok::pipe_move::PipeMove& game) {
  for (const auto& e : game.elements())
    if (e->is_welding() || e->image_state() == PipeMoveElement::image_state_attaching ||
        e->image_state() == PipeMoveElement::image_state_detaching)
      return true;
  return false;
}

int index_of(const varok::pipe_move::PipeMove& game, const PipeMoveElement* e) {
  for (size_t i = 0; i < game.elements().size(); ++i)
    if (game.elements()[i].get() == e) return static_cast<int>(i);
  return -1;
}

void print(const varok::pipe_move::PipeMove& game, unsigned seed, int step) {
  std::cout << "step " << seed << " " << step << "\n";
  for (size_t i = 0; i < game.elements().size(); ++i) {
    const PipeMoveElement& e = *game.elements()[i];
    std::cout << "piece " << i << " " << e.fixed() << " " << (game.begin_element().get() == &e) << "\n";
    for (int side = 0; side < 4; ++side) {
      const auto& connections = e.sides()[static_cast<size_t>(side)].connections;
      for (size_t j = 0; j < connections.size(); ++j) {
        std::cout << "conn " << i << " " << side << " " << j << "\n";
        const auto other = connections[j].link.element.lock();
        if (other)
          std::cout << "link " << i << " " << side << " " << j << " " << index_of(game, other.get()) << " "
                    << connections[j].link.side << " " << connections[j].link.index << "\n";
      }
    }
  }
  for (const varok::pipe_move::ConnectionId& id : game.free_connections(game.begin_element().get()))
    std::cout << "open " << index_of(game, id.element.lock().get()) << " " << id.side << " " << id.index << "\n";
}

}  // namespace

VAROK_CHECK_DRIVER(pipe_move_network_driver) {
  if (argc != 3) {
    std::cerr << "usage: pipe_move_network_driver <graphics folder> <seeds>\n";
    return 1;
  }
  AnimatedFileSkin skin;
  varok::gleam::set_skin_access(&skin);
  auto settings = std::make_shared<varok::pipe_move::PipeMoveSettings>();
  settings->key = "pipe_move";
  settings->graphics_dir = argv[1];
  settings->pipe_relative_path = "pipe.png";
  settings->cutting_mask_relative_path = "cutting_mask.png";
  settings->marking_mask_relative_path = "marking_mask.png";
  settings->element_shadow_alpha = 128;
  settings->visible_pixel_alpha = 10;
  settings->attaching_time = 0.1f;
  settings->shift_mover_params = {400, 100, 400};
  settings->color_change_time = 1;
  settings->elements_creation_zones.add(std::make_shared<varok::pipe_move::ZoneBox>(varok::RectF(40, 420, 920, 720)));
  auto data = std::make_shared<varok::pipe_move::PipeMovePrecomputeData>();
  data->load(*settings);
  if (data->fault()) {
    std::cerr << data->fault()->report() << "\n";
    return 2;
  }
  const unsigned seeds = static_cast<unsigned>(std::atoi(argv[2]));
  for (unsigned seed = 1; seed <= seeds; ++seed) {
    platform::srand(seed);
    std::mt19937 random(seed);
    varok::pipe_move::PipeMove game;
    game.create(settings, data);
    for (int step = 0; step < 14; ++step) {
      std::vector<PipeMoveElement*> loose, welded;
      for (const auto& e : game.elements()) {
        if (e->fixed()) continue;
        if (e->attached())
          welded.push_back(e.get());
        else if (!game.find_attach_positions(*e, 100000).empty())
          loose.push_back(e.get());
      }
      const bool pull = !welded.empty() && (loose.empty() || random() % 3 == 0);
      if (pull) {
        welded[random() % welded.size()]->start_detaching(false);
      } else if (!loose.empty()) {
        PipeMoveElement& piece = *loose[random() % loose.size()];
        piece.start_welding(game.find_attach_positions(piece, 100000).front());
      }
      for (int frame = 0; frame < 200 && busy(game); ++frame) game.update(0.032f);
      print(game, seed, step);
    }
  }
  varok::gleam::set_skin_access(nullptr);
  return 0;
}
