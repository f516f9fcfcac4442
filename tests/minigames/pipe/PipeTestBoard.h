#pragma once
// Pipe boards for the tests: the demo's four kinds (and a cross, a valve and a blank) in a
// mini-games document of the test's own, boards written as rows of cells, a skin that makes
// every piece's pictures, and the game built over them with the cursor where the test says.
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Gui/scene/DeviceSwitchApp.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/raster/TriangleFrontEnd.h"
#include "minigames/pipe/PipeConnection.h"
#include "minigames/pipe/PipeElement.h"
#include "minigames/pipe/PipeSettings.h"
#include "src/varok/gleam/AnimationData.h"
#include "src/varok/gleam/SkinAccess.h"
#include "src/varok/gleam/XmlAttributesReader.h"
#include "support/TempFolder.h"

namespace varok::pipe::test {

// A cell is 64 x 64. Times chosen so that steps of 1/16 s add up exactly: a turn picture of four
// frames plays 0.25 s; lifting and lowering take 0.25 s each from the rest scale 0.5 (the raised
// picture has four times the resting one's area); a lit piece takes 0.25 s to reach full light.
inline constexpr int kCell = 64;
inline constexpr float kStep = 1.0f / 16;

// T tap (an end R), S straight (U-D), C corner (U-R), E tee (U-R, R-D, U-D), X cross (every two
// sides), V valve (an end D and a pipe L-R), N blank (nothing).
inline std::string PipeKinds(const std::string& size = "64;64", const std::string& times = "0.25") {
  return "<pipe><elements size=\"" + size + "\" time_up=\"" + times + "\" time_down=\"" + times +
         "\" time_activation=\"0.25\">"
         "<element0 id=\"tap\" rows_in_animations=\"4\" animation_time=\"0.25\" connection0=\"R\"/>"
         "<element1 id=\"straight\" rows_in_animations=\"4\" animation_time=\"0.25\" connection0=\"UD\"/>"
         "<element2 id=\"corner\" rows_in_animations=\"4\" animation_time=\"0.25\" connection0=\"UR\"/>"
         "<element3 id=\"tee\" rows_in_animations=\"4\" animation_time=\"0.25\" connection0=\"UR\" connection1=\"RD\" "
         "connection2=\"UD\"/>"
         "<element4 id=\"cross\" rows_in_animations=\"4\" animation_time=\"0.25\" connection0=\"UD\" connection1=\"LR\" "
         "connection2=\"UR\" connection3=\"RD\" connection4=\"DL\" connection5=\"LU\"/>"
         "<element5 id=\"valve\" rows_in_animations=\"4\" animation_time=\"0.25\" connection0=\"D\" connection1=\"LR\"/>"
         "<element6 id=\"blank\" rows_in_animations=\"4\" animation_time=\"0.25\"/>"
         "</elements></pipe>";
}

inline const char* KindId(char letter) {
  switch (letter) {
    case 'T':
      return "tap";
    case 'S':
      return "straight";
    case 'C':
      return "corner";
    case 'E':
      return "tee";
    case 'X':
      return "cross";
    case 'V':
      return "valve";
    default:
      return "blank";
  }
}

// Rows of cells separated by spaces: a kind's letter and its fixed rotation 0 to 3, or "*" for a
// piece that turns ("T1 S* T3"). Pairs are "row;column" texts, first and second.
inline std::string PipeBoard(const std::string& key, const std::vector<std::string>& rows,
                             const std::vector<std::pair<std::string, std::string>>& pairs,
                             const std::string& pos = "0;0") {
  std::ostringstream out;
  size_t cols = 0;
  std::ostringstream cells;
  for (size_t r = 0; r < rows.size(); ++r) {
    std::istringstream line(rows[r]);
    std::string cell;
    size_t c = 0;
    for (; line >> cell; ++c) {
      cells << "<cell_" << r << "_" << c << " element_id=\"" << KindId(cell[0]) << "\"";
      if (cell.size() > 1 && cell[1] != '*') cells << " situation=\"" << cell.substr(1) << "\"";
      cells << "/>";
    }
    cols = c;
  }
  out << "<" << key << " screen_skin_name=\"MiniGameScreen\"><board pos=\"" << pos << "\" rows_cols=\"" << rows.size()
      << ";" << cols << "\" cells_images_dir=\"pieces\">";
  for (size_t i = 0; i < pairs.size(); ++i)
    out << "<need_connect" << i << " cell0=\"" << pairs[i].first << "\" cell1=\"" << pairs[i].second << "\"/>";
  out << cells.str() << "</board></" << key << ">";
  return out.str();
}

inline gleam::XmlAttributesReader PipeDocument(const testing_support::TempFolder& folder, const std::string& body) {
  std::ofstream(folder / "mini_games.xml") << "<mini_games>" << body << "</mini_games>";
  gleam::XmlAttributesReader reader;
  reader.load(folder / "mini_games.xml");
  return reader;
}

// Every picture a piece asks for, in colours of its kind: the turn pictures four 96 x 96 frames
// one under another, the down and activation pictures 64 x 64 (the down one's top half opaque,
// so that its rotation shows), the up picture 128 x 128 unless the test gives another size.
// Asked paths are counted.
class PieceSkin : public gleam::SkinAccess {
 public:
  static constexpr uint32_t kDown = 0xFFC02020u;
  static constexpr uint32_t kActivation = 0xFF2040E0u;
  static constexpr uint32_t kUp = 0xFF20C020u;
  static constexpr uint32_t kTurn = 0xFFE0E020u;

