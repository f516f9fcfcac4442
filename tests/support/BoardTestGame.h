#pragma once
// A board of the test's own: a document written to a temporary folder and a skin whose pictures
// are made in memory: a 200 x 100 background, line 0 an opaque band of rows 46 to 53 from x 10
// to 189, line 1 a band of columns 96 to 103 from y 10 to 89, end markers 10 x 10 and indicators
// 8 x 8. The cursor is where the test puts it; on_event and on_second_event are counted.
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "minigames/board_recovery/BoardRecovery.h"
#include "minigames/board_recovery/BoardRecoveryLine.h"
#include "minigames/board_recovery/BoardRecoverySettings.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::board_recovery::test {

inline constexpr uint32_t kInk = 0xFF204060u;

inline std::shared_ptr<Gleam::MemoryImage> band_picture(int width, int height, int left, int top, int right, int bottom,
                                                        uint32_t colour = kInk) {
  auto image = std::make_shared<Gleam::MemoryImage>();
  image->CreateBlank(width, height);
  uint32_t* bits = image->GetBits();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bits[y * width + x] = x >= left && x < right && y >= top && y < bottom ? colour : 0x00204060u;
  image->MarkBitsChanged();
  return image;
}

class BoardSkin : public gleam::SkinAccess {
 public:
  BoardSkin() { gleam::set_skin_access(this); }
  ~BoardSkin() override { gleam::set_skin_access(nullptr); }
  BoardSkin(const BoardSkin&) = delete;
  BoardSkin& operator=(const BoardSkin&) = delete;

  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    ++loads[file];
    if (missing.count(file) != 0) return nullptr;
    if (file == "board/line0") return band_picture(200, 100, 10, 46, 190, 54);
    if (file == "board/line1") return band_picture(200, 100, 96, 10, 104, 90);
    const bool marker = file.rfind("board/end", 0) == 0;
    const bool indicator = file.rfind("board/indicator_", 0) == 0;
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->CreateBlank(marker ? 10 : indicator ? 8 : 200, marker ? 10 : indicator ? 8 : 100);
    image->ClearAll();
    return image;
  }

  std::map<std::string, int> loads;
  std::map<std::string, bool> missing;
};

// Line 0 from (10, 45) to (180, 45), line 1 from (95, 5) to (95, 85), brush 6 across.
inline std::string BoardDocument(
    const std::string& attributes = "brush_size=\"6\"",
    const std::string& lines =
        "<line0 end0_position=\"10;45\" end1_position=\"180;45\" indicator_pos=\"5;90\"/>"
        "<line1 end0_position=\"95;5\" end1_position=\"95;85\" indicator_pos=\"20;90\"/>") {
  return "<mini_games><board graphics_dir=\"board\" end_graphics_source=\"board/end\" " + attributes + "><lines>" +
         lines + "</lines></board></mini_games>";
}

struct BoardGame {
  explicit BoardGame(const std::string& document = BoardDocument()) {
    std::ofstream(folder / "mini_games.xml") << document;
    reader.load(folder / "mini_games.xml");
  }

  // Reads the settings and creates the game; the settings' error escapes.
  void create() {
    settings = std::make_shared<BoardRecoverySettings>(reader, "board", [this] { return cursor; });
    settings->on_event = [this] { ++events; };
    settings->on_second_event = [this] { ++second_events; };
    game.create(settings, nullptr);
  }
  BoardRecoveryLine& line(size_t i) { return *game.lines()[i]; }
  void move(int x, int y) {
    cursor = {x, y};
    game.update(dt);
  }
  void press(int x, int y) {
    cursor = {x, y};
    game.select_press();
  }
  // Moves in steps of at most `step` pixels to the point, one update each.
  void glide(int x, int y, int step = 4) {
    while (cursor.x != x || cursor.y != y) {
      const int dx = std::clamp(x - cursor.x, -step, step), dy = std::clamp(y - cursor.y, -step, step);
      move(cursor.x + dx, cursor.y + dy);
    }
  }
  // Line 0 traced from end 0 to end 1 along its middle and let go.
  void trace_line0() {
    press(14, 49);
    glide(184, 49);
    game.select_release();
  }
  void trace_line1() {
    press(99, 11);
    glide(99, 87);
    game.select_release();
  }

  testing_support::TempFolder folder;
  BoardSkin skin;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<BoardRecoverySettings> settings;
  BoardRecovery game;
  math::Point2<int> cursor{-1, -1};
  // Seconds of each update of a move.
  float dt = 0.02f;
  int events = 0;
  int second_events = 0;
};

}  // namespace varok::board_recovery::test
