// The pipe move's attach search as a held piece runs it every frame: 20 pieces of 150 x 150, 19
// of them in place in a grid with gaps of a piece, a connection of one colour on each side, the held one between
// them near several fitting places; beside a plain memcmp of the rectangles where the held piece
// overlaps the pieces in place, the floor of any overlap test.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "minigames/pipe_move/PipeMove.h"
#include "minigames/pipe_move/PipeMovePrecomputeData.h"
#include "minigames/pipe_move/PipeMoveSettings.h"
#include "minigames/pipe_move/Zone.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"

namespace {

using varok::pipe_move::Point2I;

constexpr int kAttachSize = 150, kAttachColumns = 5, kPieces = 20;
constexpr unsigned kRadius = 200;

class OneFrameSkin : public varok::gleam::SkinAccess {
 public:
  std::shared_ptr<varok::gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<varok::gleam::AnimationRegularData>(image);
  }
};

// A round pipe end in a clear square: the corners stay transparent, as cut pieces' do.
std::shared_ptr<Gleam::MemoryImage> piece_image() {
  std::vector<uint32_t> pixels(kAttachSize * kAttachSize, 0);
  for (int y = 0; y < kAttachSize; ++y)
    for (int x = 0; x < kAttachSize; ++x) {
      const int dx = x - kAttachSize / 2, dy = y - kAttachSize / 2;
      if (dx * dx + dy * dy < (kAttachSize / 2) * (kAttachSize / 2))
        pixels[static_cast<size_t>(y * kAttachSize + x)] = 0xFF996633u;
    }
  auto image = std::make_shared<Gleam::MemoryImage>(nullptr);
  image->SetBits(pixels.data(), kAttachSize, kAttachSize, true);
  image->GetBits();
  return image;
}

struct Board {
  Board() {
    varok::gleam::set_skin_access(&skin);
    settings->key = "bench";
    settings->visible_pixel_alpha = 10;
    settings->attach_radius = kRadius;
    settings->color_change_time = 1;
    settings->elements_creation_zones.add(std::make_shared<varok::pipe_move::ZoneBox>(varok::RectF(0, 0, 1, 1)));
    settings->mouse_position = [] { return Point2I{}; };
    const auto image = piece_image();
    const Gleam::Color joint(200, 40, 40, 255);
    const int mid = kAttachSize / 2;
    for (int i = 0; i < kPieces; ++i) {
      varok::pipe_move::ElementTemplate t;
      t.piece.image = image;
      t.piece.shadow = image;
      // A piece's width apart, so that the places beside each are free.
      t.piece.pos = {(i % kAttachColumns) * 2 * kAttachSize, (i / kAttachColumns) * 2 * kAttachSize};
      // In place (the begin colour) but the last, which is held.
      t.piece.color = i + 1 < kPieces ? Gleam::Color(255, 255, 255, 255) : Gleam::Color(10, 20, 30, 255);
      t.marks = {{{mid - 10, 0}, {mid + 10, 0}, {0, -1}, joint},
                 {{0, mid - 10}, {0, mid + 10}, {-1, 0}, joint},
                 {{mid - 10, kAttachSize - 1}, {mid + 10, kAttachSize - 1}, {0, 1}, joint},
                 {{kAttachSize - 1, mid - 10}, {kAttachSize - 1, mid + 10}, {1, 0}, joint}};
      data->templates.push_back(t);
    }
    game.create(settings, data);
    held = game.elements().back().get();
    // Over the middle of the grid, among several fitting places.
    held->on_detached({static_cast<float>(5 * kAttachSize + 30), static_cast<float>(2 * kAttachSize + 40)});
  }
  ~Board() { varok::gleam::set_skin_access(nullptr); }

  OneFrameSkin skin;
  std::shared_ptr<varok::pipe_move::PipeMoveSettings> settings = std::make_shared<varok::pipe_move::PipeMoveSettings>();
  std::shared_ptr<varok::pipe_move::PipeMovePrecomputeData> data =
      std::make_shared<varok::pipe_move::PipeMovePrecomputeData>();
  varok::pipe_move::PipeMove game;
  varok::pipe_move::PipeMoveElement* held = nullptr;
};

void BM_AttachSearchWhileHolding(benchmark::State& state) {
  Board board;
  size_t found = 0;
  for (auto _ : state) {
    found += board.game.find_attach_positions(*board.held, kRadius).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["places"] = static_cast<double>(board.game.find_attach_positions(*board.held, kRadius).size());
}
BENCHMARK(BM_AttachSearchWhileHolding)->Unit(benchmark::kMicrosecond);

// The peer: the rows of every rectangle where the held piece overlaps a piece in place compared.
void BM_MemcmpOverlaps(benchmark::State& state) {
  Board board;
  const Point2I at = board.held->screen_position();
  int same = 0;
  for (auto _ : state) {
    for (const auto& e : board.game.elements()) {
      if (e.get() == board.held) continue;
      const Point2I o = e->screen_position();
      const int left = std::max(at.x, o.x), right = std::min(at.x, o.x) + kAttachSize;
      const int top = std::max(at.y, o.y), bottom = std::min(at.y, o.y) + kAttachSize;
      if (left >= right || top >= bottom) continue;
      const uint32_t* a = board.held->image()->GetBits();
      const uint32_t* b = e->image()->GetBits();
      for (int y = top; y < bottom; ++y)
        same += std::memcmp(a + (y - at.y) * kAttachSize + (left - at.x), b + (y - o.y) * kAttachSize + (left - o.x),
                            static_cast<size_t>(right - left) * sizeof(uint32_t)) == 0;
    }
    benchmark::DoNotOptimize(same);
  }
}
BENCHMARK(BM_MemcmpOverlaps)->Unit(benchmark::kMicrosecond);

}  // namespace
