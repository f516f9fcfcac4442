// The jigsaw's per-frame cursor probe: every frame each of its pieces asks for the cursor, which
// needs the free piece under the mouse (a box test and, inside the box, one pixel's alpha). At
// 100 pieces, with the mouse moving every frame, beside the least such a probe can cost: one
// plain loop over the pieces' bounding boxes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/puzzle/Puzzle.h"
#include "minigames/puzzle/PuzzlePrecomputeData.h"
#include "minigames/puzzle/PuzzleSettings.h"
#include "platform/Random.h"

namespace {

using varok::puzzle::Point2I;

constexpr int kPuzzleColumns = 10, kPuzzleRows = 10, kPieceWidth = 60, kPieceHeight = 40;

std::shared_ptr<Gleam::MemoryImage> opaque(int width, int height, uint32_t colour) {
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
  image->SetBits(pixels.data(), width, height, false);
  return image;
}

// 100 pieces of a 600 x 400 picture scattered over a 1600 x 1200 area, and the mouse points of
// the frames: a walk over the whole area, over pieces and between them.
struct Jigsaw {
  Jigsaw() {
    auto data = std::make_shared<varok::puzzle::PuzzlePrecomputeData>();
    data->back = opaque(kPuzzleColumns * kPieceWidth, kPuzzleRows * kPieceHeight, 0xFF402010u);
    for (int row = 0; row < kPuzzleRows; ++row)
      for (int column = 0; column < kPuzzleColumns; ++column) {
        varok::game::lib::ImagePiece piece;
        piece.image = opaque(kPieceWidth, kPieceHeight, 0xFF808080u);
        piece.shadow = opaque(kPieceWidth, kPieceHeight, 0x80000000u);
        piece.pos = {column * kPieceWidth, row * kPieceHeight};
        piece.color = Gleam::Color(row * 20, column * 20, 100);
        data->pieces.push_back(piece);
      }
    settings = std::make_shared<varok::puzzle::PuzzleSettings>();
    settings->screen_size = {1600, 1200};
    settings->image_pos = {500, 400};
    settings->attach_distance = 10;
    settings->attach_initial_speed = 1;
    settings->mouse_position = [this] { return mouse; };
    platform::srand(3);
    game.create(settings, data);
    for (int i = 0; i < 997; ++i) walk.push_back({(i * 173) % 1600, (i * 331) % 1200});
  }
  Point2I next_mouse() {
    mouse = walk[step++ % walk.size()];
    return mouse;
  }

  std::shared_ptr<varok::puzzle::PuzzleSettings> settings;
  varok::puzzle::Puzzle game;
  Point2I mouse;
  std::vector<Point2I> walk;
  size_t step = 0;
};

void BM_CursorProbe(benchmark::State& state) {
  Jigsaw jigsaw;
  for (auto _ : state) {
    jigsaw.next_mouse();
    jigsaw.game.update(0.01f);
    benchmark::DoNotOptimize(jigsaw.game.cursor_request());
  }
}
BENCHMARK(BM_CursorProbe);

void BM_BoundingBoxLoop(benchmark::State& state) {
  Jigsaw jigsaw;
  std::vector<Point2I> corners;
  for (const auto& piece : jigsaw.game.pieces()) corners.push_back(piece->position());
  for (auto _ : state) {
    const Point2I p = jigsaw.next_mouse();
    int under = -1;
    for (int i = static_cast<int>(corners.size()) - 1; i >= 0; --i) {
      const Point2I q = p - corners[static_cast<size_t>(i)];
      if (q.x >= 0 && q.y >= 0 && q.x < kPieceWidth && q.y < kPieceHeight) {
        under = i;
        break;
      }
    }
    benchmark::DoNotOptimize(under);
  }
}
BENCHMARK(BM_BoundingBoxLoop);

}  // namespace