  explicit PieceSkin(int up_size = 2 * kCell) : m_up_size(up_size) { gleam::set_skin_access(this); }
  ~PieceSkin() override { gleam::set_skin_access(nullptr); }

  std::shared_ptr<Gleam::Image> get_image_ptr(const std::string& file, bool /*no_cache*/) override {
    ++asked[file];
    if (missing.count(file) != 0) return nullptr;
    const std::string suffix = file.substr(file.rfind('_'));
    auto image = std::make_shared<Gleam::MemoryImage>();
    image->filePath = file;
    if (suffix == "_down" || suffix == "_activation") {
      Fill(*image, kCell, kCell, suffix == "_down" ? kDown : kActivation, kCell / 2);
    } else if (suffix == "_up") {
      Fill(*image, m_up_size, m_up_size, kUp, m_up_size);
    } else {
      Fill(*image, 96, 4 * 96, kTurn, 4 * 96);
    }
    return image;
  }
  std::shared_ptr<gleam::AnimationData> animation_data(const Gleam::Image& image) override {
    return std::make_shared<gleam::AnimationRegularData>(image);
  }

  std::map<std::string, int> asked;
  std::map<std::string, bool> missing;

 private:
  int m_up_size;
  // Opaque colour in the first `opaque_rows` rows, transparent below.
  static void Fill(Gleam::MemoryImage& image, int w, int h, uint32_t colour, int opaque_rows) {
    image.CreateBlank(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.GetBits()[y * w + x] = y < opaque_rows ? colour : 0;
  }
};

// Each channel within `within` of the other's: a picture turned in software is sampled between texels.
inline bool Near(uint32_t a, uint32_t b, int within = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (x - y > within || y - x > within) return false;
  }
  return true;
}

// A game over a board of the test's own, the cursor at `mouse`, the turns counted; 3D drawing as
// the test says.
struct PipeTestGame {
  explicit PipeTestGame(const std::string& board, bool three_d = true, const std::string& kinds = PipeKinds(),
                        int up_size = 2 * kCell)
      : skin(up_size), app(three_d), rasteriser(Gleam::GetTriangleRasteriser()) {
    // A raised piece is drawn scaled and turned, through the software triangles.
    Gleam::InstallTriangleRasteriser();
    reader = PipeDocument(folder, kinds + board);
    settings = std::make_shared<PipeSettings>(
        reader, "board", [this] { return mouse; }, [this] { ++turns; });
    game.create(settings, nullptr);
  }
  ~PipeTestGame() { Gleam::SetTriangleRasteriser(rasteriser); }
  PipeTestGame(const PipeTestGame&) = delete;
  PipeTestGame& operator=(const PipeTestGame&) = delete;
  PipeElement& at(int x, int y) { return *game.element_at({x, y}); }
  // The cursor over the cell's middle.
  void point_at(int x, int y) { mouse = {x * kCell + kCell / 2, y * kCell + kCell / 2}; }
  void step(int count = 1) {
    for (int i = 0; i < count; ++i) game.update(kStep);
  }
  // Steps until every piece rests; false when one still moves after `limit` steps.
  bool settle(int limit = 200) {
    for (int i = 0; i < limit; ++i) {
      bool resting = true;
      for (const auto& piece : game.elements()) resting = resting && piece->state() == PipeElement::idle;
      if (resting) return true;
      step();
    }
    return false;
  }

  testing_support::TempFolder folder;
  PieceSkin skin;
  game::gui::test::DeviceSwitchApp app;
  Gleam::TriangleRasteriserEntry rasteriser;
  gleam::XmlAttributesReader reader;
  std::shared_ptr<PipeSettings> settings;
  PipeConnection game;
  math::Point2<int> mouse{-1, -1};
  int turns = 0;
};

}  // namespace varok::pipe::test
